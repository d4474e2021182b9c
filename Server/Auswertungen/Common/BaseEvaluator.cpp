/*
 * Runs every evaluation through Evaluate: it resets the record counter, calls the subclass's
 * DoEvaluate, reports completion with the count, then calls TransferToReport. Exceptions thrown
 * anywhere in that sequence come back as a result code from zal3::guarded. Progress reaches the
 * registered callback through message, and nextRecord counts the records.
 */
#include "Server/Auswertungen/Common/BaseEvaluator.h"

#include <cmath>

TBaseEvaluator::TBaseEvaluator() : TObject(IID_IZAL3Evaluator) {}

TBaseEvaluator::~TBaseEvaluator() = default;

ZResult TBaseEvaluator::RegisterCallBack(IZAL3EvaluatorCallback* callback)
{
  FCallback = zal3::Ref<IZAL3EvaluatorCallback>::share(callback);
  return ZS_OK;
}

ZResult TBaseEvaluator::Evaluate(IZAL3Connection* connection, ZDate from, ZDate to, IZAL3Report* report)
{
  // Reset before each run, so the finished message carries only this run's records.
  FCount = 0;
  return zal3::guarded([&] {
    if (!connection || !report)
      throw zal3::Error(ZE_POINTER,
                        QStringLiteral("Die Auswertung braucht eine Datenbankverbindung und einen Bericht."));
    message(QStringLiteral("Führe Abfrage aus"));
    // std::trunc drops any fractional part of both ZDate values before they become QDates.
    DoEvaluate(connection, zal3::fromZDate(std::trunc(from)), zal3::fromZDate(std::trunc(to)));
    message(QStringLiteral("Auswertung %1 abgeschlossen").arg(description()), FCount, ZAL3_NOTIFY_FINISHED);
    TransferToReport(report);
    message(QStringLiteral("Ergebnis in Bericht übertragen."));
  });
}

ZResult TBaseEvaluator::Get_Description(ZStr* description)
{
  return zal3::outText(this->description(), description);
}

ZResult TBaseEvaluator::Get_GUID(ZGuid* clsid)
{
  if (!clsid)
    return ZE_POINTER;
  *clsid = classId();
  return ZS_OK;
}

void TBaseEvaluator::message(const QString& text, int count, int kind)
{
  // Without a registered callback, messages are dropped; a failing Notify is thrown and ends the
  // evaluation.
  if (FCallback)
    zal3::check(FCallback->Notify(zal3::InStr(text), count, kind));
}

void TBaseEvaluator::nextRecord()
{
  // Incremented before notifying, so the first record reports 1.
  ++FCount;
  message(QStringLiteral("Bearbeite Datensatz"), FCount, ZAL3_NOTIFY_RECORD);
}

int TBaseEvaluator::intOrDefault(const QVariant& value, int defaultValue)
{
  // Null and invalid values give the default; a non-numeric text such as "abc" throws
  // ZE_INVALIDARG instead of becoming 0.
  if (!value.isValid() || value.isNull())
    return defaultValue;
  bool ok = false;
  const int result = value.toInt(&ok);
  if (!ok)
    throw zal3::Error(ZE_INVALIDARG, QStringLiteral("Der Wert \"%1\" ist keine ganze Zahl.").arg(value.toString()));
  return result;
}

QString TBaseEvaluator::textOrEmpty(const QVariant& value)
{
  return !value.isValid() || value.isNull() ? QString() : value.toString();
}
