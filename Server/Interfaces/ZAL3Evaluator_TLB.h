// Evaluation plug-ins and the progress sink the program hands them.
#pragma once

#include "ZAL3Base.h"
#include "ZAL3Connection_TLB.h"
#include "ZAL3Report_TLB.h"

// {56665AAE-E1A6-464D-8DBD-D76A44597AE2}
static const ZGuid IID_IZAL3Evaluator = {0x56665AAE, 0xE1A6, 0x464D, {0x8D, 0xBD, 0xD7, 0x6A, 0x44, 0x59, 0x7A, 0xE2}};
// {FE380B2C-1F88-4D8D-8D45-1C1A555420D4}
static const ZGuid IID_IZAL3EvaluatorCallback = {
    0xFE380B2C, 0x1F88, 0x4D8D, {0x8D, 0x45, 0x1C, 0x1A, 0x55, 0x54, 0x20, 0xD4}};

// Kinds of IZAL3EvaluatorCallback::Notify.
#define ZAL3_NOTIFY_MESSAGE 0   // a progress message; count -1 or 0
#define ZAL3_NOTIFY_RECORD 1    // working on record number count
#define ZAL3_NOTIFY_FINISHED 2  // finished after count records

class IZAL3EvaluatorCallback : public IZUnknown {
public:
  virtual ZResult Notify(const ZChar* text, int32_t count, int32_t kind) = 0;

protected:
  ~IZAL3EvaluatorCallback() = default;
};

class IZAL3Evaluator : public IZUnknown {
public:
  // Keeps a counted reference for the following Evaluate; null removes it.
  virtual ZResult RegisterCallBack(IZAL3EvaluatorCallback* callback) = 0;
  // Evaluates the rows of Sitzung (filled and filtered by the host) and
  // writes the result into the report.
  virtual ZResult Evaluate(IZAL3Connection* connection, ZDate from, ZDate to, IZAL3Report* report) = 0;
  virtual ZResult Get_Description(ZStr* description) = 0;
  virtual ZResult Get_GUID(ZGuid* clsid) = 0;

protected:
  ~IZAL3Evaluator() = default;
};
