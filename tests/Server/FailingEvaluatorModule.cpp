// An evaluation module for the tests whose evaluation always fails after its
// first progress message: the run logs it and goes on with the next one.
#include "Server/Interfaces/ZAL3Evaluator_TLB.h"
#include "Server/Runtime/ZAL3Module.h"

namespace {

// {3D1E5B7A-9C24-4F68-A0B3-6E2F8D41C5A9}
const ZGuid CLSID_FailingEvaluator = {0x3D1E5B7A, 0x9C24, 0x4F68, {0xA0, 0xB3, 0x6E, 0x2F, 0x8D, 0x41, 0xC5, 0xA9}};

// Holds at most one callback reference; Evaluate sends one progress message through it when one is
// set and then returns a failure result whatever its arguments.
class TFailingEvaluator : public zal3::TObject<IZAL3Evaluator> {
public:
  TFailingEvaluator() : TObject(IID_IZAL3Evaluator) {}
  // Gives back the reference RegisterCallBack took, if any.
  ~TFailingEvaluator() override
  {
    if (m_callback)
      m_callback->Release();
  }
  // The new callback is AddRef'd before the old one is released, so registering the same callback
  // twice never lets its count reach zero in between; passing null just drops the held one.
  ZResult RegisterCallBack(IZAL3EvaluatorCallback* callback) override
  {
    if (callback)
      callback->AddRef();
    if (m_callback)
      m_callback->Release();
    m_callback = callback;
    return ZS_OK;
  }
  // Connection, dates and report are ignored, so the run sees one message and then the failure
  // text from zal3::fail.
  ZResult Evaluate(IZAL3Connection*, ZDate, ZDate, IZAL3Report*) override
  {
    if (m_callback)
      m_callback->Notify(zal3::InStr(QStringLiteral("Testauswertung beginnt")), 0, ZAL3_NOTIFY_MESSAGE);
    return zal3::fail(QStringLiteral("Die Testauswertung scheitert absichtlich."));
  }
  ZResult Get_Description(ZStr* d) override { return zal3::outText(QStringLiteral("Fehlerhafte Testauswertung"), d); }
  ZResult Get_GUID(ZGuid* g) override
  {
    *g = CLSID_FailingEvaluator;
    return ZS_OK;
  }

private:
  IZAL3EvaluatorCallback* m_callback = nullptr;
};

}  // namespace

// Enters the class under the evaluator category, not the report category.
ZAL3_EXPORT ZResult DllRegisterServer()
{
  return zal3::registerClass(CLSID_FailingEvaluator, QStringLiteral("ZAL3FailingEvaluator"),
                             QStringLiteral("Fehlerhafte Testauswertung"), CATID_ZAL3Evaluators,
                             zal3::evaluatorCategoryDescription(), reinterpret_cast<const void*>(&DllRegisterServer));
}

ZAL3_EXPORT ZResult DllUnregisterServer()
{
  return zal3::unregisterClass(CLSID_FailingEvaluator, CATID_ZAL3Evaluators);
}

ZAL3_EXPORT ZResult ZAL3GetClassObject(const ZGuid* clsid, const ZGuid* iid, void** object)
{
  return zal3::createObject<TFailingEvaluator>(clsid, CLSID_FailingEvaluator, "FailingEvaluator", iid, object);
}
