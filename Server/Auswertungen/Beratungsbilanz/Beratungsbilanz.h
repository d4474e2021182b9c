#pragma once

#include "Server/Auswertungen/Common/BaseEvaluator.h"

#include <QHash>
#include <QList>
#include <QVector>

// {C439BD87-C31C-45E0-B3A1-72FD309EB097}
static const ZGuid CLSID_ZAL3Beratungsbilanz = {
    0xC439BD87, 0xC31C, 0x45E0, {0xB3, 0xA1, 0x72, 0xFD, 0x30, 0x9E, 0xB0, 0x97}};

// One row of the case-work statistics.
struct TStatistikZeile {
  int AnzahlPersonenEinzelGruppe = 0;
  int AnzahlPersonenVeranstaltung = 0;
  int Kontakte[7][3] = {};  // [report category 0..6][session-kind index 0..2]
};

// A topic or university in list order.
struct TDBInfo {
  int Id = 0;
  QString Name;
};

// Persons and person-units of the case work of counsellors of kind 1, in seven
// blocks (total, sex, age, point in studies, university, frequency, topic),
// each by report category and kind of session.
class TZALBeratungsbilanz : public TBaseEvaluator {
protected:
  void DoEvaluate(IZAL3Connection* connection, const QDate& from, const QDate& to) override;
  void TransferToReport(IZAL3Report* report) override;
  QString description() const override;
  ZGuid classId() const override { return CLSID_ZAL3Beratungsbilanz; }

private:
  static constexpr int kZeileInsgesamt = 0;
  static constexpr int kZeileErstesGeschlecht = 1;
  static constexpr int kZeileErstesAlter = 3;
  static constexpr int kZeileErsterZeitpunkt = 7;
  static constexpr int kZeileErsteFrequenz = 15;

  void readMap(IZAL3Connection* connection, const QString& sql, int limit, QList<TDBInfo>& map,
               QHash<int, int>& positions);
  void evaluateZeitpunkt(IZAL3Connection* connection);
  void evaluateBildungsinstitutionen(IZAL3Connection* connection);
  void evaluateInsgesamt(IZAL3Connection* connection);
  void evaluateThemen(IZAL3Connection* connection);

  int zeitpunktKlasse(int klientId, const QString& status, const QVariant& studiumbeginn) const;
  QVariant blockZeile(int zeile, const QString& name) const;

  QVector<TStatistikZeile> FStatistik;
  int FZeileErstesThema = 19;
  int FZeileErsteBildungseinheit = 19;
  QList<TDBInfo> FMapThemen;
  QList<TDBInfo> FMapBildungsinstitution;
  QHash<int, int> FPosThemen;
  QHash<int, int> FPosBildungsinstitution;
  QDate FBis;
};
