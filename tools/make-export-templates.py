#!/usr/bin/python3
"""Writes the two built-in export templates that Velmora carries and installs
into its template folders: the client record sheet and the group list.

    tools/make-export-templates.py [folder]   (default: UserInterface/Vorlagen)

The program fills the cells named below by address; labels, borders, widths,
print settings and everything else around them are the templates' own. Needs
python3-openpyxl.
"""
import os
import sys

import openpyxl.workbook.workbook
from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.utils import get_column_letter
from openpyxl.worksheet.page import PageMargins


def font(size=10, **kw):
    # Arial: LibreOffice shows it with its metric twin wherever Arial is missing.
    return Font(name="Arial", size=size, family=2, **kw)


# The standard font of the workbooks, also of the cells the program adds.
openpyxl.workbook.workbook.DEFAULT_FONT = font()

THIN = Side(style="thin", color="808080")
HAIR = Side(style="hair", color="808080")
BOX = Border(left=THIN, right=THIN, top=THIN, bottom=THIN)
LINE = Border(bottom=THIN)

TITLE = font(14, bold=True)
BOLD = font(bold=True)
LABEL = font(8, color="404040")
HEADING = font(9, bold=True)
VALUE = font(10)
GREY = PatternFill("solid", fgColor="E7E6E6")
WRAP = Alignment(wrap_text=True, vertical="top")
CENTRE = Alignment(horizontal="center", vertical="center", wrap_text=True)
DATE = "dd\\.mm\\.yyyy"


def widths(ws, columns):
    for letter, width in columns.items():
        ws.column_dimensions[letter].width = width


def label(ws, ref, text, font=LABEL, **kw):
    cell = ws[ref]
    cell.value = text
    cell.font = font
    for key, value in kw.items():
        setattr(cell, key, value)
    return cell


def field(ws, ref, to=None, height=None, wrap=False, number_format=None):
    """A value cell the program writes: a line below it, merged across to 'to'."""
    first = ws[ref]
    row = first.row
    last_col = ws[to].column if to else first.column
    for col in range(first.column, last_col + 1):
        c = ws.cell(row=row, column=col)
        c.border = LINE
        c.font = VALUE
        c.alignment = WRAP if wrap else Alignment(vertical="bottom")
        if number_format:
            c.number_format = number_format
    if to:
        ws.merge_cells(f"{ref}:{to}")
    if height:
        ws.row_dimensions[row].height = height


def page(ws, landscape, footer_left, footer_centre, title_rows=None):
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    ws.page_setup.orientation = "landscape" if landscape else "portrait"
    ws.page_setup.fitToWidth = 1
    ws.page_setup.fitToHeight = 0
    ws.sheet_properties.pageSetUpPr.fitToPage = True
    ws.page_margins = PageMargins(left=0.5, right=0.5, top=0.6, bottom=0.7)
    ws.oddFooter.left.text = footer_left
    ws.oddFooter.center.text = footer_centre
    ws.oddFooter.right.text = "Seite &P von &N"
    for part in (ws.oddFooter.left, ws.oddFooter.center, ws.oddFooter.right):
        part.size = 8
    if title_rows:
        ws.print_title_rows = title_rows


def kartei_persondaten(ws):
    widths(ws, {"A": 2, "B": 24, "C": 11, "D": 15, "E": 2, "F": 15, "G": 9, "H": 9, "I": 15, "J": 14, "K": 15})
    label(ws, "B1", "Bitte gut leserlich ausfüllen. Alle Angaben unterliegen der Verschwiegenheit; "
                    "der Teil ab Zeile 29 wird von der Beraterin bzw. dem Berater ausgefüllt.",
          font=font(9, italic=True))
    ws.merge_cells("B1:K1")
    ws["B1"].alignment = WRAP
    ws.row_dimensions[1].height = 26

    label(ws, "B2", 'Familienname oder "Codename"')
    label(ws, "F2", "Vorname")
    label(ws, "I2", "Erstgesprächs-Datum")
    label(ws, "J2", "Haupt-Betreuer")
    label(ws, "K2", "Akt Nr.")
    field(ws, "B3", "D3")
    field(ws, "F3", "H3")
    field(ws, "I3", number_format=DATE)
    field(ws, "J3")
    field(ws, "K3")
    ws["K3"].font = font(10, bold=True)
    ws.row_dimensions[3].height = 20

    label(ws, "B4", "Familienstand")
    label(ws, "C4", "Geschlecht")
    label(ws, "F4", "Geburtsdatum")
    label(ws, "I4", "Alter")
    label(ws, "J4", "Staatsbürgerschaft")
    for ref, text in (("C5", "männl."), ("D5", "weibl."), ("F5", "Tag"), ("G5", "Monat"), ("H5", "Jahr"),
                      ("I5", "Jahre"), ("J5", "Öst./"), ("K5", " Andere:")):
        label(ws, ref, text)
    for ref in ("B6", "C6", "D6", "F6", "G6", "H6", "I6", "J6", "K6"):
        field(ws, ref)
    for ref in ("F6", "G6", "H6", "I6"):
        ws[ref].alignment = Alignment(horizontal="left", vertical="bottom")
    ws.row_dimensions[6].height = 20

    label(ws, "B8", "Wohnadresse:", font=HEADING)
    label(ws, "B9", "Straße")
    label(ws, "C9", "PLZ")
    label(ws, "D9", "Ort")
    label(ws, "F8", "Studium:", font=HEADING)
    label(ws, "G8", "St-Jahr:")
    field(ws, "H8")
    ws["H8"].alignment = Alignment(horizontal="left")
    label(ws, "I8", "Stud-Werber:")
    label(ws, "J8", "ja", font=VALUE)
    label(ws, "F9", "St-richtung:")
    label(ws, "J9", "Uni:")
    label(ws, "K9", "Fakultät: seit:")
    field(ws, "B10")
    field(ws, "C10")
    field(ws, "D10")
    ws["C10"].number_format = "@"
    for row in (10, 11, 12):
        field(ws, f"F{row}", f"I{row}")
        field(ws, f"J{row}")
        field(ws, f"K{row}")
        ws.row_dimensions[row].height = 18

    label(ws, "B13", "Telefon:")
    label(ws, "F13", "Ziel:")
    for ref, text in (("G13", "Bakk."), ("H13", "Mag,DI"), ("I13", "Dr."), ("J13", "FHS"), ("K13", "Kurzst.")):
        label(ws, ref, text, font=VALUE)
    field(ws, "B14", "D14")
    label(ws, "F14", "Studienwechsel:")
    for ref, text in (("H14", "nein"), ("I14", "1x"), ("J14", "2x"), ("K14", "3x")):
        label(ws, ref, text, font=VALUE)
    label(ws, "F15", "vorhergehende Studienrichtung/en:")
    field(ws, "F16", "K16")
    label(ws, "B16", "E-Mail:")
    field(ws, "B17", "D17")

    label(ws, "B20", "Wie haben Sie von der Beratungsstelle erfahren?")
    field(ws, "B21", "K21")

    label(ws, "B23", "In ärztlicher oder psychotherapeutischer Behandlung bei:")
    field(ws, "F23", "K23")
    label(ws, "B24", "Befunde:")
    field(ws, "F24", "K24")
    label(ws, "B25", "Medikamente:")
    field(ws, "C25", "K25")

    label(ws, "B29", "Von der Beraterin / dem Berater auszufüllen", font=BOLD, fill=GREY)
    for col in range(3, 12):
        ws.cell(row=29, column=col).fill = GREY
    label(ws, "B31", "Haupt-Themen/ Problemlagen (Code):", font=HEADING)
    for row in (31, 32):
        field(ws, f"D{row}", f"F{row}")
        label(ws, f"G{row}", "Anzahl:", alignment=Alignment(horizontal="right"))
        field(ws, f"H{row}")
        ws[f"H{row}"].alignment = Alignment(horizontal="left")
    label(ws, "B33", "intern überwiesen an:")
    field(ws, "C33", "K33")
    label(ws, "B35", "extern überwiesen an:")
    field(ws, "C35", "K35")
    label(ws, "B37", "Anmerkungen:")
    field(ws, "B38", "K38", height=48, wrap=True)
    label(ws, "B42", "Bisher teilgenommen an folgenden internen Gruppen (Art, Zeit):")
    field(ws, "B43", "K43", height=30, wrap=True)
    label(ws, "B44", "bei Therapien: Aufklärung / Information gegeben über")
    field(ws, "B45", "K45", height=30, wrap=True)
    label(ws, "B46", "Sonstige Rahmenbedingungen besprochen:")
    field(ws, "B47", "K47", height=48, wrap=True)

    ws.print_area = "A1:K47"
    page(ws, False, "Klientenstammblatt", "Kartei-Persondaten")


def ber_ther_dokumentation(ws, rows=60):
    widths(ws, {"A": 2, "B": 6, "C": 11, "D": 7.5, "E": 7.5, "F": 7.5, "G": 7.5, "H": 7.5, "I": 7.5,
                "J": 9, "K": 9, "L": 15, "M": 15, "N": 15, "O": 9, "P": 10})
    label(ws, "D1", "Leistungsdaten (Faktor=Einheiten eintragen!)", font=BOLD)
    label(ws, "M1", "Akt Nr.:", font=BOLD, alignment=Alignment(horizontal="right"))
    ws["N1"].font = font(10, bold=True)
    ws["N1"].border = LINE
    ws.row_dimensions[1].height = 20

    heads = {
        "B2": "lfd.Nr.", "C2": "Datum", "D2": "Einzel- Intensiv Beratungsart", "J2": "Gruppe",
        "L2": "Bemerkungen", "O2": "Thema/Code", "P2": "Hdz. des Betr",
        "D3": "Ps.Ber.", "E3": "Ps. TherBeh", "F3": "Test Di  EU", "G3": "Ps. kurzBer",
        "H3": "Inf. Ber. -Test", "I3": "Inf. kurz Ber.  -Test", "J3": "Pers förd Train/ skills",
        "K3": "and.Grp:Th Be Di",
    }
    for row in (2, 3):
        for col in range(2, 17):
            c = ws.cell(row=row, column=col)
            c.border = BOX
            c.fill = GREY
            c.font = HEADING
            c.alignment = CENTRE
    for ref, text in heads.items():
        ws[ref].value = text
    for merged in ("B2:B3", "C2:C3", "D2:I2", "J2:K2", "L2:N3", "O2:O3", "P2:P3"):
        ws.merge_cells(merged)
    ws.row_dimensions[2].height = 18
    ws.row_dimensions[3].height = 36

    for row in range(4, 4 + rows):
        for col in range(2, 17):
            c = ws.cell(row=row, column=col)
            c.border = Border(left=THIN, right=THIN, top=HAIR, bottom=HAIR)
            c.font = VALUE
            c.alignment = Alignment(horizontal="center", vertical="center")
        ws.cell(row=row, column=3).number_format = DATE
        for col in (12, 13, 14):
            ws.cell(row=row, column=col).alignment = Alignment(horizontal="left", vertical="center")
        ws.merge_cells(start_row=row, start_column=12, end_row=row, end_column=14)

    ws.freeze_panes = "A4"
    page(ws, True, "Klientenstammblatt", "Ber-Ther-dokumentation", title_rows="2:3")


def klientenstammblatt(path):
    wb = Workbook()
    kartei_persondaten(wb.active)
    wb.active.title = "Kartei-Persondaten"
    ber_ther_dokumentation(wb.create_sheet("Ber-Ther-dokumentation"))
    wb.create_sheet("Tabelle3")
    wb.active = 0
    wb.save(path)


def gruppenliste(path, participants=30, dates=20):
    wb = Workbook()
    ws = wb.active
    ws.title = "Tabelle1"
    first_date = 14  # column N
    last_date = first_date + dates - 1  # column AG
    widths(ws, {"A": 2, "B": 4, "C": 1, "D": 18, "E": 16, "F": 9, "G": 16, "H": 24, "I": 10, "J": 3, "K": 8,
                "L": 9, "M": 16})
    for col in range(first_date, last_date + 1):
        ws.column_dimensions[get_column_letter(col)].width = 6.5

    label(ws, "B1", "Gruppen -Anmelde-liste  (Teilnehmer)", font=TITLE)
    label(ws, "L1", "Teilnahmeliste", font=TITLE)  # not above the date columns, which are fitted to their dates
    ws.row_dimensions[1].height = 22

    def pair(label_ref, value_ref, text, to=None):
        label(ws, label_ref, text, font=HEADING)
        field(ws, value_ref, to)

    pair("B5", "E5", "Gruppenart:", "F5")
    pair("H5", "I5", "Gruppe:", "K5")
    pair("B7", "E7", "Laufzeit von:")
    pair("F7", "G7", "bis:")
    pair("H7", "I7", "Wochentage:", "K7")
    pair("H8", "I8", "Uhrzeit:", "K8")
    pair("B9", "E9", "Gruppenleitung:", "F9")
    pair("H9", "I9", "Namenskürzel:", "K9")
    pair("L5", "M5", "Art:")
    pair("L8", "M8", "Leitung:")
    for ref in ("F7", "H5", "H7", "H8", "H9"):
        ws[ref].alignment = Alignment(horizontal="right")
    label(ws, "M9", "Einheiten:", font=HEADING, alignment=Alignment(horizontal="right"))
    label(ws, "M17", "Datum:", font=HEADING, alignment=Alignment(horizontal="right"))
    label(ws, "B15", "Bitte tragen Sie sich mit Ihren Kontaktdaten ein.", font=font(9, italic=True))

    for col in range(first_date, last_date + 1):
        units = ws.cell(row=9, column=col)
        units.border = BOX
        units.font = VALUE
        units.alignment = Alignment(horizontal="center")
        date = ws.cell(row=17, column=col)
        date.border = BOX
        date.font = font(10, bold=True)
        date.number_format = "dd\\.mm\\."
        date.alignment = Alignment(horizontal="center")

    heads = {"B18": "Nr.", "D18": "Familienname", "E18": "Vorname", "F18": "Geb.-Jahr", "G18": "Telefon",
             "H18": "Studienrichtung / Semester", "I18": "Akt Nr."}
    for col in list(range(2, 10)) + list(range(first_date, last_date + 1)):
        c = ws.cell(row=18, column=col)
        c.border = BOX
        c.fill = GREY
        c.font = HEADING
        c.alignment = CENTRE
    for ref, text in heads.items():
        ws[ref].value = text
    ws.cell(row=18, column=first_date).value = "Anwesenheit (Einheiten)"
    ws.merge_cells(start_row=18, start_column=first_date, end_row=18, end_column=last_date)
    ws.merge_cells("B18:C18")
    ws.row_dimensions[18].height = 24

    for i in range(participants):
        row = 19 + i
        ws.row_dimensions[row].height = 18
        for col in list(range(2, 10)) + list(range(first_date, last_date + 1)):
            c = ws.cell(row=row, column=col)
            c.border = Border(left=THIN, right=THIN, top=HAIR, bottom=HAIR)
            c.font = VALUE
            c.alignment = Alignment(horizontal="center" if col >= first_date or col == 2 else "left",
                                    vertical="center")
        ws.merge_cells(start_row=row, start_column=2, end_row=row, end_column=3)
        ws.cell(row=row, column=2).value = i + 1
        ws.cell(row=row, column=9).number_format = "@"

    ws.freeze_panes = "D19"
    page(ws, True, "Gruppenliste", "&A", title_rows="17:18")
    wb.create_sheet("Tabelle2")
    wb.create_sheet("Tabelle3")
    wb.active = 0
    wb.save(path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "UserInterface",
                                                                  "Vorlagen")
    os.makedirs(folder, exist_ok=True)
    klientenstammblatt(os.path.join(folder, "Klientenstammblatt.xlsx"))
    gruppenliste(os.path.join(folder, "Gruppenliste.xlsx"))


if __name__ == "__main__":
    main()
