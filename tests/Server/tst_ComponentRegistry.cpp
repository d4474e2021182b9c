// Registering the modules of the module folder, finding classes by category,
// creating them by class identifier, and refusing modules that are not ours.
#include "Framework/App/DlgMain.h"
#include "Framework/Screens/GlobalState.h"
#include "Server/Host/ComponentRegistry.h"
#include "Server/Interfaces/ZAL3Report_TLB.h"
#include "Server/Runtime/ZAL3Qt.h"
#include "UserInterface/DlgModulRegistrierung.h"
#include "support/GuiHelpers.h"

#include <QMessageBox>
#include <QtTest>

#include <unistd.h>

namespace {
// The identifier the test report module registers, needed to look the class up and to point it at
// another file with ZRegisterClass.
const ZGuid CLSID_TestReport = {0x6F1C2D3E, 0x4A5B, 0x4C6D, {0x8E, 0x7F, 0x10, 0x29, 0x38, 0x47, 0x56, 0xAB}};
// Only the owner may write; group and others may read and execute, so a module installed this way
// passes the registry's write checks.
const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                       QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
}  // namespace

class TestComponentRegistry : public QObject {
  Q_OBJECT
private slots:
  void init();
  void registerCreateAndUnregister();
  void refusesModulesThatAreNotOurs_data();
  void refusesModulesThatAreNotOurs();
  void registrationWindowListsEveryModule();
  void firstStartShowsRefusedModules();

private:
  QString install(const QString& built, const QString& name);
  QScopedPointer<QTemporaryDir> m_dir;
  QString m_modules;
};

// The earlier copy is removed first because QFile::copy does not overwrite; any failure to copy or
// set permissions stops the whole run.
QString TestComponentRegistry::install(const QString& built, const QString& name)
{
  const QString target = m_modules + QLatin1Char('/') + name;
  QFile::remove(target);
  if (!QFile::copy(built, target) || !QFile::setPermissions(target, ownerOnly))
    qFatal("cannot install %s", qPrintable(target));
  return target;
}

// Runs before every test function, so each starts with a fresh temporary folder holding one report
// module and one library without an entry point.
void TestComponentRegistry::init()
{
  m_dir.reset(new QTemporaryDir);
  m_modules = m_dir->filePath("Server");
  QDir().mkpath(m_modules);
  // Canonical only after mkpath, since canonicalFilePath needs an existing path; this keeps the
  // expected paths equal to those the registry reports.
  m_modules = QFileInfo(m_modules).canonicalFilePath();
  install(TEST_REPORT_MODULE, "libTestReport.so");
  install(NO_ENTRY_MODULE, "libNoEntry.so");
}

void TestComponentRegistry::registerCreateAndUnregister()
{
  // The registry file lies beside the module folder and does not exist yet.
  TComponentRegistry registry(m_modules, m_dir->filePath("komponenten.reg"));
  QVERIFY(!registry.registryExists());
  QVERIFY(registry.classesOf(CATID_ZAL3Reports).isEmpty());

  // The module without an entry point gives no line.
  QCOMPARE(registry.registerModules(), QStringList{m_modules + "/libTestReport.so wurde eingetragen"});
  QVERIFY(registry.registryExists());
  QFile file(registry.registryFile());
  QVERIFY(file.open(QIODevice::ReadOnly));
  // The ProgID joins the module's base name with the name the module registers.
  QVERIFY(file.readAll().contains("ProgID=libTestReport.ZAL3TestReport\n"));

  // A fresh reader of the same file sees the class under its category only.
  TComponentRegistry again(m_modules, registry.registryFile());
  const QList<ZGuid> reports = again.classesOf(CATID_ZAL3Reports);
  QCOMPARE(reports.size(), 1);
  QVERIFY(ZGuidEqual(&reports[0], &CLSID_TestReport));
  QVERIFY(again.classesOf(CATID_ZAL3Evaluators).isEmpty());
  QCOMPARE(again.descriptionOf(CLSID_TestReport), QString("Testbericht"));

  // release() takes the raw pointer so the test can count the references itself.
  IZAL3Report* report = again.create<IZAL3Report>(CLSID_TestReport, IID_IZAL3Report).release();
  zal3::OwnedStr description;
  zal3::check(report->Get_Description(description.out()));
  QCOMPARE(description.toQString(), QString("Testbericht"));
  void* other = nullptr;
  // A category identifier is no interface, so the object must refuse it.
  QCOMPARE(report->QueryInterface(CATID_ZAL3Evaluators, &other), ZE_NOINTERFACE);
  QCOMPARE(report->Release(), 0u);

  // Unregistering reports with a trailing period, registering without one.
  QCOMPARE(again.unregisterModules(), QStringList{m_modules + "/libTestReport.so wurde ausgetragen."});
  QVERIFY(again.classesOf(CATID_ZAL3Reports).isEmpty());
  try {
    // After unregistering, creation must throw rather than load the module.
    again.createInstance(CLSID_TestReport, IID_IZAL3Report);
    QFAIL("created an unregistered class");
  } catch (const zal3::Error& e) {
    QVERIFY2(e.text().contains("nicht registriert"), qPrintable(e.text()));
  }
}

void TestComponentRegistry::refusesModulesThatAreNotOurs_data()
{
  QTest::addColumn<QString>("setup");
  QTest::addColumn<QString>("reason");
  QTest::newRow("group-writable") << "group"
                                  << "anderen Benutzern";
  QTest::newRow("world-writable") << "world"
                                  << "anderen Benutzern";
  QTest::newRow("outside the folder") << "outside"
                                      << "nicht im Modulordner";
  QTest::newRow("link leading outside") << "link"
                                        << "nicht im Modulordner";
  QTest::newRow("missing") << "missing"
                           << "nicht vorhanden";
  QTest::newRow("another owner") << "owner"
                                 << "gehört einem anderen Benutzer";
  QTest::newRow("folder writable by others") << "folder"
                                             << "Der Ordner";
  QTest::newRow("folder of another owner") << "folder owner"
                                           << "Der Ordner";
  QTest::newRow("program folder writable by the group") << "program folder"
                                                        << "Der Ordner";
}

// Modules are registered before each setup tampers with them, so the refusal has to come from the
// checks made when loading.
void TestComponentRegistry::refusesModulesThatAreNotOurs()
{
  QFETCH(QString, setup);
  QFETCH(QString, reason);
  TComponentRegistry registry(m_modules, m_dir->filePath("komponenten.reg"));
  registry.registerModules();
  QString module = m_modules + "/libTestReport.so";
  if (setup == "group" || setup == "world")
    QFile::setPermissions(module, ownerOnly | (setup == "group" ? QFileDevice::WriteGroup : QFileDevice::WriteOther));
  // The outside copy is reached either directly or through a link placed inside the folder;
  // ZRegisterClass then points the class at that path.
  if (setup == "outside" || setup == "link") {
    const QString outside = m_dir->filePath("libOutside.so");
    QFile::copy(TEST_REPORT_MODULE, outside);
    QFile::setPermissions(outside, ownerOnly);
    if (setup == "link") {
      module = m_modules + "/libLinked.so";
      QVERIFY(QFile::link(outside, module));
    } else {
      module = outside;
    }
    zal3::check(ZRegisterClass(&CLSID_TestReport, zal3::InStr("ZAL3TestReport"), zal3::InStr("Testbericht"),
                               zal3::InStr("Apartment"), zal3::InStr(module)));
  }
  if (setup == "missing")
    QFile::remove(module);
  // Both owner rows hand the file or folder to another user id, which only root can do.
  if (setup == "owner" || setup == "folder owner") {
    if (::geteuid() != 0)
      QSKIP("changing the owner needs root");
    QCOMPARE(::chown(QFile::encodeName(setup == "owner" ? module : m_modules).constData(), 65534, 65534), 0);
  }
  const auto ownerAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  if (setup == "folder")
    QVERIFY(QFile::setPermissions(m_modules, ownerAll | QFileDevice::WriteOther | QFileDevice::ExeOther));
  // Here the folder above the module folder is made group-writable, and that too must refuse the
  // module.
  if (setup == "program folder")
    QVERIFY(QFile::setPermissions(m_dir->path(), ownerAll | QFileDevice::WriteGroup | QFileDevice::ExeGroup));

  // Each setup must give a refusal text, and createInstance must throw with the row's reason in
  // its message.
  QVERIFY(!registry.refusalFor(module).isEmpty());
  try {
    registry.createInstance(CLSID_TestReport, IID_IZAL3Report);
    QFAIL("a refused module was loaded");
  } catch (const zal3::Error& e) {
    QVERIFY2(e.text().contains(reason), qPrintable(e.text()));
  }
}

void TestComponentRegistry::registrationWindowListsEveryModule()
{
  // The guard below unregisters the state even when a check leaves the test early.
  TGlobalState state(m_dir->filePath("settings"));  // every window needs one
  TGlobalState::Register(&state);
  auto unregister = qScopeGuard([&] { TGlobalState::Unregister(&state); });
  TComponentRegistry registry(m_modules, m_dir->filePath("komponenten.reg"));
  // A module that others may change is named, not loaded.
  const QString foreign = install(TEST_REPORT_MODULE, "libFremd.so");
  QFile::setPermissions(foreign, ownerOnly | QFileDevice::WriteOther);

  // Building the dialog in register mode runs the registration; the refused module is named first,
  // and the module without an entry point gives no line.
  TDlgModulRegistrierung add(registry, TDlgModulRegistrierung::Mode::Register);
  QCOMPARE(add.windowTitle(), QString("Module registrieren"));
  const QStringList lines = add.Lines();
  QCOMPARE(lines.size(), 2);
  QVERIFY(lines[0].startsWith("Das Modul " + foreign));
  QCOMPARE(lines[1], m_modules + "/libTestReport.so wurde eingetragen");
  add.show();
  test::screenshot(&add, "module-registrieren");

  // The same registry is used, so unregistering removes the class entered above.
  TDlgModulRegistrierung remove(registry, TDlgModulRegistrierung::Mode::Unregister);
  QCOMPARE(remove.windowTitle(), QString("Module entfernen"));
  QCOMPARE(remove.Lines().last(), m_modules + "/libTestReport.so wurde ausgetragen.");
  QVERIFY(registry.classesOf(CATID_ZAL3Reports).isEmpty());

  // With the folder gone, the first line must say that no module was found; value(0) gives an
  // empty string if there is none.
  QDir(m_modules).removeRecursively();
  TDlgModulRegistrierung none(registry, TDlgModulRegistrierung::Mode::Register);
  QVERIFY(none.Lines().value(0).contains("kein Modul"));
}

void TestComponentRegistry::firstStartShowsRefusedModules()
{
  // A planted module in the program's module folder is named to the user at the first start.
  const QString foreign = install(TEST_REPORT_MODULE, "libFremd.so");
  QFile::setPermissions(foreign, ownerOnly | QFileDevice::WriteGroup);
  // These statics are set before the window is built; only ModuleFolder is restored by the guard.
  TDlgMain::LoginOnFirstShow = false;
  TDlgMain::ModuleFolder = m_modules;
  auto reset = qScopeGuard([] { TDlgMain::ModuleFolder.clear(); });
  QString shown;
  // The handler is installed first because the message appears while TDlgMain is being
  // constructed, before the checks below.
  test::whenModal<QMessageBox>([&](QMessageBox* box) {
    shown = box->text();
    box->accept();
  });
  TDlgMain w(m_dir->filePath("settings"));
  QVERIFY2(shown.contains("Das Modul " + foreign + " darf von anderen Benutzern"), qPrintable(shown));
  // Only the refused module is named, not the properly installed one.
  QVERIFY(!shown.contains("libTestReport"));
}

QTEST_MAIN(TestComponentRegistry)
#include "tst_ComponentRegistry.moc"
