/*
 * Fills a client master-sheet template: the personal data go into the sheet Kartei-Persondaten and
 * the sessions into Ber-Ther-dokumentation. Ausfuellen checks every session's Beratungsart and
 * opens the template. It looks up both sheets before writing, so an unknown kind or a missing
 * sheet stops the export with nothing saved. It then fills both sheets and saves the workbook
 * under a name built from the client number. Helper methods pick the two most frequent topics, map
 * a Beratungsart to its column and count whole years between two dates.
 */
#include "UserInterface/KlientenStammblatt.h"

#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/GlobalState.h"
#include "UserInterface/DlgSelectExportVorlage.h"
#include "UserInterface/ExcelExport.h"
#include "UserInterface/ExportVorlagen.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

const QString kPersonSheet = QStringLiteral("Kartei-Persondaten");
const QString kSitzungenSheet = QStringLiteral("Ber-Ther-dokumentation");
constexpr int kFirstSitzungRow = 4;

// A date typed as shown on screen, also with one-digit day or month.
QDate parseShownDate(const QString& text)
{
  // The two-digit format is tried first; a text with a one-digit day or month fails it and is read
  // by the second. Surrounding spaces are ignored.
  for (const QString& format : {QStringLiteral("dd.MM.yyyy"), QStringLiteral("d.M.yyyy")}) {
    const QDate date = QDate::fromString(text.trimmed(), format);
    if (date.isValid())
      return date;
  }
  return {};
}

}  // namespace

QList<TStammblattThema> TKlientenStammblatt::HauptThemen() const
{
  QList<TStammblattThema> themen = HauptThema;
  // Sorts by Anzahl, highest first; the stable sort keeps list order among equal counts, so with
  // counts 3, 5, 5 the two topics with 5 come back in their list order. Fewer than two topics give
  // a shorter list.
  std::stable_sort(themen.begin(), themen.end(),
                   [](const TStammblattThema& a, const TStammblattThema& b) { return a.Anzahl > b.Anzahl; });
  return themen.mid(0, 2);
}

QString TKlientenStammblatt::CellId(int aRow, int aCol)
{
  return TExcelSheet::CellId(aRow, aCol);
}

int TKlientenStammblatt::MapBeratungsart2Spalte(int aBeratungsartId)
{
  // Returns a 1-based column from D (4) to K (11). Kinds 7 and 8 share column F, kind 6 gets -1
  // for no unit column, and any other id throws.
  switch (aBeratungsartId) {
    case 1: return 4;
    case 2: return 5;
    case 3: return 7;
    case 4: return 8;
    case 5: return 9;
    case 6: return -1;
    case 7:
    case 8: return 6;
    case 9: return 11;
    case 10: return 10;
    default: throw EUserInterfaceException(QStringLiteral("Klientenstammblatt: Unbekannte Beratungsart"));
  }
}

int TKlientenStammblatt::GanzeJahre(const QDate& von, const QDate& bis)
{
  if (!von.isValid() || !bis.isValid())
    return 0;
  // Divides the days by 365.25 and floors the result: 730 days give 1.998, so 1 year, while 731
  // days give 2. A span backwards in time gives a negative count.
  return int(std::floor(double(von.daysTo(bis)) / 365.25));
}

int TKlientenStammblatt::StudienjahrAm(const QDate& beginn, int n, const QDate& heute)
{
  if (!beginn.isValid() || n == 0)
    return 0;
  // The start is moved back n - 1 years before counting: with n = 2 and a start half a year before
  // heute, the span is one and a half years, giving 1 + 1 = 2.
  return GanzeJahre(beginn.addYears(-(n - 1)), heute) + 1;
}

void TKlientenStammblatt::ExportPersonInfo(TExcelSheet& aSheet) const
{
  TExcelSheet& s = aSheet;
  s.SetText(QStringLiteral("B3"), Familienname.trimmed().isEmpty() ? Pseudonym : Familienname);
  s.SetText(QStringLiteral("F3"), Vorname);
  // A text that reads as a date becomes a date cell; any other text, an empty one included, is
  // written as text.
  if (const QDate erstgespraech = parseShownDate(Erstgespraech); erstgespraech.isValid())
    s.SetDate(QStringLiteral("I3"), erstgespraech);
  else
    s.SetText(QStringLiteral("I3"), Erstgespraech);
  s.SetText(QStringLiteral("J3"), Hauptbetreuer);
  s.SetText(QStringLiteral("K3"), Nummer);
  s.SetText(QStringLiteral("B6"), Familienstand);
  s.SetText(QStringLiteral("C6"), Geschlecht);
  // D6 and K6 are always emptied, removing whatever the template holds there.
  s.Clear(QStringLiteral("D6"));
  // Without a birth date the three cells stay empty rather than showing a day of 1899.
  for (const QString& cell : {QStringLiteral("F6"), QStringLiteral("G6"), QStringLiteral("H6")})
    s.Clear(cell);
  if (Geburtsdatum.isValid()) {
    s.SetNumber(QStringLiteral("F6"), Geburtsdatum.day());
    s.SetNumber(QStringLiteral("G6"), Geburtsdatum.month());
    s.SetNumber(QStringLiteral("H6"), Geburtsdatum.year());
    // I6 is never cleared, so without a valid birth date or with a negative age the template's
    // content stays; the same holds for H8 when Studienjahr is not positive.
    if (Alter >= 0)
      s.SetNumber(QStringLiteral("I6"), Alter);
  }
  s.SetText(QStringLiteral("J6"), Staatsbuergerschaft);
  s.Clear(QStringLiteral("K6"));
  if (Studienjahr > 0)
    s.SetNumber(QStringLiteral("H8"), Studienjahr);
  s.SetText(QStringLiteral("J8"), Werber ? QStringLiteral("ja") : QStringLiteral("nein"));
  s.SetText(QStringLiteral("B10"), Strasse);
  s.SetText(QStringLiteral("C10"), PLZ);
  s.SetText(QStringLiteral("D10"), Ort);
  for (int i = 0; i < 3; ++i)
    s.SetText(CellId(10 + i, 6), Studienrichtung[size_t(i)]);

  static const QStringList ziele{QStringLiteral("Bakk."), QStringLiteral("Mag,DI"), QStringLiteral("Dr."),
                                 QStringLiteral("FHS"), QStringLiteral("Kurzst.")};
  // G13 to K13 are emptied first and then one of them is marked by Ziel: Ziel 2 writes "Dr." into
  // I13. An index outside 0 to 4 leaves all five empty.
  for (int col = 7; col <= 11; ++col)
    s.Clear(CellId(13, col));
  if (Ziel >= 0 && Ziel < ziele.size())
    s.SetText(CellId(13, 7 + Ziel), ziele[Ziel]);
  s.SetText(QStringLiteral("B14"), Telefon);
  static const QStringList wechsel{QStringLiteral("nein"), QStringLiteral("1x"), QStringLiteral("2x"),
                                   QStringLiteral("3x")};
  // Wechsel 0 writes "nein" into H14 and 3 writes "3x" into K14. Any value of 4 or more writes
  // "öfter" into K14, and a negative value leaves H14 to K14 empty.
  for (int col = 8; col <= 11; ++col)
    s.Clear(CellId(14, col));
  if (Wechsel >= 0 && Wechsel < wechsel.size())
    s.SetText(CellId(14, 8 + Wechsel), wechsel[Wechsel]);
  else if (Wechsel >= wechsel.size())
    s.SetText(QStringLiteral("K14"), QStringLiteral("öfter"));

  s.SetText(QStringLiteral("F16"), AlteStudienrichtungen);
  s.SetText(QStringLiteral("B17"), EMail);
  s.SetText(QStringLiteral("B21"), InformationsQuelle);
  s.SetText(QStringLiteral("F23"), BehandlungBei);
  s.SetText(QStringLiteral("F24"), Befunde);
  s.SetText(QStringLiteral("C25"), Medikamente);
  const QList<TStammblattThema> themen = HauptThemen();
  // Topics go to rows 31 and 32, with the name in D and the count in H; a row without a topic is
  // not cleared.
  for (int i = 0; i < themen.size(); ++i) {
    s.SetText(CellId(31 + i, 4), themen[i].Name);
    s.SetNumber(CellId(31 + i, 8), themen[i].Anzahl);
  }
  s.SetText(QStringLiteral("C33"), InternUeberwiesenAn);
  s.SetText(QStringLiteral("C35"), ExternUeberwiesenAn);
  s.SetText(QStringLiteral("B38"), Anmerkungen);
  s.SetText(QStringLiteral("B43"), InterneGruppen);
  s.SetText(QStringLiteral("B45"), Aufklaerung);
  s.SetText(QStringLiteral("B47"), Rahmenbedingungen);
}

void TKlientenStammblatt::ExportSitzungsInfo(TExcelSheet& aSheet) const
{
  aSheet.SetText(QStringLiteral("N1"), Nummer);
  QList<TStammblattSitzung> sitzungen = Sitzungsliste;
  // Works on a sorted copy, oldest session first; sessions of the same day keep their list order,
  // and the numbering follows this order.
  std::stable_sort(sitzungen.begin(), sitzungen.end(),
                   [](const TStammblattSitzung& a, const TStammblattSitzung& b) { return a.Datum < b.Datum; });
  for (int i = 0; i < sitzungen.size(); ++i) {
    const TStammblattSitzung& sitzung = sitzungen[i];
    const int row = kFirstSitzungRow + i;
    // When called from Ausfuellen, every kind has already been checked, so this call cannot throw
    // halfway through the sheet.
    const int column = MapBeratungsart2Spalte(sitzung.BeratungsartId);
    aSheet.SetNumber(CellId(row, 2), i + 1);
    aSheet.SetDate(CellId(row, 3), sitzung.Datum);
    // All unit columns D to K are emptied first, so only the session's own column holds a value;
    // for kind 6 they all stay empty.
    for (int col = 4; col <= 11; ++col)
      aSheet.Clear(CellId(row, col));
    if (column > 0)
      aSheet.SetNumber(CellId(row, column), sitzung.Einheit);
    // Sessions of Art 'G' show their Gruppe in column L and all others their Anmerkung; column O
    // gets the ThemaCode.
    aSheet.SetText(CellId(row, 12), sitzung.Art == 'G' ? sitzung.Gruppe : sitzung.Anmerkung);
    aSheet.SetNumber(CellId(row, 15), sitzung.ThemaCode);
  }
}

QString TKlientenStammblatt::Ausfuellen(const QString& vorlage, const QString& folder) const
{
  // Every kind is checked before anything is written: an unknown one stops
  // the export without a half-filled workbook.
  for (const TStammblattSitzung& sitzung : Sitzungsliste)
    MapBeratungsart2Spalte(sitzung.BeratungsartId);
  TExcelExport excel;
  excel.OpenTarget(vorlage);
  TExcelSheet& person = excel.WorksheetByName(kPersonSheet);
  TExcelSheet& sitzungen = excel.WorksheetByName(kSitzungenSheet);
  ExportPersonInfo(person);
  ExportSitzungsInfo(sitzungen);
  const QString nummer = Nummer.trimmed();
  return excel.SaveTarget(folder, nummer.isEmpty() ? QStringLiteral("Klientenstammblatt")
                                                   : QStringLiteral("Klientenstammblatt %1").arg(nummer));
}

bool TKlientenStammblatt::Exportieren(QWidget* owner) const
{
  TGlobalState* state = TGlobalState::Current();
  if (!state)
    throw EUserInterfaceException(QStringLiteral("Kein Globalstate für den Export"));
  const QString vorlage =
      TDlgSelectExportVorlage::Choose(owner, state->TemplateFolder() + velmora::kVorlagenKlientenstammdaten);
  if (vorlage.isEmpty())
    return false;
  TExcelExport::ShowTarget(Ausfuellen(vorlage, TExcelExport::ExportFolder()));
  return true;
}
