// What a report names besides its period: a second, optional interface of a
// report generator. The host asks for it after Open; a generator without it
// just lacks the names.
#pragma once

#include "ZAL3Base.h"

// {E1FE88ED-68CB-447A-AA17-A23C4DCAE539}
static const ZGuid IID_IZAL3ReportHeading = {
    0xE1FE88ED, 0x68CB, 0x447A, {0xAA, 0x17, 0xA2, 0x3C, 0x4D, 0xCA, 0xE5, 0x39}};

class IZAL3ReportHeading : public IZUnknown {
public:
  // The centre that hands the report over, its university and the program
  // that wrote it (name and version); an empty text is left out.
  virtual ZResult SetHeading(const ZChar* centre, const ZChar* university, const ZChar* program) = 0;

protected:
  ~IZAL3ReportHeading() = default;
};
