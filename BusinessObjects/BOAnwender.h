#pragma once

#include <QString>

// A program user (table Anwender). Id -1: nobody is logged in.
class TBOAnwender {
public:
  int Id = -1;
  QString Name;
  int PosInList = 0;
  QString Passwort;
  int BetreuerId = -1;
  QString BetreuerName;
  bool IstEingeschraenkt = false;

  void Assign(const TBOAnwender& other) { *this = other; }
};
