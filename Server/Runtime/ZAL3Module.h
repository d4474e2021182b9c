// Building blocks for our own plug-in modules: reference counting, the
// failure guard of an operation, and registration under a category.
#pragma once

#include "Server/Runtime/ZAL3Qt.h"

#include <atomic>
#include <exception>

namespace zal3 {

// Reference counting and QueryInterface for one interface I (plus the base).
template <typename I>
class TObject : public I {
public:
  explicit TObject(const ZGuid& iid) : m_iid(iid) {}
  virtual ~TObject() = default;

  ZResult QueryInterface(const ZGuid& iid, void** object) override
  {
    if (!object)
      return ZE_POINTER;
    if (ZGuidEqual(&iid, &m_iid) || ZGuidEqual(&iid, &IID_IZUnknown)) {
      AddRef();
      *object = static_cast<I*>(this);
      return ZS_OK;
    }
    *object = nullptr;
    return ZE_NOINTERFACE;
  }
  uint32_t AddRef() override { return ++m_refs; }
  uint32_t Release() override
  {
    const uint32_t left = --m_refs;
    if (left == 0)
      delete this;
    return left;
  }

private:
  ZGuid m_iid;
  std::atomic<uint32_t> m_refs{1};
};

// Runs an operation body; an exception becomes a failure status with its text,
// since nothing may be thrown across the module boundary.
template <typename Body>
ZResult guarded(Body&& body)
{
  try {
    body();
    return ZS_OK;
  } catch (const Error& e) {
    return fail(e.text(), e.code());
  } catch (const std::exception& e) {
    return fail(QString::fromUtf8(e.what()));
  } catch (...) {
    return fail(QStringLiteral("Unbekannter Fehler"));
  }
}

// An output text for the caller.
inline ZResult outText(const QString& text, ZStr* out)
{
  if (!out)
    return ZE_POINTER;
  *out = ZStrAlloc(reinterpret_cast<const ZChar*>(text.utf16()), uint32_t(text.size()));
  return *out ? ZS_OK : ZE_OUTOFMEMORY;
}

// Registration of one class of the module that contains moduleAddress.
inline ZResult registerClass(const ZGuid& clsid, const QString& className, const QString& description,
                             const ZGuid& category, const QString& categoryDescription, const void* moduleAddress)
{
  OwnedStr path;
  ZResult r = ZModulePathOf(moduleAddress, path.out());
  if (ZFAILED(r))
    return r;
  r = ZRegisterClass(&clsid, InStr(className), InStr(description), InStr(QStringLiteral("Apartment")),
                     InStr(path.toQString()));
  if (ZFAILED(r))
    return r;
  r = ZRegisterCategory(&category, ZAL3_CATEGORY_LOCALE, InStr(categoryDescription));
  if (ZFAILED(r))
    return r;
  return ZRegisterClassImplCategory(&clsid, &category);
}

inline ZResult unregisterClass(const ZGuid& clsid, const ZGuid& category)
{
  const ZResult r = ZUnregisterClassImplCategory(&clsid, &category);
  if (ZFAILED(r))
    return r;
  return ZUnregisterClass(&clsid);
}

// The class factory of a module with one class T (registered as clsid).
template <typename T>
ZResult createObject(const ZGuid* requested, const ZGuid& clsid, const char* moduleName, const ZGuid* iid,
                     void** object)
{
  if (!requested || !iid || !object)
    return ZE_POINTER;
  *object = nullptr;
  if (!ZGuidEqual(requested, &clsid))
    return fail(QStringLiteral("Das Modul %1 enthält diese Klasse nicht.").arg(QLatin1String(moduleName)),
                ZE_CLASSNOTREG);
  return guarded([&] {
    T* instance = new T;
    const ZResult r = instance->QueryInterface(*iid, object);
    instance->Release();
    check(r);
  });
}

}  // namespace zal3

namespace zal3 {

inline QString evaluatorCategoryDescription()
{
  return QStringLiteral("Velmora Evaluation-PlugIns");
}
inline QString reportCategoryDescription()
{
  return QStringLiteral("ZAL3Report-PlugIns");
}
inline QString connectionCategoryDescription()
{
  return QStringLiteral("ZAL3Connection-PlugIns");
}

}  // namespace zal3
