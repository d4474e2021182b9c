// Report generators: every evaluator writes its results through this interface.
#pragma once

#include "ZAL3Base.h"

// {278C1015-91AA-4BA9-A58C-E2BF7E320BC8}
static const ZGuid IID_IZAL3Report = {0x278C1015, 0x91AA, 0x4BA9, {0xA5, 0x8C, 0xE2, 0xBF, 0x7E, 0x32, 0x0B, 0xC8}};

class IZAL3Report : public IZUnknown {
public:
  virtual ZResult AddLine(const ZChar* text) = 0;  // a line in the current section
  virtual ZResult BeginSection(const ZChar* title) = 0;
  // A two-dimensional array (rows x columns); the first row and the first
  // column are labels. The note is printed with the table. Format 35: a
  // distribution of shares.
  virtual ZResult AddTable(const ZVariant* table, int32_t format, const ZChar* note) = 0;
  virtual ZResult Open(const ZChar* fileName) = 0;
  virtual ZResult Close() = 0;  // finishes and saves the file
  virtual ZResult Get_Description(ZStr* description) = 0;
  virtual ZResult Get_GUID(ZGuid* clsid) = 0;
  virtual ZResult Reserved1() = 0;                         // not called; return ZE_NOTIMPL
  virtual ZResult Get_FileExtension(ZStr* extension) = 0;  // without the full stop
  virtual ZResult Reserved2() = 0;                         // not called; return ZE_NOTIMPL
  // The structured result of the case-work evaluation.
  virtual ZResult AddFallarbeit(const ZVariant* data) = 0;

protected:
  ~IZAL3Report() = default;
};
