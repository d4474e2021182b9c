#pragma once

namespace velmora {

// The rights the program tests. The numbers are the codes of the rows of table
// Recht; grants refer to those rows, so a value never changes.
enum class Right : int {
  KeinRecht = 0,  // needs no right
  Berechtigungen = 1001,
  Sichern = 1002,
  Wiederherstellen = 1003,
  Anwenderverwaltung = 1004,
  Optionen = 1005,
  Beratungsarten = 2001,
  Betreuer = 2002,
  Gruppenarten = 2003,
  Themen = 2004,
  Familienstaende = 2005,
  Klienten = 2006,
  Orte = 2007,
  Studienrichtungen = 2008,
  Studienrichtungsgruppen = 2009,
  Fakultaeten = 2010,
  Universitaeten = 2011,
  Zuordnung = 2012,
  Einzelsitzung = 3000,
  Gruppensitzung = 4000,
  Veranstaltung = 5000,
  Auswertungen = 6000,
  Loeschassistent = 7001,
  Workshops = 9000,
  Achtzehnplus = 10000,
};

// The code as the database stores it.
constexpr int Code(Right right)
{
  return static_cast<int>(right);
}

}  // namespace velmora
