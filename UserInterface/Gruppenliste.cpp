/*
 * Fills the sheet Tabelle1 of a group-list template and saves the result. ExportTabelle1 first
 * checks every attendance pair and then writes the header cells. It writes one row per participant
 * from row 19 and one column per date from N, with the date in row 17 and its unit in row 9, and
 * marks attendance last. Ausfuellen opens the template, fills the sheet and saves it under a name
 * built from the short designation; Exportieren adds the template choice and opens the saved file.
 */
#include "UserInterface/Gruppenliste.h"

#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/GlobalState.h"
#include "UserInterface/DlgSelectExportVorlage.h"
#include "UserInterface/ExcelExport.h"
#include "UserInterface/ExportVorlagen.h"

namespace {

constexpr int kFirstTeilnehmerRow = 19;
constexpr int kDateRow = 17;
constexpr int kUnitsRow = 9;
constexpr int kFirstDateColumn = 14;   // N
constexpr int kLastFittedColumn = 33;  // AG

// Drops every character below U+0020, such as tabs and line breaks, so the phone number is written
// as a single line.
QString withoutControlCharacters(const QString& text)
{
  QString out;
  for (const QChar ch : text)
    if (ch.unicode() >= 32)
      out += ch;
  return out;
}

}  // namespace

void TGruppenliste::ExportTabelle1(TExcelSheet& aSheet) const
{
  // All pairs are checked before the first write, so bad indices throw before anything is saved,
  // and the later lookup Termine[a.second] stays in range.
  for (const QPair<int, int>& a : Anwesenheit)
    if (a.first < 0 || a.first >= Teilnehmer.size() || a.second < 0 || a.second >= Termine.size())
      throw EUserInterfaceException(QStringLiteral("Gruppenliste: Anwesenheit ohne Teilnehmer oder Termin"));

  TExcelSheet& s = aSheet;
  s.SetText(QStringLiteral("E5"), GruppeArtName);
  s.SetText(QStringLiteral("M5"), GruppeArtName);
  s.SetText(QStringLiteral("I5"), Kurzbezeichnung);
  s.SetText(QStringLiteral("E7"), LaufzeitVon);
  s.SetText(QStringLiteral("G7"), LaufzeitBis);
  s.SetText(QStringLiteral("I7"), Wochentage);
  s.SetText(QStringLiteral("I8"), Uhrzeit);
  s.SetText(QStringLiteral("E9"), BetreuerName);
  s.SetText(QStringLiteral("M8"), BetreuerName);
  s.SetText(QStringLiteral("I9"), Namenskurzzeichen);

  for (int i = 0; i < Teilnehmer.size(); ++i) {
    const TGruppenlisteTeilnehmer& t = Teilnehmer[i];
    // Participant index 2 lands in row 21: last name in D21, first name in E21, phone in G21,
    // field of study in H21 and number in I21.
    const int row = kFirstTeilnehmerRow + i;
    s.SetText(TExcelSheet::CellId(row, 4), t.Nachname);
    s.SetText(TExcelSheet::CellId(row, 5), t.Vorname);
    s.SetText(TExcelSheet::CellId(row, 7), withoutControlCharacters(t.TelefonNummer));
    s.SetText(TExcelSheet::CellId(row, 9), t.Nummer);
    // Without a semester (prospective students) the field of study stands alone.
    s.SetText(TExcelSheet::CellId(row, 8),
              t.Semester > 0 ? QStringLiteral("%1 / %2").arg(t.Studienrichtung, QString::number(t.Semester))
                             : t.Studienrichtung);
  }
  for (int j = 0; j < Termine.size(); ++j) {
    // Date index 0 goes to N17 with its unit in N9; index 1 goes to O17 and O9.
    s.SetDate(TExcelSheet::CellId(kDateRow, kFirstDateColumn + j), Termine[j].Datum);
    s.SetNumber(TExcelSheet::CellId(kUnitsRow, kFirstDateColumn + j), Termine[j].Einheit);
  }
  // This runs before the attendance marks, so only the dates and units decide the widths; columns
  // past AG are not fitted.
  s.AutoFitColumns(kFirstDateColumn, kLastFittedColumn);
  // The pair (1, 0) writes the first date's unit into N20; a repeated pair writes the same value
  // again.
  for (const QPair<int, int>& a : Anwesenheit)
    s.SetNumber(TExcelSheet::CellId(kFirstTeilnehmerRow + a.first, kFirstDateColumn + a.second),
                Termine[a.second].Einheit);
}

QString TGruppenliste::Ausfuellen(const QString& vorlage, const QString& folder) const
{
  TExcelExport excel;
  excel.OpenTarget(vorlage);
  ExportTabelle1(excel.WorksheetByName(QStringLiteral("Tabelle1")));
  // An empty or blank short designation gives the base name "Gruppenliste"; SaveTarget adds the
  // extension and any " (2)" suffix.
  const QString name = Kurzbezeichnung.trimmed();
  return excel.SaveTarget(folder, name.isEmpty() ? QStringLiteral("Gruppenliste")
                                                 : QStringLiteral("Gruppenliste %1").arg(name));
}

bool TGruppenliste::Exportieren(QWidget* owner) const
{
  TGlobalState* state = TGlobalState::Current();
  if (!state)
    throw EUserInterfaceException(QStringLiteral("Kein Globalstate für den Export"));
  const QString vorlage =
      TDlgSelectExportVorlage::Choose(owner, state->TemplateFolder() + velmora::kVorlagenGruppenliste);
  // An empty choice means the user cancelled; nothing has been written.
  if (vorlage.isEmpty())
    return false;
  TExcelExport::ShowTarget(Ausfuellen(vorlage, TExcelExport::ExportFolder()));
  return true;
}
