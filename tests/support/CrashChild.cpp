// A program that dies where a test wants it to: it runs one unit of work of
// the program's own code and, at the named step, says "STEP <name>" and waits
// until the test kills it (SIGKILL, as a power cut or a frozen desktop would).
//
//   velmora_crash_child backup  <step> <backup file> <database> [<server> <user> <password>]
//   velmora_crash_child restore <step> <backup file> <database> <journal> [<server> <user> <password>]
//   velmora_crash_child klient  saved <database>     a new client with two studies and a new place, before the commit
//   velmora_crash_child matrix  saved <database> <group>   every cell of the group's attendance matrix, before the
//   commit velmora_crash_child wizard  <n> <database>       the deletion wizard deletes the clients before 2021, at the
//   n-th velmora_crash_child hebewerk <line> <settings folder>  the update utility, reporting the log line when it
//   comes
#include "BusinessObjects/BOAnwender.h"
#include "BusinessObjects/BOGruppe.h"
#include "BusinessObjects/BOKataloge.h"
#include "BusinessObjects/BOKlient.h"
#include "Hebewerk/DMHebewerk.h"
#include "Hebewerk/Updater.h"
#include "Persistence/BackupRestore.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "Persistence/Loeschassistent.h"

#include <QCoreApplication>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Never outlives the test: a child left waiting would hold its database.
[[noreturn]] void waitToBeKilled(const QString& step)
{
  std::cout << "STEP " << step.toStdString() << std::endl;
  ::sleep(600);
  std::_Exit(3);
}

// The database at args[first], on the server named by the three arguments from serverAt on, if given.
void configure(TDMMain& dm, const QStringList& args, int first, int serverAt)
{
  dm.SetDBPath(args.value(first));
  dm.SetDBUsername(QStringLiteral("SYSDBA"));
  if (args.size() > serverAt + 2) {
    dm.SetDBServername(args.value(serverAt));
    dm.SetDBUsername(args.value(serverAt + 1));
    dm.SetDBPassword(args.value(serverAt + 2));
  }
}

}  // namespace

int main(int argc, char* argv[])
{
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString mode = args.value(1), step = args.value(2), backup = args.value(3);
  TDMMain dm;
  dm.SetRestoreStepHook([step](const QString& reached) {
    if (reached == step)
      waitToBeKilled(reached);
  });
  QStringList msgs;
  try {
    if (mode == QLatin1String("backup")) {
      configure(dm, args, 4, 5);
      dm.Connect();
      velmora::Backup(dm, backup, msgs);
    } else if (mode == QLatin1String("restore")) {
      configure(dm, args, 4, 6);
      dm.SetRestoreJournalPath(args.value(5));
      dm.Connect();
      velmora::Restore(dm, backup, msgs);
    } else if (mode == QLatin1String("klient") || mode == QLatin1String("matrix") || mode == QLatin1String("wizard")) {
      dm.SetDBPath(args.value(3));
      dm.SetDBUsername(QStringLiteral("SYSDBA"));
      dm.Connect();
      TDatabaseLayerIBX layer;
      layer.SetDMMain(&dm);
      layer.SetKlientNurAlsNummer(false);
      RegisterDataModules(layer);
      if (mode == QLatin1String("klient")) {
        layer.Execute([&] {
          TBOOrt ort;
          ort.Name = QStringLiteral("Neustadt");
          ort.PLZ = QStringLiteral("9999");
          ort.PosInList = 99;
          layer.Save(ort);
          TBOKlientFull k(QDate(2025, 3, 12));
          k.Nachname = QStringLiteral("Absturz");
          k.Nummer = QStringLiteral("2025/99");
          k.OrtId = ort.Id();
          for (int richtung : {1, 2}) {
            auto st = std::make_unique<TBOGewaehltesStudium>();
            st->StudienrichtungId = richtung;
            st->IstHauptfach = richtung == 1;
            k.AddStudium(std::move(st));
          }
          layer.Save(k);
          waitToBeKilled(step);
        });
      } else if (mode == QLatin1String("matrix")) {
        TBOGruppeKontaktListe marks;
        {
          fb::Transaction t(dm.Database());
          t.start();
          fb::Query q(t, QStringLiteral("select T.Id, K.KlientId from GruppeTermin T join GruppeKlient K on "
                                        "K.GruppeInformationId = T.GruppeInformationId where T.GruppeInformationId "
                                        "= :Id order by 1, 2"));
          q.setInt(QStringLiteral("Id"), args.value(4).toInt());
          for (q.open(); !q.eof(); q.next())
            marks.AddKontakt(q.field(0).asInt(), q.field(1).asInt());
          t.commit();
        }
        layer.Execute([&] {
          layer.Save(marks);
          waitToBeKilled(step);
        });
      } else {
        TBOAnwender admin;
        admin.SetId(1);
        TBOList found;
        using namespace loeschassistent;
        Suchen(layer, TKategorie::Klienten, {QDate(2021, 1, 1), {}, {}, {}}, &admin, found);
        QList<TBOBase*> all;
        for (int i = 0; i < found.Count(); ++i)
          all << static_cast<TBOBase*>(found.Items(i));
        Ausfuehren(layer, TKategorie::Klienten, TAktion::Loeschen, all, [&](int done) {
          if (found.Count() - done == step.toInt())
            waitToBeKilled(step);
        });
      }
    } else if (mode == QLatin1String("hebewerk")) {
      hebewerk::TDMBase db;
      hebewerk::TUpdater(db, args.value(3), [&](const QString& line) {
        if (line == step)
          std::cout << "STEP " << step.toStdString() << std::endl;
      }).Run();
    } else {
      std::cerr << "unknown mode" << std::endl;
      return 2;
    }
  } catch (const std::exception& e) {
    std::cout << "ERROR " << e.what() << std::endl;
    return 1;
  }
  std::cout << "DONE" << std::endl;
  return 0;
}
