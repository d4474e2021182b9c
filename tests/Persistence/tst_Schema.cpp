// Checks a database made by the program's creation function against the
// system tables and exercises the logic the database itself carries.
#include "Framework/Base/RightCodes.h"
#include "Persistence/Firebird/FbDatabase.h"
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "Persistence/Schema/DatabaseCreator.h"
#include "support/TestDatabase.h"

#include <QtTest>
#include <map>
#include <optional>

using fb::Query;
using fb::Transaction;

namespace {

// Runs statements in one transaction that is committed; ":Name" parameters are
// not used here, values are written into the text.
void exec(fb::Database& db, const QStringList& statements)
{
  // All statements share this transaction, so each one sees the rows written by the ones before
  // it. knownClientView relies on this when it inserts dependent rows and deletes their client in
  // a single call.
  Transaction tr(db);
  tr.start();
  for (const QString& s : statements) {
    // Each statement gets its own Query object, created and executed in turn.
    Query q(tr, s, Query::ParamMode::Off);
    q.execute();
  }
  // Commit is reached only if every execute returns. When an execute throws, the exception leaves
  // exec before the commit. The domain tests expect exactly that, as an fb::Error.
  tr.commit();
}

using test::rows;

QString value(fb::Database& db, const QString& sql)
{
  const auto r = rows(db, sql);
  return r.isEmpty() ? QStringLiteral("<none>") : r.first().first();
}

// Collects only the first column of every row, in query order. Other columns are dropped, and an
// empty result gives an empty list.
QStringList column(fb::Database& db, const QString& sql)
{
  QStringList out;
  for (const QStringList& r : rows(db, sql))
    out << r.first();
  return out;
}

// Tables that must hold exactly one row with Id 0 (checked in deliveredRows). Apart from four
// catalogues, none of them may hold any row with another Id.
const QStringList kPlaceholderTables = {"BETREUER",
                                        "BETREUERART",
                                        "THEMA",
                                        "BERATUNGSART",
                                        "BERATUNGSARTBERICHT",
                                        "FAMILIENSTAND",
                                        "ORT",
                                        "STUDIENRICHTUNG",
                                        "STUDIENRICHTUNGSGRUPPE",
                                        "UNIVERSITAET",
                                        "FAKULTAET",
                                        "ALTERNATIVEZUORDNUNG",
                                        "ALTERNATIVEKATEGORIE",
                                        "GRUPPEART",
                                        "GRUPPEINFORMATION",
                                        "GRUPPETERMIN",
                                        "VERANSTALTUNGTERMIN",
                                        "WORKSHOPTERMIN",
                                        "ANWENDER",
                                        "RECHT",
                                        "TERMINART"};

// Every table with its columns and, for text columns, the least width the screens need.
struct Col {
  // Upper-case column name, compared with the trimmed rdb$field_name from the system tables.
  const char* name;
  int minTextWidth = 0;  // 0: not a text column
};
// Keyed by std::map, so iteration runs in sorted name order. tablesAndColumns compares that order
// directly with the "order by 1" result of the system query.
const std::map<QString, QList<Col>>& expectedTables()
{
  // Built once on first call. Column order inside each list is not checked, because
  // tablesAndColumns sorts both sides. Widths are lower bounds: a column of 255 passes where 200
  // is listed.
  static const std::map<QString, QList<Col>> tables = {
      {"VERSIONINFO", {{"ID"}, {"NAME", 1}, {"WERT"}}},
      {"KLIENT",
       {{"ID"},
        {"ANZAHL"},
        {"SEX", 1},
        {"GEBURTSDATUM"},
        {"TYP", 1},
        {"ANLAGEDATUM"},
        {"STATUS", 1},
        {"LETZTERKONTAKT"}}},
      {"BEKANNTERKLIENT",
       {{"KLIENTID"},
        {"ISTAKTIV", 1},
        {"STUDIUMBEGINN"},
        {"DEFAULTBETREUERID"},
        {"FAMILIENSTANDID"},
        {"NUMMER", 10},
        {"NACHNAME", 255},
        {"VORNAME", 255},
        {"STRASSE", 255},
        {"ORTID"},
        {"STAATSBUERGERSCHAFT", 255},
        {"INBEHANDLUNGBEI", 255},
        {"INTERNUEBERWIESENAN", 255},
        {"EXTERNUEBERWIESENAN", 255},
        {"INTERNEGRUPPENTEILNAHME", 255},
        {"RAHMENBEDINGUNGEN", 255},
        {"AUFKLAERUNG", 255},
        {"BEFUNDE", 255},
        {"MEDIKAMENTE", 255},
        {"ANMERKUNG", 200},
        {"TELEFONNUMMER", 255},
        {"EMAIL", 255},
        {"ZIEL"},
        {"WECHSEL"},
        {"ALTESTUDIEN", 255},
        {"INFORMATIONSQUELLE", 255},
        {"PSEUDONYM", 255},
        {"PASSWORT", 200},
        {"HINWEIS", 200}}},
      {"GEWAEHLTESSTUDIUM",
       {{"ID"}, {"KLIENTID"}, {"STUDIENRICHTUNGID"}, {"ISTHAUPTFACH", 1}, {"ISTPFLICHTKOMBINATION", 1}}},
      {"EINZELKONTAKT",
       {{"ID"},
        {"KLIENTID"},
        {"BETREUERID"},
        {"THEMAID"},
        {"BERATUNGSARTID"},
        {"EINHEIT"},
        {"DATUM"},
        {"ANMERKUNG", 200},
        {"TERMINARTID"},
        {"METHODEN", 200}}},
      {"BETREUER", {{"ID"}, {"NAME", 255}, {"POSINLIST"}, {"BETREUERARTID"}, {"ISTAKTIV", 1}}},
      {"BETREUERART", {{"ID"}, {"NAME", 255}, {"POSINLIST"}}},
      {"THEMA", {{"ID"}, {"NAME", 255}, {"POSINLIST"}}},
      {"BERATUNGSART", {{"ID"}, {"NAME", 255}, {"POSINLIST"}, {"BERATUNGSARTBERICHTID"}, {"VBERATUNGSARTBERICHTID"}}},
      {"BERATUNGSARTBERICHT", {{"ID"}, {"NAME", 255}, {"POSINLIST"}}},
      {"TERMINART", {{"ID"}, {"NAME", 255}, {"POSINLIST"}, {"STANDARD", 1}}},
      {"FAMILIENSTAND", {{"ID"}, {"NAME", 255}, {"POSINLIST"}}},
      {"ORT", {{"ID"}, {"NAME", 255}, {"POSINLIST"}, {"PLZ", 10}}},
      {"STUDIENRICHTUNG", {{"ID"}, {"NAME", 255}, {"POSINLIST"}}},
      {"STUDIENRICHTUNGSGRUPPE", {{"ID"}, {"NAME", 255}, {"POSINLIST"}}},
      {"UNIVERSITAET", {{"ID"}, {"NAME", 255}, {"POSINLIST"}, {"ISTZUSAMMENGEFASST", 1}}},
      {"FAKULTAET", {{"ID"}, {"NAME", 255}, {"POSINLIST"}, {"UNIVERSITAETID"}}},
      {"ZSTUDIENRICHTUNGFAKULTAET", {{"STUDIENRICHTUNGID"}, {"FAKULTAETID"}}},
      {"ZSTUDIENRICHTUNGSTUDIENGRUPPE", {{"STUDIENRICHTUNGID"}, {"STUDIENRICHTUNGSGRUPPEID"}}},
      {"ALTERNATIVEZUORDNUNG", {{"ID"}, {"NAME", 255}, {"ISTAKTIV", 1}}},
      {"ALTERNATIVEKATEGORIE", {{"ID"}, {"NAME", 255}, {"POSINLIST"}, {"ALTERNATIVEZUORDNUNGID"}}},
      {"ZSTUDIENRICHTUNGALTERNATIVE", {{"STUDIENRICHTUNGID"}, {"ALTERNATIVEKATEGORIEID"}}},
      {"GRUPPEART", {{"ID"}, {"NAME", 255}, {"POSINLIST"}, {"THEMAID"}, {"BERATUNGSARTID"}}},
      {"GRUPPEINFORMATION",
       {{"ID"},
        {"KURZBEZEICHNUNG", 255},
        {"GRUPPEARTID"},
        {"BETREUERID"},
        {"LAUFZEITVON", 50},
        {"LAUFZEITBIS", 50},
        {"WOCHENTAGE", 50},
        {"UHRZEIT", 50},
        {"NAMENSKURZZEICHEN", 50},
        {"ISTAKTIV", 1},
        {"LAUFENDENUMMER"}}},
      {"GRUPPEKLIENT", {{"KLIENTID"}, {"GRUPPEINFORMATIONID"}, {"POSINLIST"}}},
      {"GRUPPETERMIN",
       {{"ID"},
        {"NAME", 255},
        {"POSINLIST"},
        {"GRUPPEARTID"},
        {"EINHEIT"},
        {"BETREUERID"},
        {"DATUM"},
        {"ANMERKUNG", 1},
        {"ISTAKTIV", 1},
        {"GRUPPEINFORMATIONID"}}},
      {"GRUPPEKONTAKT", {{"ID"}, {"GRUPPETERMINID"}, {"KLIENTID"}, {"ANMERKUNG", 1}}},
      {"VERANSTALTUNGTERMIN",
       {{"ID"},
        {"NAME", 255},
        {"POSINLIST"},
        {"DATUM"},
        {"EINHEIT"},
        {"BETREUERID"},
        {"ANMERKUNG", 200},
        {"ISTAKTIV", 1}}},
      {"VERANSTALTUNGKONTAKTRAW",
       {{"ID"},
        {"VERANSTALTUNGTERMINID"},
        {"KLIENTMAENNLICHID"},
        {"KLIENTWEIBLICHID"},
        {"KLIENTDIVERSID"},
        {"KLIENTNOTNAMEDID"},
        {"ANMERKUNG", 200},
        {"KLIENTALTER"},
        {"BERATUNGSARTID"},
        {"THEMAID"}}},
      {"WORKSHOPTERMIN",
       {{"ID"}, {"NAME", 255}, {"POSINLIST"}, {"DATUM"}, {"ISTAKTIV", 1}, {"BETREUERID"}, {"THEMAID"}}},
      {"WORKSHOPKONTAKTRAW",
       {{"ID"},
        {"WORKSHOPTERMINID"},
        {"EINHEIT"},
        {"KLIENTALTER"},
        {"BERATUNGSARTID"},
        {"KLIENTMAENNLICHID"},
        {"KLIENTWEIBLICHID"},
        {"KLIENTDIVERSID"},
        {"KLIENTNOTNAMEDID"}}},
      {"STUDIENCHECKERRAW",
       {{"ID"},
        {"DATUM"},
        {"SCHULE", 255},
        {"EINHEIT"},
        {"KLIENTALTER"},
        {"BERATUNGSARTID"},
        {"KLIENTMAENNLICHID"},
        {"KLIENTWEIBLICHID"},
        {"KLIENTDIVERSID"},
        {"KLIENTNOTNAMEDID"},
        {"BETREUERID"},
        {"THEMAID"}}},
      {"ANWENDER", {{"ID"}, {"NAME", 255}, {"POSINLIST"}, {"PASSWORT", 255}, {"ISTEINGESCHRAENKT", 1}, {"BETREUERID"}}},
      {"RECHT", {{"ID"}, {"NAME", 255}, {"POSINLIST"}, {"CODE"}}},
      {"BERECHTIGUNG", {{"ANWENDERID"}, {"RECHTID"}}},
      {"SITZUNG",
       {{"ID"},
        {"AUSWERTUNGSLAUF"},
        {"ART", 1},
        {"KLIENTID"},
        {"BETREUERID"},
        {"THEMAID"},
        {"BERATUNGSARTID"},
        {"EINHEIT"},
        {"TERMINID"},
        {"DATUM"},
        {"ANMERKUNG", 200}}},
  };
  // Returns a reference to the function-local static, so the caller never gets a copy of the whole
  // map.
  return tables;
}

}  // namespace

// One temporary database is created in initTestCase and shared by every slot. QtTest runs the
// slots in declaration order. The object checks read only system tables. Each behaviour check
// calls resetData first, so rows left by an earlier slot cannot change its expected counts.
class TestSchema : public QObject {
  Q_OBJECT

  std::optional<test::TempDatabase> m_file;
  // Declared after m_file, so it is destroyed before the temporary database it is attached to.
  // cleanupTestCase detaches it explicitly.
  fb::Database m_db;

  // The rows with Id 0 and TerminArt rows 0..5 stay, matching what deliveredRows expects. Deleting
  // through the EinzelKlient, StudienChecker and Termin tables lets their triggers remove the
  // head-count and dependent rows as well. The last update makes Id 5 the only default again.
  void resetData()
  {
    // Each behaviour test starts from the delivered rows only.
    exec(m_db, {"delete from Sitzung", "delete from EinzelKlient", "delete from VeranstaltungTermin where Id <> 0",
                "delete from WorkshopTermin where Id <> 0", "delete from StudienChecker", "delete from GruppeKontakt",
                "delete from GruppeTermin where Id <> 0", "delete from GruppeArt where Id <> 0",
                "delete from Einzelkontakt", "delete from Thema where Id <> 0",
                "delete from Beratungsart where Id <> 0", "delete from Betreuer where Id <> 0",
                "delete from TerminArt where Id > 5", "update TerminArt set Standard = 'T' where Id = 5"});
  }

  // Adds the rows with Id 1 and 2 that the behaviour tests point at. Beratungsart 1 refers to the
  // delivered report kinds 1 and 5, and Betreuer 1 to the delivered BetreuerArt 1. GruppeArt 1
  // belongs to topic 2, which cascadingDeletes relies on. It is always called right after
  // resetData.
  void addCatalogues()
  {
    exec(m_db,
         {"insert into Thema (Id, Name, PosInList) values (1, 'Prüfungsangst', 1)",
          "insert into Thema (Id, Name, PosInList) values (2, 'Studienwahl', 2)",
          "insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
          "values (1, 'Beratung', 1, 1, 5)",
          "insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (1, 'Frau A', 1, 1, 'T')",
          "insert into GruppeArt (Id, Name, PosInList, ThemaId, BeratungsartId) values (1, 'Lerngruppe', 1, 2, 1)"});
  }

  void addClient(int id, const QString& name)
  {
    // Inserts through the EinzelKlient view. %1 fills both Id and Nummer, so client 1 gets Nummer
    // "1". FamilienstandId 0 is the delivered placeholder. The fixed birth date reads back as
    // 04.05.2001.
    exec(m_db, {QStringLiteral("insert into EinzelKlient (Id, Sex, Geburtsdatum, AnlageDatum, Status, IstAktiv, "
                               "FamilienstandId, Nummer, Nachname, Vorname, Pseudonym) values "
                               "(%1, 'w', '2001-05-04', '2026-01-10', 'S', 'T', 0, '%1', '%2', 'Anna', '')")
                    .arg(id)
                    .arg(name)});
  }

private slots:
  void initTestCase()
  {
    // Creates the temporary database before anything attaches to it.
    m_file.emplace();
    // The single attachment used by every slot.
    m_db.attach(m_file->params());
  }

  // Detaches while m_file still holds the database file.
  void cleanupTestCase() { m_db.detach(); }

  // --- objects --------------------------------------------------------------

  void tablesAndColumns()
  {
    // rdb$ names are padded CHAR values, hence trim. Rows with a view BLR are views, so this lists
    // user tables only.
    const QStringList tables =
        column(m_db, "select trim(rdb$relation_name) from rdb$relations "
                     "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null order by 1");
    // The map's keys in their sorted order.
    QStringList expected;
    for (const auto& [name, cols] : expectedTables())
      expected << name;
    // Exact list comparison: a missing table fails, and so does an extra one.
    QCOMPARE(tables, expected);

    for (const auto& [table, cols] : expectedTables()) {
      // Non-text columns have no character length, so coalesce turns it into 0. Columns come in
      // declaration order, but are sorted below.
      const auto actual =
          rows(m_db,
               QStringLiteral("select trim(rf.rdb$field_name), f.rdb$field_type, coalesce(f.rdb$character_length, 0) "
                              "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                              "where rf.rdb$relation_name = '%1' order by rf.rdb$field_position")
                   .arg(table));
      // Actual column names of this table.
      QStringList names;
      for (const QStringList& r : actual)
        names << r[0];
      // Expected column names of this table.
      QStringList expectedNames;
      for (const Col& c : cols)
        expectedNames << c.name;
      // Both lists are sorted, so only the set of columns is compared here. Column order is
      // checked only for the views.
      expectedNames.sort();
      names.sort();
      // On failure the message names the table and lists its actual columns.
      QVERIFY2(names == expectedNames, qPrintable(table + ": " + names.join(',')));

      for (const QStringList& r : actual) {
        // The dereference always finds a column, because the name sets were just proven equal and
        // QVERIFY2 returns from the slot on mismatch.
        const Col& c = *std::find_if(cols.begin(), cols.end(), [&](const Col& x) { return r[0] == x.name; });
        // rdb$field_type as a number.
        const int type = r[1].toInt();
        const bool isText = type == 14 || type == 37;  // CHAR, VARCHAR
        const QString where = table + '.' + r[0];
        // Text-ness must match the expectation exactly. For example, GRUPPETERMIN.ANMERKUNG is
        // listed with 1, so it must be text. EINZELKONTAKT.DATUM is listed with 0, so it must not
        // be.
        QVERIFY2(isText == (c.minTextWidth > 0), qPrintable(where));
        // Width must reach the minimum; for example, BEKANNTERKLIENT.NACHNAME needs at least 255
        // characters. Non-text columns named ID or ending in ID must be INTEGER, and other
        // non-text columns get no type check.
        if (isText)
          QVERIFY2(r[2].toInt() >= c.minTextWidth, qPrintable(where + " width " + r[2]));
        else if (r[0].endsWith("ID") || r[0] == "ID")
          QVERIFY2(type == 8, qPrintable(where + " is no 32-bit key"));  // INTEGER
      }
    }
  }

  void domainsAndNullability()
  {
    // Reads the four domains together with their check source.
    const auto domainChecks =
        rows(m_db, "select trim(rdb$field_name), rdb$validation_source from rdb$fields "
                   "where rdb$field_name in ('TBOOLEAN', 'TSEX', 'TSTUDIENSTATUS', 'TNAME') order by 1");
    // All four domains must exist.
    QCOMPARE(domainChecks.size(), 4);
    // "order by 1" puts TSTUDIENSTATUS fourth, after TBOOLEAN, TNAME and TSEX.
    QCOMPARE(domainChecks[3][0], QString("TSTUDIENSTATUS"));

    // Domain values are enforced.
    for (const char* bad :
         {"insert into Klient (Id, Sex) values (900, 'x')", "insert into Klient (Id, Status) values (900, 'Q')",
          "insert into Betreuer (Id, IstAktiv) values (900, 'J')"})
      QVERIFY_THROWS_EXCEPTION(fb::Error, exec(m_db, {bad}));

    // The nullable references take null; TerminArtId defaults to 0.
    addClient(500, "Null");
    // Both nullable references of the client take null. The GruppeTermin insert shows
    // GruppeInformationId takes null too. The Einzelkontakt insert leaves TerminArtId out to test
    // its default.
    exec(m_db, {"update EinzelKlient set DefaultBetreuerId = null, OrtId = null where Id = 500",
                "insert into GruppeTermin (Id, Name, GruppeInformationId) values (500, 'x', null)",
                "insert into Einzelkontakt (Id, KlientId, Einheit) values (500, 500, 1)"});
    // 0 is the delivered "Keine TerminArt" row, which the declared key from
    // Einzelkontakt.TerminArtId to TerminArt requires to exist.
    QCOMPARE(value(m_db, "select TerminArtId from Einzelkontakt where Id = 500"), QString("0"));
    // coalesce would show a null as 'null'. An empty string therefore means Methoden is stored as
    // an empty text, not as null.
    QCOMPARE(value(m_db, "select coalesce(Methoden, 'null') from Einzelkontakt where Id = 500"), QString(""));
    exec(m_db, {"delete from GruppeTermin where Id = 500"});
    // Removes client 500 and its session, so later slots see only the delivered rows.
    resetData();
  }

  void generators()
  {
    // System generators are excluded by their flag.
    const QStringList names = column(
        m_db, "select trim(rdb$generator_name) from rdb$generators where coalesce(rdb$system_flag, 0) = 0 order by 1");
    QStringList expected = {"GEN_KLIENTID",
                            "GEN_EINZELKONTAKTID",
                            "GEN_BETREUERID",
                            "GEN_BETREUERARTID",
                            "GEN_ANWENDERID",
                            "GEN_THEMAID",
                            "GEN_BERATUNGSARTID",
                            "GEN_TERMINARTID",
                            "GEN_FAMILIENSTANDID",
                            "GEN_ORTID",
                            "GEN_STUDIENRICHTUNGID",
                            "GEN_STUDIENRICHTUNGSGRUPPEID",
                            "GEN_UNIVERSITAETID",
                            "GEN_FAKULTAETID",
                            "GEN_ALTERNATIVEZUORDNUNGID",
                            "GEN_ALTERNATIVEKATEGORIEID",
                            "GEN_GEWAEHLTESSTUDIUMID",
                            "GEN_GRUPPEARTID",
                            "GEN_GRUPPEINFORMATIONID",
                            "GEN_GRUPPETERMINID",
                            "GEN_GRUPPEKONTAKTID",
                            "GEN_VERANSTALTUNGTERMINID",
                            "GEN_VERANSTALTUNGKONTAKTID",
                            "GEN_WORKSHOPTERMINID",
                            "GEN_WORKSHOPKONTAKTID",
                            "GEN_STUDIENCHECKERID",
                            "AUSWERTUNGSLAUF_GEN"};
    // The query returns names ordered by name, so the expected list must be sorted the same way.
    expected.sort();
    QCOMPARE(names, expected);
    // Names are case-insensitive; the delivered rows move two generators on.
    QCOMPARE(value(m_db, "select gen_id(GEN_TerminArtID, 0) from rdb$database"), QString("6"));
    // gen_id with increment 0 reads the current value without advancing it, so these reads do not
    // shift keys for later slots.
    QCOMPARE(value(m_db, "select gen_id(gen_betreuerartid, 0) from rdb$database"), QString("1"));
    // Expects the client generator still at 0 when this slot runs.
    QCOMPARE(value(m_db, "select gen_id(GEN_KlientID, 0) from rdb$database"), QString("0"));
  }

  void viewsWithColumnOrder()
  {
    // Unlike the tables, views are checked with their exact column order. Each string lists the
    // view's columns by position.
    const std::map<QString, QString> views = {
        {"EINZELKLIENT",
         "ID,SEX,GEBURTSDATUM,ANLAGEDATUM,STATUS,ISTAKTIV,STUDIUMBEGINN,DEFAULTBETREUERID,FAMILIENSTANDID,NUMMER,"
         "NACHNAME,VORNAME,STRASSE,ORTID,STAATSBUERGERSCHAFT,INBEHANDLUNGBEI,INTERNUEBERWIESENAN,"
         "EXTERNUEBERWIESENAN,INTERNEGRUPPENTEILNAHME,RAHMENBEDINGUNGEN,AUFKLAERUNG,BEFUNDE,MEDIKAMENTE,"
         "ANMERKUNG,TELEFONNUMMER,EMAIL,ZIEL,WECHSEL,ALTESTUDIEN,INFORMATIONSQUELLE,PSEUDONYM,PASSWORT,HINWEIS"},
        {"VERANSTALTUNGKONTAKT",
         "ID,VERANSTALTUNGTERMINID,KLIENTALTER,ANZAHLMAENNLICH,ANZAHLWEIBLICH,ANZAHLDIVERS,ANZAHLKEINEANGABE,"
         "STATUS,BERATUNGSARTID,THEMAID,ANMERKUNG"},
        {"WORKSHOPKONTAKT",
         "ID,WORKSHOPTERMINID,EINHEIT,KLIENTALTER,ANZAHLMAENNLICH,ANZAHLWEIBLICH,ANZAHLDIVERS,ANZAHLKEINEANGABE,"
         "STATUS,BERATUNGSARTID"},
        {"STUDIENCHECKER",
         "ID,DATUM,SCHULE,EINHEIT,KLIENTALTER,ANZAHLMAENNLICH,ANZAHLWEIBLICH,ANZAHLDIVERS,ANZAHLKEINEANGABE,"
         "BERATUNGSARTID,BETREUERID,THEMAID"}};
    // Only the user-defined views.
    const QStringList names =
        column(m_db, "select trim(rdb$relation_name) from rdb$relations "
                     "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is not null order by 1");
    // Exactly these four views, in name order.
    QCOMPARE(names, (QStringList{"EINZELKLIENT", "STUDIENCHECKER", "VERANSTALTUNGKONTAKT", "WORKSHOPKONTAKT"}));
    for (const auto& [view, cols] : views) {
      const QStringList actual = column(
          m_db, QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = '%1' "
                               "order by rdb$field_position")
                    .arg(view));
      // Joining with commas compares count, names and order in one step.
      QCOMPARE(actual.join(','), cols);
    }
  }

  void triggersAndProcedure()
  {
    // name, relation, trigger type (1 before insert, 3 before update, 5 before delete, 17 before insert or update)
    const QList<QStringList> expected = {
        {"TRIGEINZELKLIENTDELETE", "EINZELKLIENT", "5"},
        {"TRIGEINZELKLIENTINSERT", "EINZELKLIENT", "1"},
        {"TRIGEINZELKLIENTUPDATE", "EINZELKLIENT", "3"},
        {"TRIGSTUDIENCHECKERDELETE", "STUDIENCHECKER", "5"},
        {"TRIGSTUDIENCHECKERINSERT", "STUDIENCHECKER", "1"},
        {"TRIGSTUDIENCHECKERUPDATE", "STUDIENCHECKER", "3"},
        {"TRIGTERMINARTDEFAULT", "TERMINART", "17"},
        {"TRIGTHEMADELETE", "THEMA", "5"},
        {"TRIGVERANSTALTUNGKONTAKTDELETE", "VERANSTALTUNGKONTAKT", "5"},
        {"TRIGVERANSTALTUNGKONTAKTINSERT", "VERANSTALTUNGKONTAKT", "1"},
        {"TRIGVERANSTALTUNGKONTAKTUPDATE", "VERANSTALTUNGKONTAKT", "3"},
        {"TRIGVERANSTALTUNGTERMINDELETE", "VERANSTALTUNGTERMIN", "5"},
        {"TRIGWORKSHOPKONTAKTDELETE", "WORKSHOPKONTAKT", "5"},
        {"TRIGWORKSHOPKONTAKTINSERT", "WORKSHOPKONTAKT", "1"},
        {"TRIGWORKSHOPKONTAKTUPDATE", "WORKSHOPKONTAKT", "3"},
        {"TRIGWORKSHOPTERMINDELETE", "WORKSHOPTERMIN", "5"},
    };
    // Trigger sequence and inactive flag come back as columns 3 and 4. A null inactive flag counts
    // as 0.
    const auto actual = rows(
        m_db, "select trim(rdb$trigger_name), trim(rdb$relation_name), rdb$trigger_type, rdb$trigger_sequence, "
              "coalesce(rdb$trigger_inactive, 0) from rdb$triggers where coalesce(rdb$system_flag, 0) = 0 order by 1");
    // Equal sizes make the index-wise comparison below cover every trigger.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
      // Name, table and type, row by row. Both lists are ordered by trigger name.
      QCOMPARE(actual[i].mid(0, 3), expected[i]);
      QCOMPARE(actual[i][3], QString("0"));  // position 0
      QCOMPARE(actual[i][4], QString("0"));  // active
    }

    // SPSETUPSITZUNG must be the only user procedure.
    QCOMPARE(column(m_db, "select trim(rdb$procedure_name) from rdb$procedures "
                          "where coalesce(rdb$system_flag, 0) = 0"),
             QStringList{"SPSETUPSITZUNG"});
    // Input parameters (type 0) sort before outputs (type 1), so this expects exactly the two
    // inputs VON and BIS and no output parameters.
    QCOMPARE(column(m_db,
                    "select trim(rdb$parameter_name) from rdb$procedure_parameters "
                    "where rdb$procedure_name = 'SPSETUPSITZUNG' order by rdb$parameter_type, rdb$parameter_number"),
             (QStringList{"VON", "BIS"}));
  }

  // Follows each foreign-key constraint to the unique constraint it references, to get the
  // referenced table. It then goes to the index segments, to get each key column, giving one row
  // per column.
  void declaredForeignKeysOnly()
  {
    // Ordered by table, then column, to match the expected list.
    const auto fks =
        rows(m_db, "select trim(rc.rdb$relation_name), trim(seg.rdb$field_name), trim(ref.rdb$relation_name) "
                   "from rdb$relation_constraints rc "
                   "join rdb$ref_constraints r on r.rdb$constraint_name = rc.rdb$constraint_name "
                   "join rdb$relation_constraints ref on ref.rdb$constraint_name = r.rdb$const_name_uq "
                   "join rdb$index_segments seg on seg.rdb$index_name = rc.rdb$index_name "
                   "where rc.rdb$constraint_type = 'FOREIGN KEY' order by 1, 2");
    const QList<QStringList> expected = {
        {"EINZELKONTAKT", "TERMINARTID", "TERMINART"},
        {"STUDIENCHECKERRAW", "KLIENTDIVERSID", "KLIENT"},
        {"STUDIENCHECKERRAW", "KLIENTNOTNAMEDID", "KLIENT"},
        {"VERANSTALTUNGKONTAKTRAW", "KLIENTDIVERSID", "KLIENT"},
        {"VERANSTALTUNGKONTAKTRAW", "KLIENTNOTNAMEDID", "KLIENT"},
        {"WORKSHOPKONTAKTRAW", "KLIENTDIVERSID", "KLIENT"},
        {"WORKSHOPKONTAKTRAW", "KLIENTNOTNAMEDID", "KLIENT"},
    };
    // The exact list means every other reference in the schema (KlientId, ThemaId and so on) has
    // no declared key. The cascades checked later therefore come from the delete triggers listed
    // in triggersAndProcedure.
    QCOMPARE(fks, expected);
    // Sitzung has no unique key on Id.
    QCOMPARE(value(m_db, "select count(*) from rdb$relation_constraints where rdb$relation_name = 'SITZUNG'"),
             QString("0"));
  }

  // --- delivered rows ---------------------------------------------------------

  void deliveredRows()
  {
    // Exactly one placeholder row per table.
    for (const QString& table : kPlaceholderTables) {
      QCOMPARE(value(m_db, QStringLiteral("select count(*) from %1 where Id = 0").arg(table)), QString("1"));
    }
    // Both VersionInfo rows carry the value 6.
    QCOMPARE(rows(m_db, "select Id, Wert from VersionInfo order by Id"), (QList<QStringList>{{"0", "6"}, {"1", "6"}}));
    // The delivered appointment kinds, with Id 5 as the only default.
    QCOMPARE(rows(m_db, "select Id, Name, PosInList, Standard from TerminArt order by Id"),
             (QList<QStringList>{{"0", "Keine TerminArt", "0", "F"},
                                 {"1", "Präsenz", "1", "F"},
                                 {"2", "Zoom", "2", "F"},
                                 {"3", "Telefon", "3", "F"},
                                 {"4", "Mail", "4", "F"},
                                 {"5", "Keine Angabe", "5", "T"}}));
    // Code is not a text column, so the sort is numeric and 10000 comes last. The list has 24
    // codes.
    QCOMPARE(column(m_db, "select Code from Recht where Id <> 0 order by Code").join(','),
             QString("1001,1002,1003,1004,1005,2001,2002,2003,2004,2005,2006,2007,2008,2009,2010,2011,2012,"
                     "3000,4000,5000,6000,7001,9000,10000"));
    // Every real right carries a name.
    QCOMPARE(value(m_db, "select count(*) from Recht where Id <> 0 and (Name is null or Name = '')"), QString("0"));
    // Report kinds 0 to 6. Beratungsart 1 in addCatalogues refers to 1 and 5.
    QCOMPARE(column(m_db, "select Id from BeratungsartBericht order by Id").join(','), QString("0,1,2,3,4,5,6"));
    // Betreuer 1 in addCatalogues refers to this kind.
    QCOMPARE(value(m_db, "select count(*) from BetreuerArt where Id = 1"), QString("1"));
    // Nobody can log in as the placeholder user, and no other user exists.
    QCOMPARE(rows(m_db, "select Id, Passwort from Anwender"), (QList<QStringList>{{"0", "<null>"}}));

    // Every enumeration of the program (Id <> 0) is empty, apart from the delivered catalogues.
    for (const QString& table : kPlaceholderTables) {
      // Counts the rows past the placeholder.
      const QString n = value(m_db, QStringLiteral("select count(*) from %1 where Id <> 0").arg(table));
      // The four exceptions repeat the counts above: TerminArt rows 1..5, the 24 codes, report
      // kinds 1..6, and BetreuerArt 1.
      if (table == "TERMINART")
        QCOMPARE(n, QString("5"));
      else if (table == "RECHT")
        QCOMPARE(n, QString("24"));
      else if (table == "BERATUNGSARTBERICHT")
        QCOMPARE(n, QString("6"));
      else if (table == "BETREUERART")
        QCOMPARE(n, QString("1"));
      else
        QVERIFY2(n == "0", qPrintable(table));
    }
    // Data tables and views must hold no rows at all; for a view this means its underlying rows
    // are absent too.
    for (const char* table : {"EinzelKlient", "Einzelkontakt", "VeranstaltungKontakt", "WorkshopKontakt",
                              "StudienChecker", "Sitzung", "Berechtigung"})
      QCOMPARE(value(m_db, QStringLiteral("select count(*) from %1").arg(table)), QString("0"));
  }

  // Each named right is the code of the delivered row that grants it.
  void rightCodes_data()
  {
    using velmora::Right;
    // The Recht row name to look up.
    QTest::addColumn<QString>("name");
    // The code that row must carry.
    QTest::addColumn<int>("code");
    // Each entry pairs a delivered row name with its Right value. velmora::Code turns that value
    // into the int stored in Recht.Code.
    const std::pair<const char*, Right> rights[] = {
        {"Kein Recht", Right::KeinRecht},
        {"Berechtigungen verwalten", Right::Berechtigungen},
        {"Datenbank sichern", Right::Sichern},
        {"Datenbank wiederherstellen", Right::Wiederherstellen},
        {"Anwender verwalten", Right::Anwenderverwaltung},
        {"Optionen ändern", Right::Optionen},
        {"Beratungsarten bearbeiten", Right::Beratungsarten},
        {"Betreuer bearbeiten", Right::Betreuer},
        {"Gruppenarten bearbeiten", Right::Gruppenarten},
        {"Themen bearbeiten", Right::Themen},
        {"Familienstände bearbeiten", Right::Familienstaende},
        {"Klienten bearbeiten", Right::Klienten},
        {"Orte bearbeiten", Right::Orte},
        {"Studienrichtungen bearbeiten", Right::Studienrichtungen},
        {"Studienrichtungsgruppen bearbeiten", Right::Studienrichtungsgruppen},
        {"Fakultäten bearbeiten", Right::Fakultaeten},
        {"Universitäten bearbeiten", Right::Universitaeten},
        {"Studienrichtungen zuordnen", Right::Zuordnung},
        {"Einzelsitzungen", Right::Einzelsitzung},
        {"Gruppensitzungen", Right::Gruppensitzung},
        {"Veranstaltungen", Right::Veranstaltung},
        {"Auswertungen", Right::Auswertungen},
        {"Löschassistent", Right::Loeschassistent},
        {"Workshops", Right::Workshops},
        {"18plus", Right::Achtzehnplus},
    };
    // The row tag is the raw name. The column value is decoded as UTF-8, because several names
    // contain umlauts.
    for (const auto& [name, right] : rights)
      QTest::newRow(name) << QString::fromUtf8(name) << velmora::Code(right);
  }

  void rightCodes()
  {
    // The row name from the data table.
    QFETCH(QString, name);
    // The code it must carry.
    QFETCH(int, code);
    // A one-element list requires the name to occur exactly once, with that code. The name goes
    // straight into the literal.
    QCOMPARE(column(m_db, QStringLiteral("select Code from Recht where Name = '%1'").arg(name)),
             QStringList{QString::number(code)});
  }

  // --- behaviour ----------------------------------------------------------------

  void knownClientView()
  {
    // Only the delivered rows, then the catalogues with Id 1 and 2.
    resetData();
    addCatalogues();
    addClient(1, "Muster");
    // One insert into EinzelKlient yields a Klient row and a BekannterKlient row. A known client
    // has Anzahl 1 and Typ '1', and dates read back as dd.MM.yyyy.
    QCOMPARE(rows(m_db, "select Anzahl, Sex, Typ, Status, Geburtsdatum from Klient where Id = 1"),
             (QList<QStringList>{{"1", "w", "1", "S", "04.05.2001"}}));
    // Nummer was given as '1' by addClient, and IstAktiv as 'T'.
    QCOMPARE(rows(m_db, "select Nachname, Vorname, Nummer, IstAktiv from BekannterKlient where KlientId = 1"),
             (QList<QStringList>{{"Muster", "Anna", "1", "T"}}));

    // The update goes through the view and reaches columns of both underlying tables.
    exec(m_db, {"update EinzelKlient set Sex = 'd', Status = 'F', Nachname = 'Neu', Hinweis = 'Achtung', "
                "Passwort = 'Sonne' where Id = 1"});
    // Reading the view back shows every changed value, including the ones kept in BekannterKlient.
    QCOMPARE(rows(m_db, "select Id, Sex, Status, Nachname, Hinweis, Passwort from EinzelKlient"),
             (QList<QStringList>{{"1", "d", "F", "Neu", "Achtung", "Sonne"}}));

    // Deleting the client takes its sessions, attendances, studies and memberships along.
    addClient(2, "Bleibt");
    // Client 1 gets a session, a group attendance, a study and a group membership.
    // GruppeInformationId 0 and StudienrichtungId 0 are placeholders. Client 2 gets a session that
    // must survive. The delete runs last in the same transaction.
    exec(m_db, {"insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum) "
                "values (1, 1, 1, 1, 1, 1, '2026-03-01')",
                "insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum) "
                "values (2, 2, 1, 1, 1, 1, '2026-03-01')",
                "insert into GruppeTermin (Id, Name, GruppeArtId, Einheit, BetreuerId, Datum) values (1, 'G', 1, 2, 1, "
                "'2026-03-02')",
                "insert into GruppeKontakt (Id, GruppeTerminId, KlientId) values (1, 1, 1)",
                "insert into GewaehltesStudium (Id, KlientId, StudienrichtungId, IstHauptfach, IstPflichtkombination) "
                "values (1, 1, 0, 'T', 'F')",
                "insert into GruppeKlient (KlientId, GruppeInformationId, PosInList) values (1, 0, 1)",
                "delete from EinzelKlient where Id = 1"});
    // The Klient part of client 1 is gone.
    QCOMPARE(value(m_db, "select count(*) from Klient where Id = 1"), QString("0"));
    // The BekannterKlient part of client 1 is gone.
    QCOMPARE(value(m_db, "select count(*) from BekannterKlient where KlientId = 1"), QString("0"));
    // Each dependent table has lost client 1's rows.
    for (const char* table : {"Einzelkontakt", "GruppeKontakt", "GewaehltesStudium", "GruppeKlient"})
      QCOMPARE(value(m_db, QStringLiteral("select count(*) from %1 where KlientId = 1").arg(table)), QString("0"));
    // Client 2's session is untouched.
    QCOMPARE(value(m_db, "select count(*) from Einzelkontakt where KlientId = 2"), QString("1"));
  }

  // Each row names a head-count view and its raw table, plus an insert and an update through the
  // view. It also gives the expected LetzterKontakt after each, and the status after the update.
  void headCountViews_data()
  {
    // View written by the test.
    QTest::addColumn<QString>("view");
    // Raw table behind the view, read to get the client keys.
    QTest::addColumn<QString>("raw");
    // Insert with counts 3, 4, 1, 2 and status 'W'.
    QTest::addColumn<QString>("insert");
    // Update to counts 5, 0, 0, 7 and status 'S', where the view has a status.
    QTest::addColumn<QString>("update");
    // Date of the appointment or visit used by the insert.
    QTest::addColumn<QString>("insertDate");
    // Date after the update moves to appointment 2 or to a new date.
    QTest::addColumn<QString>("updateDate");
    // Status expected on the four clients after the update.
    QTest::addColumn<QString>("updatedStatus");

    // Moving the contact to event 2, dated 11 May, is expected to carry that date into
    // LetzterKontakt.
    QTest::newRow("event")
        << "VeranstaltungKontakt"
        << "VeranstaltungKontaktRaw"
        << "insert into VeranstaltungKontakt (Id, VeranstaltungTerminId, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
           "AnzahlDivers, AnzahlKeineAngabe, Status, BeratungsartId, ThemaId, Anmerkung) "
           "values (1, 1, 19, 3, 4, 1, 2, 'W', 1, 1, 'Messe')"
        << "update VeranstaltungKontakt set AnzahlMaennlich = 5, AnzahlWeiblich = 0, AnzahlDivers = 0, "
           "AnzahlKeineAngabe = 7, Status = 'S', VeranstaltungTerminId = 2, Anmerkung = 'neu' where Id = 1"
        << "10.05.2026"
        << "11.05.2026"
        << "S";
    // The workshop contact moves to workshop 2 and gets Einheit 3.
    QTest::newRow("workshop")
        << "WorkshopKontakt"
        << "WorkshopKontaktRaw"
        << "insert into WorkshopKontakt (Id, WorkshopTerminId, Einheit, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
           "AnzahlDivers, AnzahlKeineAngabe, Status, BeratungsartId) values (1, 1, 2, 22, 3, 4, 1, 2, 'W', 1)"
        << "update WorkshopKontakt set AnzahlMaennlich = 5, AnzahlWeiblich = 0, AnzahlDivers = 0, "
           "AnzahlKeineAngabe = 7, Status = 'S', WorkshopTerminId = 2, Einheit = 3 where Id = 1"
        << "10.05.2026"
        << "11.05.2026"
        << "S";
    // Study checker rows carry their own Datum and have no Status column. The update changes the
    // date, while the clients keep the 'W' they got on insert.
    QTest::newRow("study checker")
        << "StudienChecker"
        << "StudienCheckerRaw"
        << "insert into StudienChecker (Id, Datum, Schule, Einheit, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
           "AnzahlDivers, AnzahlKeineAngabe, BeratungsartId, BetreuerId, ThemaId) "
           "values (1, '2026-05-10', 'BRG Nord', 2, 17, 3, 4, 1, 2, 1, 1, 1)"
        << "update StudienChecker set AnzahlMaennlich = 5, AnzahlWeiblich = 0, AnzahlDivers = 0, "
           "AnzahlKeineAngabe = 7, Datum = '2026-05-11', Schule = 'HAK Süd' where Id = 1"
        << "10.05.2026"
        << "11.05.2026"
        << "W";
  }

  // One contact row becomes four Klient rows, one per gender count. The slot checks that an update
  // rewrites those rows in place and that a delete removes all of them.
  void headCountViews()
  {
    // Which view to write.
    QFETCH(QString, view);
    // Which raw table holds the keys.
    QFETCH(QString, raw);
    // Statement that creates contact 1.
    QFETCH(QString, insert);
    // Statement that changes contact 1.
    QFETCH(QString, update);
    // LetzterKontakt expected after the insert.
    QFETCH(QString, insertDate);
    // LetzterKontakt expected after the update.
    QFETCH(QString, updateDate);
    // Status expected after the update.
    QFETCH(QString, updatedStatus);

    resetData();
    addCatalogues();
    // Two events and two workshops, dated 10 and 11 May. The event and workshop rows move their
    // contact from 1 to 2.
    exec(m_db, {"insert into VeranstaltungTermin (Id, Name, PosInList, Datum, Einheit, BetreuerId, IstAktiv) "
                "values (1, 'Messe', 1, '2026-05-10', 2, 1, 'T')",
                "insert into VeranstaltungTermin (Id, Name, PosInList, Datum, Einheit, BetreuerId, IstAktiv) "
                "values (2, 'Tag', 2, '2026-05-11', 2, 1, 'T')",
                "insert into WorkshopTermin (Id, Name, PosInList, Datum, IstAktiv, BetreuerId, ThemaId) "
                "values (1, 'Lernen', 1, '2026-05-10', 'T', 1, 1)",
                "insert into WorkshopTermin (Id, Name, PosInList, Datum, IstAktiv, BetreuerId, ThemaId) "
                "values (2, 'Zeit', 2, '2026-05-11', 'T', 1, 1)"});
    // AnlageDatum of the generated clients is the day of the insert, so it is compared with
    // today's date.
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");

    exec(m_db, {insert});
    // The four client keys the raw row holds, in the order m, w, d, k.
    const QString keys = QStringLiteral("select KlientMaennlichId, KlientWeiblichId, KlientDiversId, KlientNotNamedId "
                                        "from %1 where Id = 1")
                             .arg(raw);
    // value(0) gives an empty list when no raw row exists, so the size check fails instead of
    // indexing out of range.
    const QStringList ids = rows(m_db, keys).value(0);
    // Exactly four keys per raw row.
    QCOMPARE(ids.size(), 4);
    // Ordered by Id, which matches m, w, d, k because the keys are consecutive.
    const QString headCounts =
        QStringLiteral("select Anzahl, Sex, Typ, Geburtsdatum, AnlageDatum, Status, LetzterKontakt from Klient "
                       "where Id in (%1) order by Id")
            .arg(ids.join(','));
    // Counts 3, 4, 1, 2 become Anzahl on four clients of Typ '2', with sexes m, w, d, k. Each has
    // the fixed birth date 01.01.1950 and status 'W'.
    QCOMPARE(rows(m_db, headCounts), (QList<QStringList>{{"3", "m", "2", "01.01.1950", today, "W", insertDate},
                                                         {"4", "w", "2", "01.01.1950", today, "W", insertDate},
                                                         {"1", "d", "2", "01.01.1950", today, "W", insertDate},
                                                         {"2", "k", "2", "01.01.1950", today, "W", insertDate}}));
    // The view reads the counts back from those four clients.
    QCOMPARE(rows(m_db, QStringLiteral("select AnzahlMaennlich, AnzahlWeiblich, AnzahlDivers, AnzahlKeineAngabe "
                                       "from %1")
                            .arg(view)),
             (QList<QStringList>{{"3", "4", "1", "2"}}));
    // Keys come from the client generator in the order m, w, d, k.
    QCOMPARE(ids[1].toInt(), ids[0].toInt() + 1);
    // With ids[1] = ids[0] + 1 this pins the order; for example, keys 17, 18, 19, 20.
    QCOMPARE(ids[3].toInt(), ids[0].toInt() + 3);

    // Run the update through the view.
    exec(m_db, {update});
    // The counts become 5, 0, 0, 7. A count of 0 keeps its client row with Anzahl 0 instead of
    // removing it.
    QCOMPARE(rows(m_db, QStringLiteral("select Anzahl, LetzterKontakt, Status from Klient where Id in (%1) order by Id")
                            .arg(ids.join(','))),
             (QList<QStringList>{{"5", updateDate, updatedStatus},
                                 {"0", updateDate, updatedStatus},
                                 {"0", updateDate, updatedStatus},
                                 {"7", updateDate, updatedStatus}}));
    // The raw row still points to the same four clients.
    QCOMPARE(rows(m_db, keys).value(0), ids);  // the same four rows, no new ones

    // Deleting through the view removes the raw row.
    exec(m_db, {QStringLiteral("delete from %1 where Id = 1").arg(view)});
    // The raw table is empty.
    QCOMPARE(value(m_db, QStringLiteral("select count(*) from %1").arg(raw)), QString("0"));
    // All four generated clients are gone too.
    QCOMPARE(value(m_db, QStringLiteral("select count(*) from Klient where Id in (%1)").arg(ids.join(','))),
             QString("0"));
  }

  // Checks what the raw row keeps when a workshop contact is moved to another workshop.
  void workshopUpdateKeepsItsWorkshop()
  {
    // Only the delivered rows, then the catalogues.
    resetData();
    // Adds the catalogue rows the workshops refer to.
    addCatalogues();
    // Both workshops use topic 1. The contact is created under workshop 1 and then updated to
    // workshop 2 with Einheit 4.
    exec(m_db,
         {"insert into WorkshopTermin (Id, Name, Datum, BetreuerId, ThemaId) values (1, 'A', '2026-05-10', 1, 1)",
          "insert into WorkshopTermin (Id, Name, Datum, BetreuerId, ThemaId) values (2, 'B', '2026-05-11', 1, 1)",
          "insert into WorkshopKontakt (Id, WorkshopTerminId, Einheit, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
          "AnzahlDivers, AnzahlKeineAngabe, Status, BeratungsartId) values (1, 1, 2, 22, 1, 1, 1, 1, 'W', 1)",
          "update WorkshopKontakt set WorkshopTerminId = 2, Einheit = 4 where Id = 1"});
    // Expects the raw row to stay with workshop 1 while Einheit follows the update.
    QCOMPARE(rows(m_db, "select WorkshopTerminId, Einheit from WorkshopKontaktRaw"), (QList<QStringList>{{"1", "4"}}));
  }

  // Checks which rows follow the deletion of a topic and of an event, through the delete triggers.
  void cascadingDeletes()
  {
    // Only the delivered rows.
    resetData();
    // Adds the catalogues with topics 1 and 2.
    addCatalogues();
    // One known client, which must survive every delete below.
    addClient(1, "Muster");
    // Every head-count row here has counts 1, 1, 1, 1. Event contact 1 has topic 2, while event
    // contact 2, the workshop and the study checker have topic 1.
    exec(m_db,
         {"insert into VeranstaltungTermin (Id, Name, Datum, Einheit, BetreuerId) values (1, 'V', '2026-05-10', 2, 1)",
          "insert into VeranstaltungKontakt (Id, VeranstaltungTerminId, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
          "AnzahlDivers, AnzahlKeineAngabe, Status, BeratungsartId, ThemaId) values (1, 1, 20, 1, 1, 1, 1, 'W', 1, 2)",
          "insert into VeranstaltungKontakt (Id, VeranstaltungTerminId, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
          "AnzahlDivers, AnzahlKeineAngabe, Status, BeratungsartId, ThemaId) values (2, 1, 20, 1, 1, 1, 1, 'W', 1, 1)",
          "insert into WorkshopTermin (Id, Name, Datum, BetreuerId, ThemaId) values (1, 'W', '2026-05-10', 1, 1)",
          "insert into WorkshopKontakt (Id, WorkshopTerminId, Einheit, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
          "AnzahlDivers, AnzahlKeineAngabe, Status, BeratungsartId) values (1, 1, 2, 22, 1, 1, 1, 1, 'W', 1)",
          "insert into StudienChecker (Id, Datum, Schule, Einheit, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
          "AnzahlDivers, AnzahlKeineAngabe, BeratungsartId, BetreuerId, ThemaId) "
          "values (1, '2026-05-10', 'S', 1, 17, 1, 1, 1, 1, 1, 1, 1)",
          "insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum) "
          "values (1, 1, 1, 1, 1, 1, '2026-03-01')"});
    // 16 = 4 generated clients each for two event contacts, one workshop contact and one study
    // checker.
    QCOMPARE(value(m_db, "select count(*) from Klient where Typ = '2'"), QString("16"));

    // The topic takes its sessions, group kinds, event contacts, workshops (with contacts) and visits along.
    exec(m_db, {"delete from Thema where Id = 1"});
    // The session of topic 1 is gone.
    QCOMPARE(value(m_db, "select count(*) from Einzelkontakt"), QString("0"));
    QCOMPARE(value(m_db, "select count(*) from GruppeArt where Id = 1"), QString("1"));  // its topic is 2
    // Only the event contact with topic 2 is left.
    QCOMPARE(column(m_db, "select Id from VeranstaltungKontaktRaw"), QStringList{"1"});
    // The workshop of topic 1 is gone.
    QCOMPARE(value(m_db, "select count(*) from WorkshopTermin where Id <> 0"), QString("0"));
    // Its contact went with it.
    QCOMPARE(value(m_db, "select count(*) from WorkshopKontaktRaw"), QString("0"));
    // The study checker of topic 1 is gone.
    QCOMPARE(value(m_db, "select count(*) from StudienCheckerRaw"), QString("0"));
    // 16 − 4 − 4 − 4 leaves the 4 clients of event contact 1.
    QCOMPARE(value(m_db, "select count(*) from Klient where Typ = '2'"), QString("4"));

    // The event takes its remaining contact and head counts along.
    exec(m_db, {"delete from VeranstaltungTermin where Id = 1"});
    // The event's remaining contact is gone.
    QCOMPARE(value(m_db, "select count(*) from VeranstaltungKontaktRaw"), QString("0"));
    // Its four generated clients are gone too.
    QCOMPARE(value(m_db, "select count(*) from Klient where Typ = '2'"), QString("0"));
    QCOMPARE(value(m_db, "select count(*) from Klient"), QString("1"));  // the known client stays

    // Topic 2 is the topic of GruppeArt 1.
    exec(m_db, {"delete from Thema where Id = 2"});
    // The group kind goes with its topic.
    QCOMPARE(value(m_db, "select count(*) from GruppeArt where Id <> 0"), QString("0"));
  }

  // Checks that at most one appointment kind is the default, as kept by the trigger on TerminArt.
  void defaultAppointmentKind()
  {
    // Starts with Id 5 as the only default.
    resetData();
    // Inserting a new default takes the flag from Id 5.
    exec(m_db, {"insert into TerminArt (Id, Name, PosInList, Standard) values (6, 'Video', 6, 'T')"});
    // Only the new row 6 is the default.
    QCOMPARE(column(m_db, "select Id from TerminArt where Standard = 'T'"), QStringList{"6"});
    // Setting Id 3 takes it from 6.
    exec(m_db, {"update TerminArt set Standard = 'T', Name = 'Telefonisch' where Id = 3"});
    // Only Id 3 is the default.
    QCOMPARE(column(m_db, "select Id from TerminArt where Standard = 'T'"), QStringList{"3"});
    exec(m_db, {"update TerminArt set Name = 'Telefon' where Id = 3"});  // writing the default keeps it
    // Id 3 is still the only default.
    QCOMPARE(column(m_db, "select Id from TerminArt where Standard = 'T'"), QStringList{"3"});
    // Clearing the flag picks no replacement, so no row is the default.
    exec(m_db, {"update TerminArt set Standard = 'F' where Id = 3"});
    // No row is the default.
    QCOMPARE(value(m_db, "select count(*) from TerminArt where Standard = 'T'"), QString("0"));
  }

  // Runs the preparation procedure over 1 January to 30 June 2026 and checks every row it writes
  // to Sitzung. Session 5 and study checker 5 fall outside the period, and session 3 has 0 units.
  // Sitzung 99 is a leftover that must not survive.
  void evaluationPreparation()
  {
    // Only the delivered rows.
    resetData();
    // Adds the catalogues the sessions refer to.
    addCatalogues();
    // Client 1 holds the single sessions.
    addClient(1, "Muster");
    // Client 2 attends the group session.
    addClient(2, "Zweite");
    // Dates on 1 January and 30 June test that both ends of the period are included; 31 December
    // and 1 July must be left out.
    exec(
        m_db,
        {
            // single sessions: in the period at both ends, one with 0 units, one a day after the end
            "insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum, Anmerkung) "
            "values (1, 1, 1, 1, 1, 2, '2026-01-01', 'erste')",
            "insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum) "
            "values (2, 1, 1, 1, 1, 1, '2026-06-30')",
            "insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum) "
            "values (3, 1, 1, 1, 1, 0, '2026-03-01')",
            "insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum) "
            "values (4, 1, 1, 1, 1, 1, '2026-07-01')",
            "insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum) "
            "values (5, 1, 1, 1, 1, 1, '2025-12-31')",
            // a group session with 0 units counts; topic and kind come from the group kind
            "insert into GruppeTermin (Id, Name, GruppeArtId, Einheit, BetreuerId, Datum) values (1, 'G', 1, 0, 1, "
            "'2026-03-02')",
            "insert into GruppeKontakt (Id, GruppeTerminId, KlientId, Anmerkung) values (1, 1, 2, 'da')",
            // same key as single session 1, another kind
            "insert into GruppeKontakt (Id, GruppeTerminId, KlientId) values (2, 1, 1)",
            // event with counts 3, 0, 0, 0 on the last day
            "insert into VeranstaltungTermin (Id, Name, Datum, Einheit, BetreuerId) values (1, 'V', '2026-06-30', 2, "
            "1)",
            "insert into VeranstaltungKontakt (Id, VeranstaltungTerminId, KlientAlter, AnzahlMaennlich, "
            "AnzahlWeiblich, "
            "AnzahlDivers, AnzahlKeineAngabe, Status, BeratungsartId, ThemaId, Anmerkung) "
            "values (7, 1, 20, 3, 0, 0, 0, 'W', 1, 2, 'Messe')",
            "insert into WorkshopTermin (Id, Name, Datum, BetreuerId, ThemaId) values (1, 'W', '2026-02-01', 1, 2)",
            "insert into WorkshopKontakt (Id, WorkshopTerminId, Einheit, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
            "AnzahlDivers, AnzahlKeineAngabe, Status, BeratungsartId) values (3, 1, 4, 22, 0, 5, 0, 1, 'W', 1)",
            "insert into StudienChecker (Id, Datum, Schule, Einheit, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
            "AnzahlDivers, AnzahlKeineAngabe, BeratungsartId, BetreuerId, ThemaId) "
            "values (4, '2026-04-01', 'S', 1, 17, 0, 0, 2, 0, 1, 1, 1)",
            "insert into StudienChecker (Id, Datum, Schule, Einheit, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
            "AnzahlDivers, AnzahlKeineAngabe, BeratungsartId, BetreuerId, ThemaId) "
            "values (5, '2026-07-01', 'S', 1, 17, 9, 9, 9, 9, 1, 1, 1)",
            "insert into Sitzung (Id, Art) values (99, 'E')",  // left over from an earlier run
        });

    // Both bounds are passed as literals inside the procedure call.
    auto run = [&] { exec(m_db, {"execute procedure spSetupSitzung('2026-01-01', '2026-06-30')"}); };
    // First run.
    run();
    // The run number of the first run, compared after the second run.
    const QString firstRun = value(m_db, "select max(Auswertungslauf) from Sitzung");
    // Rows ordered by kind letter, then Id, matching the expected list.
    const auto sessions =
        rows(m_db, "select Art, Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, TerminId, Datum, Anmerkung "
                   "from Sitzung order by Art, Id");
    // Head-count rows get Id = contact Id × 10 + gender index (m 0, w 1, d 2, k 3), and only
    // non-zero counts give rows. Workshop counts 0, 5, 0, 1 give 31 and 33, event counts 3, 0, 0,
    // 0 give 70, and checker counts 0, 0, 2, 0 give 42. KlientId is the matching generated client.
    // Group rows take topic 2 from GruppeArt 1, and TerminId is the appointment Id.
    QCOMPARE(sessions,
             (QList<QStringList>{
                 {"C", "42", value(m_db, "select KlientDiversId from StudienCheckerRaw where Id = 4"), "1", "1", "1",
                  "1", "<null>", "01.04.2026", "<null>"},
                 {"E", "1", "1", "1", "1", "1", "2", "<null>", "01.01.2026", "erste"},
                 {"E", "2", "1", "1", "1", "1", "1", "<null>", "30.06.2026", "<null>"},
                 {"G", "1", "2", "1", "2", "1", "0", "1", "02.03.2026", "da"},
                 {"G", "2", "1", "1", "2", "1", "0", "1", "02.03.2026", "<null>"},
                 {"V", "70", value(m_db, "select KlientMaennlichId from VeranstaltungKontaktRaw where Id = 7"), "1",
                  "2", "1", "2", "1", "30.06.2026", "Messe"},
                 {"W", "31", value(m_db, "select KlientWeiblichId from WorkshopKontaktRaw where Id = 3"), "1", "2", "1",
                  "4", "1", "01.02.2026", "<null>"},
                 {"W", "33", value(m_db, "select KlientNotNamedId from WorkshopKontaktRaw where Id = 3"), "1", "2", "1",
                  "4", "1", "01.02.2026", "<null>"},
             }));
    // All rows of one run share one run number.
    QCOMPARE(value(m_db, "select count(distinct Auswertungslauf) from Sitzung"), QString("1"));

    run();  // a second run replaces the rows and takes the next run number
    // Same row count: the old rows were replaced, not added to.
    QCOMPARE(value(m_db, "select count(*) from Sitzung"), QString::number(sessions.size()));
    // The smallest number is the first run's + 1, so no row of the first run remains.
    QCOMPARE(value(m_db, "select min(Auswertungslauf) from Sitzung"), QString::number(firstRun.toInt() + 1));
  }
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_Schema.moc"
