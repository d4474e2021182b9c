#pragma once

#include "Server/Interfaces/ZAL3Evaluator_TLB.h"
#include "Server/Runtime/ZAL3Module.h"

#include <QDate>
#include <QString>
#include <QVariant>

// What every evaluation plug-in shares: the progress callback, the fixed
// sequence of an evaluation (query, report the count, transfer to the report)
// and the turning of failures into failure statuses. A concrete evaluation
// supplies the computation, the transfer, its description and its identifier.
class TBaseEvaluator : public zal3::TObject<IZAL3Evaluator> {
public:
  TBaseEvaluator();
  ~TBaseEvaluator() override;

  ZResult RegisterCallBack(IZAL3EvaluatorCallback* callback) final;
  ZResult Evaluate(IZAL3Connection* connection, ZDate from, ZDate to, IZAL3Report* report) override;
  ZResult Get_Description(ZStr* description) final;
  ZResult Get_GUID(ZGuid* clsid) final;

protected:
  // Runs all queries and fills the result structure of the evaluation.
  virtual void DoEvaluate(IZAL3Connection* connection, const QDate& from, const QDate& to) = 0;
  // Writes the result structure into the report.
  virtual void TransferToReport(IZAL3Report* report) = 0;
  virtual QString description() const = 0;
  virtual ZGuid classId() const = 0;

  void message(const QString& text, int count = -1, int kind = ZAL3_NOTIFY_MESSAGE);
  void nextRecord();
  int count() const { return FCount; }

  static int intOrDefault(const QVariant& value, int defaultValue);
  static QString textOrEmpty(const QVariant& value);

private:
  zal3::Ref<IZAL3EvaluatorCallback> FCallback;
  int FCount = 0;
};
