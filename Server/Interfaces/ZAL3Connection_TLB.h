// Read access to the database for evaluation plug-ins: the connection and its
// queries. Implemented by the connection server; used by the program and by
// every evaluator.
#pragma once

#include "ZAL3Base.h"

class IZAL3Query;

// {CE40ED2C-2AD0-4DC8-B1B6-37F841983390}
static const ZGuid IID_IZAL3Connection = {0xCE40ED2C, 0x2AD0, 0x4DC8, {0xB1, 0xB6, 0x37, 0xF8, 0x41, 0x98, 0x33, 0x90}};
// {51AA40F5-B3EE-4D8F-B0A1-B4972AFBF55D}
static const ZGuid IID_IZAL3Query = {0x51AA40F5, 0xB3EE, 0x4D8F, {0xB0, 0xA1, 0xB4, 0x97, 0x2A, 0xFB, 0xF5, 0x5D}};

// The delivered connection server (module ZAL3ConnectionIB), which the program
// creates for every evaluation run.
// {B0EB56EE-4E54-456D-B23E-B4A39D886351}
static const ZGuid CLSID_ZAL3IBConnection = {
    0xB0EB56EE, 0x4E54, 0x456D, {0xB2, 0x3E, 0xB4, 0xA3, 0x9D, 0x88, 0x63, 0x51}};

class IZAL3Connection : public IZUnknown {
public:
  // Opens "server:path" (an empty server: a local database file) and starts
  // the single transaction of the connection.
  virtual ZResult Connect(const ZChar* server, const ZChar* databasePath, const ZChar* userName,
                          const ZChar* password) = 0;
  // Rolls the transaction back (nothing is ever committed) and closes the database.
  virtual ZResult Disconnect() = 0;
  // A query for one statement with named parameters ":Name". Only select,
  // insert, update, delete and execute procedure are accepted.
  virtual ZResult CreateQuery(const ZChar* statement, IZAL3Query** query) = 0;
  // Fills the work table Sitzung for the period, both days inclusive.
  virtual ZResult SetupData(ZDate from, ZDate to) = 0;
  // Removes the rows of Sitzung that the criterion excludes. Names:
  // "Sitzungsart", "Thema", "BetreuerArt", "Betreuer", "Beratungsart" (any case);
  // values: a one-dimensional array of the excluded codes or keys.
  virtual ZResult ApplyFilter(const ZChar* criterion, const ZVariant* values) = 0;

protected:
  ~IZAL3Connection() = default;
};

class IZAL3Query : public IZUnknown {
public:
  virtual ZResult Open() = 0;  // runs a select, positions on the first row
  virtual ZResult Close() = 0;
  virtual ZResult SetDateParameter(const ZChar* name, ZDate value) = 0;  // time of day dropped
  virtual ZResult SetIntegerParameter(const ZChar* name, int32_t value) = 0;
  virtual ZResult SetStringParameter(const ZChar* name, const ZChar* value) = 0;
  // The named column of the current row; ZVT_NULL for a database null.
  virtual ZResult Get_Ergebnis(const ZChar* column, ZVariant* value) = 0;
  virtual ZResult Get_EOF(ZBool* eof) = 0;  // after the last row
  virtual ZResult Next() = 0;
  virtual ZResult ExecSQL() = 0;  // a statement without rows
  virtual ZResult IsEmpty(ZBool* empty) = 0;

protected:
  ~IZAL3Query() = default;
};
