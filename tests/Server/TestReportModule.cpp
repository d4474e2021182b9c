// A minimal report module for the registry tests: one class in the report category.
#include "Server/Interfaces/ZAL3Report_TLB.h"
#include "Server/Runtime/ZAL3Module.h"

namespace {

// {6F1C2D3E-4A5B-4C6D-8E7F-1029384756AB}
const ZGuid CLSID_TestReport = {0x6F1C2D3E, 0x4A5B, 0x4C6D, {0x8E, 0x7F, 0x10, 0x29, 0x38, 0x47, 0x56, 0xAB}};

// Every writing call accepts and discards its input with ZS_OK, so the registry tests can create
// and query the object without producing output; only Reserved1 and Reserved2 answer ZE_NOTIMPL.
class TTestReport : public zal3::TObject<IZAL3Report> {
public:
  TTestReport() : TObject(IID_IZAL3Report) {}
  ZResult AddLine(const ZChar*) override { return ZS_OK; }
  ZResult BeginSection(const ZChar*) override { return ZS_OK; }
  ZResult AddTable(const ZVariant*, int32_t, const ZChar*) override { return ZS_OK; }
  ZResult Open(const ZChar*) override { return ZS_OK; }
  ZResult Close() override { return ZS_OK; }
  ZResult Get_Description(ZStr* d) override { return zal3::outText(QStringLiteral("Testbericht"), d); }
  ZResult Get_GUID(ZGuid* g) override
  {
    *g = CLSID_TestReport;
    return ZS_OK;
  }
  ZResult Reserved1() override { return ZE_NOTIMPL; }
  ZResult Get_FileExtension(ZStr* e) override { return zal3::outText(QStringLiteral("txt"), e); }
  ZResult Reserved2() override { return ZE_NOTIMPL; }
  ZResult AddFallarbeit(const ZVariant*) override { return ZS_OK; }
};

}  // namespace

ZAL3_EXPORT ZResult DllRegisterServer()
{
  return zal3::registerClass(CLSID_TestReport, QStringLiteral("ZAL3TestReport"), QStringLiteral("Testbericht"),
                             CATID_ZAL3Reports, zal3::reportCategoryDescription(),
                             reinterpret_cast<const void*>(&DllRegisterServer));
}

ZAL3_EXPORT ZResult DllUnregisterServer()
{
  return zal3::unregisterClass(CLSID_TestReport, CATID_ZAL3Reports);
}

// The null check comes before *object is written; after it the out pointer is cleared so every
// later failure leaves the caller with null.
ZAL3_EXPORT ZResult ZAL3GetClassObject(const ZGuid* clsid, const ZGuid* iid, void** object)
{
  if (!clsid || !iid || !object)
    return ZE_POINTER;
  *object = nullptr;
  // Any class identifier but this module's one class is refused with ZE_CLASSNOTREG.
  if (!ZGuidEqual(clsid, &CLSID_TestReport))
    return zal3::fail(QStringLiteral("Klasse nicht verfügbar"), ZE_CLASSNOTREG);
  auto* report = new TTestReport;
  // A successful QueryInterface hands the caller its own reference; the Release below balances the
  // one taken at creation, so the registry test sees Release return 0 from its single reference.
  const ZResult r = report->QueryInterface(*iid, object);
  report->Release();
  return r;
}
