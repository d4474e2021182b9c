// The step tables of the updates 6.1 to 6.3. Every step can run again after a
// failure: drops, creations and added columns are skipped when the database
// already has what they make; views, triggers and rows are written as "create
// or alter" and "update or insert".
#include "Hebewerk/UpdateSteps.h"

namespace hebewerk {

// Steps of update 6.1. Each third field is an optional check query: 1 (or a count of 1) means the
// step's result is already in place. For example, a trigger drop's query gives 1 once its name is
// missing from rdb$triggers, and a view drop's query gives 1 once its name is missing from
// rdb$relations. The triggers of each view come before the view's drop, and each recreated view
// comes before its triggers. The list ends by setting Versioninfo Id 1 to 1.
const QList<TUpdateStep>& Update61Steps()
{
  // Built once on first call and returned by reference for the rest of the program's run.
  static const QList<TUpdateStep> steps = {
      {QStringLiteral("WorkshopKontaktDelete-Trigger entfernen."),
       QStringLiteral(R"SQL(drop trigger TrigWorkshopKontaktDelete)SQL"),
       QStringLiteral("select case when exists(select 1 from rdb$triggers where rdb$trigger_name = "
                      "'TRIGWORKSHOPKONTAKTDELETE') then 0 else 1 end from rdb$database")},
      {QStringLiteral("WorkshopKontaktUpdate-Trigger entfernen."),
       QStringLiteral(R"SQL(drop trigger TrigWorkshopKontaktUpdate)SQL"),
       QStringLiteral("select case when exists(select 1 from rdb$triggers where rdb$trigger_name = "
                      "'TRIGWORKSHOPKONTAKTUPDATE') then 0 else 1 end from rdb$database")},
      {QStringLiteral("WorkshopKontaktInsert-Trigger entfernen."),
       QStringLiteral(R"SQL(drop trigger TrigWorkshopKontaktInsert)SQL"),
       QStringLiteral("select case when exists(select 1 from rdb$triggers where rdb$trigger_name = "
                      "'TRIGWORKSHOPKONTAKTINSERT') then 0 else 1 end from rdb$database")},
      {QStringLiteral("WorkshopTerminDelete-Trigger entfernen."),
       QStringLiteral(R"SQL(drop trigger TrigWorkshopTerminDelete)SQL"),
       QStringLiteral("select case when exists(select 1 from rdb$triggers where rdb$trigger_name = "
                      "'TRIGWORKSHOPTERMINDELETE') then 0 else 1 end from rdb$database")},
      {QStringLiteral("View WorkshopKontakt entfernen."), QStringLiteral(R"SQL(drop view WorkshopKontakt;)SQL"),
       QStringLiteral("select case when exists(select 1 from rdb$relations where rdb$relation_name = "
                      "'WORKSHOPKONTAKT') then 0 else 1 end from rdb$database")},
      {QStringLiteral("VeranstaltungKontaktDelete-Trigger entfernen."),
       QStringLiteral(R"SQL(drop trigger TrigVeranstaltungKontaktdelete)SQL"),
       QStringLiteral("select case when exists(select 1 from rdb$triggers where rdb$trigger_name = "
                      "'TRIGVERANSTALTUNGKONTAKTDELETE') then 0 else 1 end from rdb$database")},
      {QStringLiteral("VeranstaltungKontaktUpdate-Trigger entfernen."),
       QStringLiteral(R"SQL(drop trigger TrigVeranstaltungKontaktUpdate)SQL"),
       QStringLiteral("select case when exists(select 1 from rdb$triggers where rdb$trigger_name = "
                      "'TRIGVERANSTALTUNGKONTAKTUPDATE') then 0 else 1 end from rdb$database")},
      {QStringLiteral("VeranstaltungKontaktInsert-Trigger entfernen."),
       QStringLiteral(R"SQL(drop trigger TrigVeranstaltungKontaktInsert)SQL"),
       QStringLiteral("select case when exists(select 1 from rdb$triggers where rdb$trigger_name = "
                      "'TRIGVERANSTALTUNGKONTAKTINSERT') then 0 else 1 end from rdb$database")},
      {QStringLiteral("VeranstaltungTerminDelete-Trigger entfernen."),
       QStringLiteral(R"SQL(drop trigger TrigVeranstaltungTerminDelete)SQL"),
       QStringLiteral("select case when exists(select 1 from rdb$triggers where rdb$trigger_name = "
                      "'TRIGVERANSTALTUNGTERMINDELETE') then 0 else 1 end from rdb$database")},
      {QStringLiteral("ThemaDelete-Trigger entfernen."), QStringLiteral(R"SQL(drop trigger TrigThemaDelete)SQL"),
       QStringLiteral("select case when exists(select 1 from rdb$triggers where rdb$trigger_name = 'TRIGTHEMADELETE') "
                      "then 0 else 1 end from rdb$database")},
      {QStringLiteral("View VeranstaltungKontakt entfernen."),
       QStringLiteral(R"SQL(drop view VeranstaltungKontakt;)SQL"),
       QStringLiteral("select case when exists(select 1 from rdb$relations where rdb$relation_name = "
                      "'VERANSTALTUNGKONTAKT') then 0 else 1 end from rdb$database")},
      {QStringLiteral("Domain ändern Schritt 1."),
       QStringLiteral(R"SQL(alter domain TStudienstatus drop constraint;)SQL"),
       QStringLiteral("select count(*) from rdb$fields where rdb$field_name = 'TSTUDIENSTATUS' and "
                      "rdb$validation_source is null")},
      {QStringLiteral("Domain ändern Schritt 2."),
       QStringLiteral(R"SQL(alter domain TStudienstatus add check (Value in ('W','F','S','U'));)SQL"),
       QStringLiteral("select count(*) from rdb$fields where rdb$field_name = 'TSTUDIENSTATUS' and "
                      "rdb$validation_source is not null")},
      {QStringLiteral("View WorkshopKontakt neu anlegen."),
       QStringLiteral(R"SQL(CREATE OR ALTER VIEW WORKSHOPKONTAKT (ID, WORKSHOPTERMINID, EINHEIT, KLIENTALTER,
  ANZAHLMAENNLICH, ANZAHLWEIBLICH, STATUS,
  BERATUNGSARTID)
AS
SELECT R.ID, R.WORKSHOPTERMINID, R.EINHEIT, R.KLIENTALTER,
  KM.ANZAHL, KW.ANZAHL, KM.STATUS,
  R.BERATUNGSARTID
FROM WORKSHOPKONTAKTRAW R
JOIN KLIENT KM ON KM.ID = R.KLIENTMAENNLICHID
JOIN KLIENT KW ON KW.ID = R.KLIENTWEIBLICHID)SQL"),
       QString()},
      {QStringLiteral("Trigger WorkshopKontaktInsert neu anlegen."),
       QStringLiteral(R"SQL(CREATE OR ALTER TRIGGER TRIGWORKSHOPKONTAKTINSERT FOR WORKSHOPKONTAKT
ACTIVE BEFORE INSERT POSITION 0
AS
DECLARE VARIABLE D DATE;
DECLARE VARIABLE KM INTEGER;
DECLARE VARIABLE KW INTEGER;
BEGIN
  SELECT DATUM FROM WORKSHOPTERMIN WHERE ID = NEW.WORKSHOPTERMINID INTO :D;
  KM = GEN_ID(GEN_KLIENTID, 1);
  KW = GEN_ID(GEN_KLIENTID, 1);
  INSERT INTO KLIENT (ID, ANZAHL, SEX, GEBURTSDATUM, TYP, ANLAGEDATUM, STATUS, LETZTERKONTAKT)
  VALUES (:KM, NEW.ANZAHLMAENNLICH, 'm', '01.01.1950', '2', 'TODAY', NEW.STATUS, :D);
  INSERT INTO KLIENT (ID, ANZAHL, SEX, GEBURTSDATUM, TYP, ANLAGEDATUM, STATUS, LETZTERKONTAKT)
  VALUES (:KW, NEW.ANZAHLWEIBLICH, 'w', '01.01.1950', '2', 'TODAY', NEW.STATUS, :D);
  INSERT INTO WORKSHOPKONTAKTRAW (ID, WORKSHOPTERMINID, EINHEIT, KLIENTALTER, BERATUNGSARTID,
    KLIENTMAENNLICHID, KLIENTWEIBLICHID)
  VALUES (NEW.ID, NEW.WORKSHOPTERMINID, NEW.EINHEIT, NEW.KLIENTALTER, NEW.BERATUNGSARTID,
    :KM, :KW);
END)SQL"),
       QString()},
      {QStringLiteral("Trigger WorkshopKontaktUpdate neu anlegen."),
       QStringLiteral(R"SQL(CREATE OR ALTER TRIGGER TRIGWORKSHOPKONTAKTUPDATE FOR WORKSHOPKONTAKT
ACTIVE BEFORE UPDATE POSITION 0
AS
DECLARE VARIABLE D DATE;
DECLARE VARIABLE KM INTEGER;
DECLARE VARIABLE KW INTEGER;
BEGIN
  SELECT KLIENTMAENNLICHID, KLIENTWEIBLICHID
  FROM WORKSHOPKONTAKTRAW WHERE ID = NEW.ID
  INTO :KM, :KW;
  SELECT DATUM FROM WORKSHOPTERMIN WHERE ID = NEW.WORKSHOPTERMINID INTO :D;
  UPDATE KLIENT SET ANZAHL = NEW.ANZAHLMAENNLICH, LETZTERKONTAKT = :D, STATUS = NEW.STATUS WHERE ID = :KM;
  UPDATE KLIENT SET ANZAHL = NEW.ANZAHLWEIBLICH, LETZTERKONTAKT = :D, STATUS = NEW.STATUS WHERE ID = :KW;
  -- The workshop of a stored contact stays as it is.
  UPDATE WORKSHOPKONTAKTRAW SET
    EINHEIT = NEW.EINHEIT,
    KLIENTALTER = NEW.KLIENTALTER,
    BERATUNGSARTID = NEW.BERATUNGSARTID
  WHERE ID = OLD.ID;
END)SQL"),
       QString()},
      {QStringLiteral("Trigger WorkshopKontaktDelete neu anlegen"),
       QStringLiteral(R"SQL(CREATE OR ALTER TRIGGER TRIGWORKSHOPKONTAKTDELETE FOR WORKSHOPKONTAKT
ACTIVE BEFORE DELETE POSITION 0
AS
DECLARE VARIABLE KM INTEGER;
DECLARE VARIABLE KW INTEGER;
BEGIN
  SELECT KLIENTMAENNLICHID, KLIENTWEIBLICHID
  FROM WORKSHOPKONTAKTRAW WHERE ID = OLD.ID
  INTO :KM, :KW;
  DELETE FROM WORKSHOPKONTAKTRAW WHERE ID = OLD.ID;
  DELETE FROM KLIENT WHERE ID = :KM;
  DELETE FROM KLIENT WHERE ID = :KW;
END)SQL"),
       QString()},
      {QStringLiteral("Trigger WorkshopTerminDelete neu anlegen."),
       QStringLiteral(R"SQL(CREATE OR ALTER TRIGGER TRIGWORKSHOPTERMINDELETE FOR WORKSHOPTERMIN
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
  DELETE FROM WORKSHOPKONTAKT WHERE WORKSHOPTERMINID = OLD.ID;
END)SQL"),
       QString()},
      {QStringLiteral("View VeranstaltungKontakt neu anlegen."),
       QStringLiteral(R"SQL(CREATE OR ALTER VIEW VERANSTALTUNGKONTAKT (ID, VERANSTALTUNGTERMINID, KLIENTALTER,
  ANZAHLMAENNLICH, ANZAHLWEIBLICH, STATUS,
  BERATUNGSARTID, THEMAID, ANMERKUNG)
AS
SELECT R.ID, R.VERANSTALTUNGTERMINID, R.KLIENTALTER,
  KM.ANZAHL, KW.ANZAHL, KM.STATUS,
  R.BERATUNGSARTID, R.THEMAID, R.ANMERKUNG
FROM VERANSTALTUNGKONTAKTRAW R
JOIN KLIENT KM ON KM.ID = R.KLIENTMAENNLICHID
JOIN KLIENT KW ON KW.ID = R.KLIENTWEIBLICHID)SQL"),
       QString()},
      {QStringLiteral("Trigger VeranstaltungKontaktInsert neu anlegen."),
       QStringLiteral(R"SQL(CREATE OR ALTER TRIGGER TRIGVERANSTALTUNGKONTAKTINSERT FOR VERANSTALTUNGKONTAKT
ACTIVE BEFORE INSERT POSITION 0
AS
DECLARE VARIABLE D DATE;
DECLARE VARIABLE KM INTEGER;
DECLARE VARIABLE KW INTEGER;
BEGIN
  SELECT DATUM FROM VERANSTALTUNGTERMIN WHERE ID = NEW.VERANSTALTUNGTERMINID INTO :D;
  KM = GEN_ID(GEN_KLIENTID, 1);
  KW = GEN_ID(GEN_KLIENTID, 1);
  INSERT INTO KLIENT (ID, ANZAHL, SEX, GEBURTSDATUM, TYP, ANLAGEDATUM, STATUS, LETZTERKONTAKT)
  VALUES (:KM, NEW.ANZAHLMAENNLICH, 'm', '01.01.1950', '2', 'TODAY', NEW.STATUS, :D);
  INSERT INTO KLIENT (ID, ANZAHL, SEX, GEBURTSDATUM, TYP, ANLAGEDATUM, STATUS, LETZTERKONTAKT)
  VALUES (:KW, NEW.ANZAHLWEIBLICH, 'w', '01.01.1950', '2', 'TODAY', NEW.STATUS, :D);
  INSERT INTO VERANSTALTUNGKONTAKTRAW (ID, VERANSTALTUNGTERMINID, KLIENTMAENNLICHID,
    KLIENTWEIBLICHID, ANMERKUNG, KLIENTALTER,
    BERATUNGSARTID, THEMAID)
  VALUES (NEW.ID, NEW.VERANSTALTUNGTERMINID, :KM, :KW, NEW.ANMERKUNG,
    NEW.KLIENTALTER, NEW.BERATUNGSARTID, NEW.THEMAID);
END)SQL"),
       QString()},
      {QStringLiteral("Trigger VeranstaltungKontaktUpdate neu anlegen."),
       QStringLiteral(R"SQL(CREATE OR ALTER TRIGGER TRIGVERANSTALTUNGKONTAKTUPDATE FOR VERANSTALTUNGKONTAKT
ACTIVE BEFORE UPDATE POSITION 0
AS
DECLARE VARIABLE D DATE;
DECLARE VARIABLE KM INTEGER;
DECLARE VARIABLE KW INTEGER;
BEGIN
  SELECT KLIENTMAENNLICHID, KLIENTWEIBLICHID
  FROM VERANSTALTUNGKONTAKTRAW WHERE ID = NEW.ID
  INTO :KM, :KW;
  SELECT DATUM FROM VERANSTALTUNGTERMIN WHERE ID = NEW.VERANSTALTUNGTERMINID INTO :D;
  UPDATE KLIENT SET ANZAHL = NEW.ANZAHLMAENNLICH, LETZTERKONTAKT = :D, STATUS = NEW.STATUS WHERE ID = :KM;
  UPDATE KLIENT SET ANZAHL = NEW.ANZAHLWEIBLICH, LETZTERKONTAKT = :D, STATUS = NEW.STATUS WHERE ID = :KW;
  UPDATE VERANSTALTUNGKONTAKTRAW SET
    KLIENTALTER = NEW.KLIENTALTER,
    ANMERKUNG = NEW.ANMERKUNG,
    VERANSTALTUNGTERMINID = NEW.VERANSTALTUNGTERMINID,
    THEMAID = NEW.THEMAID,
    BERATUNGSARTID = NEW.BERATUNGSARTID
  WHERE ID = OLD.ID;
END)SQL"),
       QString()},
      {QStringLiteral("Trigger VeranstaltungKontaktDelete neu anlegen."),
       QStringLiteral(R"SQL(CREATE OR ALTER TRIGGER TRIGVERANSTALTUNGKONTAKTDELETE FOR VERANSTALTUNGKONTAKT
ACTIVE BEFORE DELETE POSITION 0
AS
DECLARE VARIABLE KM INTEGER;
DECLARE VARIABLE KW INTEGER;
BEGIN
  SELECT KLIENTMAENNLICHID, KLIENTWEIBLICHID
  FROM VERANSTALTUNGKONTAKTRAW WHERE ID = OLD.ID
  INTO :KM, :KW;
  DELETE FROM VERANSTALTUNGKONTAKTRAW WHERE ID = OLD.ID;
  DELETE FROM KLIENT WHERE ID = :KM;
  DELETE FROM KLIENT WHERE ID = :KW;
END)SQL"),
       QString()},
      {QStringLiteral("Trigger VeranstaltungTerminDelete neu anlegen."),
       QStringLiteral(R"SQL(CREATE OR ALTER TRIGGER TRIGVERANSTALTUNGTERMINDELETE FOR VERANSTALTUNGTERMIN
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
  DELETE FROM VERANSTALTUNGKONTAKT WHERE VERANSTALTUNGTERMINID = OLD.ID;
END)SQL"),
       QString()},
      {QStringLiteral("ThemaDelete-Trigger neu anlegen."),
       QStringLiteral(R"SQL(CREATE OR ALTER TRIGGER TRIGTHEMADELETE FOR THEMA
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
  DELETE FROM EINZELKONTAKT WHERE THEMAID = OLD.ID;
  DELETE FROM GRUPPEART WHERE THEMAID = OLD.ID;
  DELETE FROM VERANSTALTUNGKONTAKT WHERE THEMAID = OLD.ID;
  DELETE FROM WORKSHOPTERMIN WHERE THEMAID = OLD.ID;
  DELETE FROM STUDIENCHECKER WHERE THEMAID = OLD.ID;
END)SQL"),
       QString()},
      {QStringLiteral("Versionsinformation aktualisieren."),
       QStringLiteral(R"SQL(Update Versioninfo set Wert=1 where Id = 1;)SQL"), QString()},
  };
  return steps;
}

// Steps of update 6.2. The three Einzelklient triggers and the Einzelklient view are dropped,
// Passwort is added to BekannterKlient with default '', and the view and its triggers are rebuilt
// with PASSWORT. Inserts through the view write one KLIENT row with ANZAHL 1 and one
// BEKANNTERKLIENT row keyed by KLIENTID. The delete trigger removes rows in EINZELKONTAKT,
// GRUPPEKONTAKT, GEWAEHLTESSTUDIUM and GRUPPEKLIENT before BEKANNTERKLIENT and KLIENT. The list
// ends by setting Versioninfo Id 1 to 2.
const QList<TUpdateStep>& Update62Steps()
{
  // Built once on first call and returned by reference, like the other step lists.
  static const QList<TUpdateStep> steps = {
      {QStringLiteral("Entfernen Trigger TrigEinzelklientDelete"),
       QStringLiteral(R"SQL(drop trigger TrigEinzelklientDelete;)SQL"),
       QStringLiteral("select case when exists(select 1 from rdb$triggers where rdb$trigger_name = "
                      "'TRIGEINZELKLIENTDELETE') then 0 else 1 end from rdb$database")},
      {QStringLiteral("Entferne Trigger TrigEinzelklientInsert"),
       QStringLiteral(R"SQL(drop trigger TrigEinzelklientInsert;)SQL"),
       QStringLiteral("select case when exists(select 1 from rdb$triggers where rdb$trigger_name = "
                      "'TRIGEINZELKLIENTINSERT') then 0 else 1 end from rdb$database")},
      {QStringLiteral("Entferne Trigger TrigEinzelklientUpdate"),
       QStringLiteral(R"SQL(drop trigger TrigEinzelklientUpdate;)SQL"),
       QStringLiteral("select case when exists(select 1 from rdb$triggers where rdb$trigger_name = "
                      "'TRIGEINZELKLIENTUPDATE') then 0 else 1 end from rdb$database")},
      {QStringLiteral("Entferne View Einzelklient"), QStringLiteral(R"SQL(drop view Einzelklient;)SQL"),
       QStringLiteral("select case when exists(select 1 from rdb$relations where rdb$relation_name = 'EINZELKLIENT') "
                      "then 0 else 1 end from rdb$database")},
      {QStringLiteral("Feld Password hinzufügen."),
       QStringLiteral(R"SQL(alter table BekannterKlient add Passwort varchar(200) default '';)SQL"),
       QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = 'BEKANNTERKLIENT' and "
                      "rdb$field_name = 'PASSWORT'")},
      {QStringLiteral("Erzeuge View Einzelklient"),
       QStringLiteral(R"SQL(CREATE OR ALTER VIEW EINZELKLIENT (ID, SEX, GEBURTSDATUM, ANLAGEDATUM, STATUS,
  ISTAKTIV, STUDIUMBEGINN, DEFAULTBETREUERID, FAMILIENSTANDID, NUMMER,
  NACHNAME, VORNAME, STRASSE, ORTID, STAATSBUERGERSCHAFT, INBEHANDLUNGBEI,
  INTERNUEBERWIESENAN, EXTERNUEBERWIESENAN, INTERNEGRUPPENTEILNAHME,
  RAHMENBEDINGUNGEN, AUFKLAERUNG, BEFUNDE, MEDIKAMENTE, ANMERKUNG,
  TELEFONNUMMER, EMAIL, ZIEL, WECHSEL, ALTESTUDIEN, INFORMATIONSQUELLE,
  PSEUDONYM, PASSWORT)
AS
SELECT K.ID, K.SEX, K.GEBURTSDATUM, K.ANLAGEDATUM, K.STATUS,
  B.ISTAKTIV, B.STUDIUMBEGINN, B.DEFAULTBETREUERID, B.FAMILIENSTANDID, B.NUMMER,
  B.NACHNAME, B.VORNAME, B.STRASSE, B.ORTID, B.STAATSBUERGERSCHAFT, B.INBEHANDLUNGBEI,
  B.INTERNUEBERWIESENAN, B.EXTERNUEBERWIESENAN, B.INTERNEGRUPPENTEILNAHME,
  B.RAHMENBEDINGUNGEN, B.AUFKLAERUNG, B.BEFUNDE, B.MEDIKAMENTE, B.ANMERKUNG,
  B.TELEFONNUMMER, B.EMAIL, B.ZIEL, B.WECHSEL, B.ALTESTUDIEN, B.INFORMATIONSQUELLE,
  B.PSEUDONYM, B.PASSWORT
FROM KLIENT K
JOIN BEKANNTERKLIENT B ON B.KLIENTID = K.ID)SQL"),
       QString()},
      {QStringLiteral("Erzeuge Trigger TrigEinzelklientDelete"),
       QStringLiteral(R"SQL(CREATE OR ALTER TRIGGER TRIGEINZELKLIENTDELETE FOR EINZELKLIENT
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
  DELETE FROM EINZELKONTAKT WHERE KLIENTID = OLD.ID;
  DELETE FROM GRUPPEKONTAKT WHERE KLIENTID = OLD.ID;
  DELETE FROM GEWAEHLTESSTUDIUM WHERE KLIENTID = OLD.ID;
  DELETE FROM GRUPPEKLIENT WHERE KLIENTID = OLD.ID;
  DELETE FROM BEKANNTERKLIENT WHERE KLIENTID = OLD.ID;
  DELETE FROM KLIENT WHERE ID = OLD.ID;
END)SQL"),
       QString()},
      {QStringLiteral("Erzeuge Trigger TrigEinzelklientInsert"),
       QStringLiteral(R"SQL(CREATE OR ALTER TRIGGER TRIGEINZELKLIENTINSERT FOR EINZELKLIENT
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  INSERT INTO KLIENT (ID, ANZAHL, SEX, GEBURTSDATUM, TYP, ANLAGEDATUM, STATUS)
  VALUES (NEW.ID, 1, NEW.SEX, NEW.GEBURTSDATUM, '1', NEW.ANLAGEDATUM, NEW.STATUS);

  INSERT INTO BEKANNTERKLIENT (KLIENTID, ISTAKTIV, STUDIUMBEGINN, DEFAULTBETREUERID,
    FAMILIENSTANDID, NUMMER, NACHNAME, VORNAME, STRASSE, ORTID, STAATSBUERGERSCHAFT,
    INBEHANDLUNGBEI, INTERNUEBERWIESENAN, EXTERNUEBERWIESENAN, INTERNEGRUPPENTEILNAHME,
    RAHMENBEDINGUNGEN, AUFKLAERUNG, BEFUNDE, MEDIKAMENTE, ANMERKUNG, TELEFONNUMMER,
    EMAIL, ZIEL, WECHSEL, ALTESTUDIEN, INFORMATIONSQUELLE, PSEUDONYM, PASSWORT)
  VALUES (NEW.ID, NEW.ISTAKTIV, NEW.STUDIUMBEGINN, NEW.DEFAULTBETREUERID,
    NEW.FAMILIENSTANDID, NEW.NUMMER, NEW.NACHNAME, NEW.VORNAME, NEW.STRASSE, NEW.ORTID,
    NEW.STAATSBUERGERSCHAFT, NEW.INBEHANDLUNGBEI, NEW.INTERNUEBERWIESENAN,
    NEW.EXTERNUEBERWIESENAN, NEW.INTERNEGRUPPENTEILNAHME, NEW.RAHMENBEDINGUNGEN,
    NEW.AUFKLAERUNG, NEW.BEFUNDE, NEW.MEDIKAMENTE, NEW.ANMERKUNG, NEW.TELEFONNUMMER,
    NEW.EMAIL, NEW.ZIEL, NEW.WECHSEL, NEW.ALTESTUDIEN, NEW.INFORMATIONSQUELLE,
    NEW.PSEUDONYM, NEW.PASSWORT);
END)SQL"),
       QString()},
      {QStringLiteral("Erzeuge Trigger TrigEinzelklientUpdate"),
       QStringLiteral(R"SQL(CREATE OR ALTER TRIGGER TRIGEINZELKLIENTUPDATE FOR EINZELKLIENT
ACTIVE BEFORE UPDATE POSITION 0
AS
BEGIN
  UPDATE KLIENT SET
    SEX = NEW.SEX,
    GEBURTSDATUM = NEW.GEBURTSDATUM,
    ANLAGEDATUM = NEW.ANLAGEDATUM,
    STATUS = NEW.STATUS
  WHERE ID = OLD.ID;

  UPDATE BEKANNTERKLIENT SET
    ISTAKTIV = NEW.ISTAKTIV,
    STUDIUMBEGINN = NEW.STUDIUMBEGINN,
    DEFAULTBETREUERID = NEW.DEFAULTBETREUERID,
    FAMILIENSTANDID = NEW.FAMILIENSTANDID,
    NUMMER = NEW.NUMMER,
    NACHNAME = NEW.NACHNAME,
    VORNAME = NEW.VORNAME,
    STRASSE = NEW.STRASSE,
    ORTID = NEW.ORTID,
    STAATSBUERGERSCHAFT = NEW.STAATSBUERGERSCHAFT,
    INBEHANDLUNGBEI = NEW.INBEHANDLUNGBEI,
    INTERNUEBERWIESENAN = NEW.INTERNUEBERWIESENAN,
    EXTERNUEBERWIESENAN = NEW.EXTERNUEBERWIESENAN,
    INTERNEGRUPPENTEILNAHME = NEW.INTERNEGRUPPENTEILNAHME,
    RAHMENBEDINGUNGEN = NEW.RAHMENBEDINGUNGEN,
    AUFKLAERUNG = NEW.AUFKLAERUNG,
    BEFUNDE = NEW.BEFUNDE,
    MEDIKAMENTE = NEW.MEDIKAMENTE,
    ANMERKUNG = NEW.ANMERKUNG,
    TELEFONNUMMER = NEW.TELEFONNUMMER,
    EMAIL = NEW.EMAIL,
    ZIEL = NEW.ZIEL,
    WECHSEL = NEW.WECHSEL,
    ALTESTUDIEN = NEW.ALTESTUDIEN,
    INFORMATIONSQUELLE = NEW.INFORMATIONSQUELLE,
    PSEUDONYM = NEW.PSEUDONYM,
    PASSWORT = NEW.PASSWORT
  WHERE KLIENTID = OLD.ID;
END)SQL"),
       QString()},
      {QStringLiteral("Versionsinformation aktualisieren."),
       QStringLiteral(R"SQL(Update Versioninfo set Wert=2 where Id = 1;)SQL"), QString()},
  };
  return steps;
}

// Steps of update 6.3. TERMINART and its generator are created only when their check finds them
// missing. The six rows with Ids 0 to 5 use "update or insert ... matching (Id)", so repeating
// them leaves one row per Id. The generator is then set to 6, so the next GEN_ID with step 1
// returns 7. Row 0 is written before EINZELKONTAKT gains TerminArtId with default 0 and a
// reference to TerminArt. The last step sets Versioninfo Id 1 to 3.
const QList<TUpdateStep>& Update63Steps()
{
  // The TRIGTERMINARTDEFAULT trigger keeps at most one row with STANDARD 'T': writing 'T' to one
  // row sets every other row to 'F'. Row 5 is the only one inserted with 'T'. The step that fills
  // TerminartId sets every EINZELKONTAKT row to 5 and has no check query.
  static const QList<TUpdateStep> steps = {
      {QStringLiteral("Erzeuge Tabelle Termin-Art"), QStringLiteral(R"SQL(CREATE TABLE TERMINART (
  ID         INTEGER NOT NULL PRIMARY KEY,
  NAME       TNAME,
  POSINLIST  INTEGER NOT NULL,
  STANDARD   TBOOLEAN
))SQL"),
       QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'TERMINART'")},
      {QStringLiteral("Erzeuge Generator für Termin-Art"), QStringLiteral(R"SQL(create generator GEN_TerminArtID;)SQL"),
       QStringLiteral("select count(*) from rdb$generators where rdb$generator_name = 'GEN_TERMINARTID'")},
      {QStringLiteral("Erzeuge Default-Wert für Termin-Art"),
       QStringLiteral(
           R"SQL(update or insert into TerminArt (Id, Name, POSINLIST, Standard) values (0, 'Keine TerminArt', 0, 'F') matching (Id);)SQL"),
       QString()},
      {QStringLiteral("Erzeuge Wert für Präsenz-Termin"),
       QStringLiteral(
           R"SQL(update or insert into TerminArt (Id, Name, POSINLIST, Standard) values (1, 'Präsenz', 1, 'F') matching (Id);)SQL"),
       QString()},
      {QStringLiteral("Erzeuge Wert für Zoom-Termin"),
       QStringLiteral(
           R"SQL(update or insert into TerminArt (Id, Name, POSINLIST, Standard) values (2, 'Zoom', 2, 'F') matching (Id);)SQL"),
       QString()},
      {QStringLiteral("Erzeuge Wert für Telefon-Termin"),
       QStringLiteral(
           R"SQL(update or insert into TerminArt (Id, Name, POSINLIST, Standard) values (3, 'Telefon', 3, 'F') matching (Id);)SQL"),
       QString()},
      {QStringLiteral("Erzeuge Wert für Mail-Termin"),
       QStringLiteral(
           R"SQL(update or insert into TerminArt (Id, Name, POSINLIST, Standard) values (4, 'Mail', 4, 'F') matching (Id);)SQL"),
       QString()},
      {QStringLiteral("Erzeuge Wert für Keine Angabe-Termin"),
       QStringLiteral(
           R"SQL(update or insert into TerminArt (Id, Name, POSINLIST, Standard) values (5, 'Keine Angabe', 5, 'T') matching (Id);)SQL"),
       QString()},
      {QStringLiteral("Setze Generator für Termin-Art"), QStringLiteral(R"SQL(set generator GEN_TerminArtID to 6;)SQL"),
       QString()},
      {QStringLiteral("Erzeuge Trigger für Terminart.Standard"),
       QStringLiteral(R"SQL(CREATE OR ALTER TRIGGER TRIGTERMINARTDEFAULT FOR TERMINART
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
  IF (NEW.STANDARD = 'T') THEN
    UPDATE TERMINART SET STANDARD = 'F' WHERE ID <> NEW.ID;
END)SQL"),
       QString()},
      {QStringLiteral("Erweitere Einzelkontakt für Termin-Art"),
       QStringLiteral(
           R"SQL(alter table Einzelkontakt add TerminArtId integer default 0 not null references TerminArt(Id);)SQL"),
       QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = 'EINZELKONTAKT' and "
                      "rdb$field_name = 'TERMINARTID'")},
      {QStringLiteral("Standardwerte für Terminart eintragen."),
       QStringLiteral(R"SQL(update Einzelkontakt set TerminartId = 5;)SQL"), QString()},
      {QStringLiteral("Versionsinformation aktualisieren."),
       QStringLiteral(R"SQL(Update Versioninfo set Wert=3 where Id = 1;)SQL"), QString()},
  };
  return steps;
}

}  // namespace hebewerk
