// The program killed in the middle of a backup or a restore of the local
// database: the next start opens the old or the new database, never a broken
// one, says what happened and offers the way on.
#include "Framework/BackupRestore.h"
#include "Framework/DMMain.h"
#include "Framework/DlgMain.h"
#include "Framework/GlobalState.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "support/CrashChild.h"
#include "support/GuiHelpers.h"
#include "support/ProgramDatabase.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace {

void exec(const fb::ConnectionParams& params, const QString& sql)
{
  fb::Database db;
  db.attach(params);
  fb::Transaction tr(db);
  tr.start();
  fb::Query(tr, sql, fb::Query::ParamMode::Off).execute();
  tr.commit();
}

// The program's settings in folder point at the database.
void configure(const QString& folder, const fb::ConnectionParams& params)
{
  TGlobalState gs(folder);
  gs.SetDBServer(params.server);
  gs.SetDBPath(params.path);
  gs.SetDBUsername(params.user);
  gs.SetDBPassword(params.password);
}

// Starts the main window on the settings in folder; answers the question
// about the interrupted restore with the named button and returns its text
// and the marker the database it opened holds.
struct TStart {
  QString question;
  QString marker;
  bool connected = false;
};

TStart startProgram(const QString& folder, const QString& button)
{
  TStart result;
  test::whenModal<QMessageBox>([&](QMessageBox* box) {
    result.question = box->text();
    QAbstractButton* chosen = box->findChild<QPushButton*>(button);
    if (!chosen)
      chosen = box->buttons().value(0);
    chosen->click();
  });
  TDlgMain w(folder);
  result.connected = TGlobalState::Current()->DMMain()->IsConnected();
  if (result.connected)
    result.marker = test::sqlValue("select Name from Thema where Id = 500");
  w.CloseWithoutQuestions();
  return result;
}

QStringList filesIn(const QString& folder)
{
  QStringList files = QDir(folder).entryList(QDir::Files);
  files.sort();
  return files;
}

}  // namespace

class TestCrashSafety : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { TDlgMain::LoginOnFirstShow = false; }

  // Each step of a restore over the local database, and each answer to the
  // question at the next start. The backup holds "neu", the database "alt".
  void restoreKilledInEachStep_data()
  {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("told");
    QTest::newRow("restoring the probe") << "probe"
                                         << ""
                                         << "alt"
                                         << "Datenbank ist unverändert";
    QTest::newRow("probe complete, keep old") << "switch"
                                              << "btnKeepOld"
                                              << "alt"
                                              << "daneben";
    QTest::newRow("probe complete, use new") << "switch"
                                             << "btnUseNew"
                                             << "neu"
                                             << "daneben";
    QTest::newRow("old one linked aside, use new") << "aside"
                                                   << "btnUseNew"
                                                   << "neu"
                                                   << "daneben";
    QTest::newRow("old one linked aside, keep old") << "aside"
                                                    << "btnKeepOld"
                                                    << "alt"
                                                    << "daneben";
    QTest::newRow("new one in place, use new") << "reconnect"
                                               << "btnUseNew"
                                               << "neu"
                                               << "an ihrem Platz";
    QTest::newRow("new one in place, keep old") << "reconnect"
                                                << "btnKeepOld"
                                                << "alt"
                                                << "an ihrem Platz";
    QTest::newRow("reconnected, use new") << "done"
                                          << "btnUseNew"
                                          << "neu"
                                          << "an ihrem Platz";
    QTest::newRow("later decided") << "reconnect"
                                   << "btnLater"
                                   << "neu"
                                   << "an ihrem Platz";
  }

  void restoreKilledInEachStep()
  {
    QFETCH(QString, step);
    QFETCH(QString, button);
    QFETCH(QString, opened);
    QFETCH(QString, told);
    const test::TempDatabase db;
    QTemporaryDir settings;
    const QString backup = db.folder() + "/Sicherung.gbk";
    QFile::setPermissions(db.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);  // as the program makes it
    exec(db.params(), "insert into Thema (Id, Name, PosInList) values (500, 'neu', 1)");
    {
      TDMMain dm;
      dm.SetDBPath(db.path());
      dm.SetDBUsername("SYSDBA");
      dm.Connect();
      QStringList msgs;
      dm.MakeBackup(backup, msgs);
    }
    exec(db.params(), "update Thema set Name = 'alt' where Id = 500");
    configure(settings.path(), db.params());
    const QString journal = settings.filePath("wiederherstellung.ini");

    const QString output = test::killAtStep({"restore", step, backup, db.path(), journal}, step);
    QVERIFY2(output.isEmpty(), qPrintable(output));
    QVERIFY(QFile::exists(journal));

    const TStart start = startProgram(settings.path(), button);
    QVERIFY2(start.question.contains("wurde unterbrochen") && start.question.contains(told),
             qPrintable(start.question));
    QVERIFY(start.connected);
    QCOMPARE(start.marker, opened);
    QCOMPARE(test::validationErrors(db.path()), QString());
    if (button == "btnLater") {
      QVERIFY(QFile::exists(journal));  // asked again at the next start
      const TStart again = startProgram(settings.path(), "btnUseNew");
      QCOMPARE(again.marker, "neu");
    }
    QVERIFY(!QFile::exists(journal));
    QCOMPARE(filesIn(db.folder()), QStringList({"Sicherung.gbk", QFileInfo(db.path()).fileName()}));
    QCOMPARE(QFile::permissions(db.path()) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }

  // A backup killed while it writes leaves nothing under the chosen name, and
  // the next backup into that folder clears what it left.
  void backupKilledLeavesNoFileThatLooksLikeABackup()
  {
    const test::TempDatabase db;
    const QString chosen = db.folder() + "/Sicherung vom Montag.gbk";
    const QString output = test::killAtStep({"backup", "backup", chosen, db.path()}, "backup");
    QVERIFY2(output.isEmpty(), qPrintable(output));
    QVERIFY(!QFile::exists(chosen));
    QVERIFY(QFile::exists(chosen + velmora::kUnfinishedBackupSuffix));

    TDMMain dm;
    dm.SetDBPath(db.path());
    dm.SetDBUsername("SYSDBA");
    dm.Connect();
    QStringList msgs;
    dm.MakeBackup(db.folder() + "/Sicherung vom Dienstag.gbk", msgs);
    QCOMPARE(msgs.last(), QString("Fertig"));
    QCOMPARE(filesIn(db.folder()), QStringList({"Sicherung vom Dienstag.gbk", QFileInfo(db.path()).fileName()}));
    QCOMPARE(QFile::permissions(db.folder() + "/Sicherung vom Dienstag.gbk") & 0x7077,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
};

QTEST_MAIN(TestCrashSafety)
#include "tst_CrashSafety.moc"
