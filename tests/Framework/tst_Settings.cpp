/*
 * Qt Test cases for the settings layer: reversible credential encoding and the key it reads from
 * an ini file, the TIniFile rules (case-insensitive names, defaults, written layout, file
 * permissions, legacy bytes, outside changes), and TGlobalState's paths, defaults, backup names,
 * report period, user switching, single registration and window geometry. Each slot uses its own
 * file name in the shared m_dir or a QTemporaryDir of its own, so no slot's files feed another.
 * readFile gives the exact bytes on disk, so the written format itself is checked and not only
 * what TIniFile reads back.
 */
#include "Framework/Base/CredentialCoding.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/IniFile.h"
#include "Framework/Screens/GlobalState.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using namespace velmora;

class TestSettings : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;

  // Returns an empty string when the file cannot be opened, so a missing file fails the comparison
  // instead of stopping the test.
  QString readFile(const QString& name)
  {
    QFile f(m_dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

private slots:
  void credentialEncoding()
  {
    const credentials::Key key = credentials::Key::builtIn();
    QCOMPARE(credentials::Encode(QString(), key), QString());
    QCOMPARE(credentials::Decode(QString(), key), QString());

    const QString abc = credentials::Encode("abc", key);
    // Three characters give (8*3+5)/6 = 4 encoded characters, and the plain text must not show
    // through.
    QCOMPARE(abc.size(), 4);
    QVERIFY(!abc.contains("abc"));
    QCOMPARE(credentials::Decode(abc, key), QString("abc"));
    for (int n = 1; n <= 7; ++n)  // n characters give the next whole number above 8n/6
      QCOMPARE(credentials::Encode(QString(n, 'x'), key).size(), (8 * n + 5) / 6);

    // Every code point from 0 to 255, NUL included, must survive the round trip, not only
    // printable text.
    QString all;
    for (int c = 0; c < 256; ++c)
      all += QChar(c);
    QCOMPARE(credentials::Decode(credentials::Encode(all, key), key), all);
    // EncodeDecode is its own inverse: applying it twice gives the input back.
    QCOMPARE(credentials::EncodeDecode(credentials::EncodeDecode("Kennwort", key), key), QString("Kennwort"));

    // A character outside the alphabet ends the decoding with what was read so far.
    const QString encoded = credentials::Encode("abcdef", key);  // 8 characters, 3 per 4
    // The first four encoded characters decode to "abc"; the "!" stops decoding, so the rest is
    // dropped rather than raising an error.
    QCOMPARE(credentials::Decode(encoded.left(4) + "!" + encoded.mid(4), key), QString("abc"));
  }

  void credentialKeyFromSettings()
  {
    // key.ini does not exist yet, so fromSettings falls back to the built-in alphabet.
    TIniFile ini(m_dir.filePath("key.ini"));
    QCOMPARE(credentials::Key::fromSettings(ini.path()).alphabet, credentials::Key::builtIn().alphabet);
    QString alphabet = credentials::Key::builtIn().alphabet;
    // The reversed alphabet has the same characters in another order, which fromSettings accepts
    // together with the mask 17.
    std::reverse(alphabet.begin(), alphabet.end());
    ini.WriteInteger("Kodierung", "Maske", 17);
    ini.WriteString("Kodierung", "Alphabet", alphabet);
    const credentials::Key own = credentials::Key::fromSettings(ini.path());
    QCOMPARE(int(own.mask), 17);
    QCOMPARE(own.alphabet, alphabet);
    QVERIFY(credentials::Encode("geheim", own) != credentials::Encode("geheim", credentials::Key::builtIn()));
    ini.WriteString("Kodierung", "Alphabet", "zu kurz");  // invalid pair: the built-in one
    QCOMPARE(credentials::Key::fromSettings(ini.path()).alphabet, credentials::Key::builtIn().alphabet);
  }

  void iniRules()
  {
    TIniFile missing(m_dir.filePath("nicht-da.ini"));
    QCOMPARE(missing.ReadString("A", "B", "vorgabe"), QString("vorgabe"));
    QCOMPARE(missing.ReadInteger("A", "B", 7), 7);
    QCOMPARE(missing.ReadBool("A", "B", true), true);
    QVERIFY(!QFile::exists(missing.path()));  // reading never creates

    TIniFile ini(m_dir.filePath("regeln.ini"));
    ini.WriteString("Database", "User_Name", "x");
    ini.WriteString("DlgMain@Grid", "Column0", "120");
    ini.WriteBool("Backup", "AutobackStripSpaces", false);
    // Section and key names match regardless of case, also with "@" in the section name.
    QCOMPARE(ini.ReadString("DATABASE", "user_name"), QString("x"));
    QCOMPARE(ini.ReadInteger("dlgmain@grid", "COLUMN0", 0), 120);
    QCOMPARE(ini.ReadBool("backup", "autobackstripspaces", true), false);
    QCOMPARE(ini.ReadInteger("Database", "User_Name", 3), 3);  // not a number: the default
    QCOMPARE(ini.ReadString("Database", "Fehlt", "d"), QString("d"));

    ini.WriteString("database", "USER_NAME", "y");  // an existing key keeps its spelling
    ini.WriteBool("Backup", "AutobackStripSpaces", true);
    // Sections appear in order of first write, separated by a blank line, with LF line ends and
    // true written as 1.
    QCOMPARE(readFile("regeln.ini"),
             QString("[Database]\nUser_Name=y\n\n[DlgMain@Grid]\nColumn0=120\n\n[Backup]\nAutobackStripSpaces=1\n"));
    // The mask 0x7077 keeps the owner, group and other permission bits; only owner read and write
    // may be set, so nobody else can read the stored credentials.
    QCOMPARE(QFile::permissions(ini.path()) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    ini.WriteString("Database", "Server", "srv");
    // ReadSection lists keys in file order with their stored spelling, although asked with a
    // lower-case section name.
    QCOMPARE(ini.ReadSection("database"), (QStringList{"User_Name", "Server"}));
    ini.DeleteKey("DATABASE", "user_name");
    ini.EraseSection("dlgmain@grid");
    // DeleteKey and EraseSection also match case-insensitively; an erased section takes its blank
    // separator line with it.
    QCOMPARE(readFile("regeln.ini"), QString("[Database]\nServer=srv\n\n[Backup]\nAutobackStripSpaces=1\n"));
  }

  void automaticBackupNames()
  {
    QTemporaryDir folder;
    const QDate day(2024, 6, 5);
    // With stripping on, spaces become underscores; a one-digit month or day is padded with a
    // space, giving "_6" and "_5".
    QCOMPARE(TGlobalState::AutobackupNameFor(day, true, folder.path()), QString("AUTOBACKUP_2024._6._5_-_1.gbk"));
    QCOMPARE(TGlobalState::AutobackupNameFor(day, false, folder.path()), QString("AUTOBACKUP 2024. 6. 5 - 1.gbk"));
    QCOMPARE(TGlobalState::AutobackupNameFor(QDate(2024, 12, 24), true, folder.path()),
             QString("AUTOBACKUP_2024.12.24_-_1.gbk"));

    auto touch = [&](const QString& name) {
      QFile f(folder.filePath(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
    };
    // Only number 2 exists, so number 1, the lowest free one, is chosen.
    touch("AUTOBACKUP_2024._6._5_-_2.gbk");
    QCOMPARE(TGlobalState::AutobackupNameFor(day, true, folder.path()), QString("AUTOBACKUP_2024._6._5_-_1.gbk"));
    touch("AUTOBACKUP_2024._6._5_-_1.gbk");
    // Numbers 1 and 2 are taken, so the next free number, 3, is chosen.
    QCOMPARE(TGlobalState::AutobackupNameFor(day, true, folder.path()), QString("AUTOBACKUP_2024._6._5_-_3.gbk"));
  }

  void reportPeriod()
  {
    QDate b, e;
    // false with a reference day at the start of a year gives the whole previous calendar year;
    // true gives the whole year of the reference day.
    TGlobalState::GetReportPeriod(false, b, e, QDate(2026, 1, 1));
    QCOMPARE(b, QDate(2025, 1, 1));
    QCOMPARE(e, QDate(2025, 12, 31));
    TGlobalState::GetReportPeriod(true, b, e, QDate(2026, 12, 31));
    QCOMPARE(b, QDate(2026, 1, 1));
    QCOMPARE(e, QDate(2026, 12, 31));
  }

  void globalStateSettings()
  {
    QTemporaryDir folder;
    TGlobalState gs(folder.path());
    // All paths derive from the folder passed to the constructor; the no-user file is used until a
    // user is set.
    QCOMPARE(gs.AppDataFolder(), folder.path() + "/");
    QCOMPARE(gs.SystemPath(), folder.path() + "/global.ini");
    QCOMPARE(gs.UserPath(), folder.path() + "/nouser.ini");
    QCOMPARE(gs.TemplateFolder(), folder.path() + "/Vorlagen/");

    // Client display: missing means by number only; the stored character is scrambled.
    QVERIFY(gs.KlientNurAlsNummer());
    gs.SetKlientNurAlsNummer(false);
    QVERIFY(!gs.KlientNurAlsNummer());
    // The raw stored value is read past TGlobalState to show it is a single scrambled character,
    // not the letter itself.
    const QString stored = TIniFile(gs.SystemPath()).ReadString("Klienten", "NurNummer");
    QCOMPARE(stored.size(), 1);
    QCOMPARE(gs.EncodeDecode(stored), QString("F"));
    gs.SetKlientNurAlsNummer(true);
    QVERIFY(gs.KlientNurAlsNummer());

    // Credentials are stored encoded and read back decoded.
    gs.SetDBUsername("SYSDBA");
    gs.SetDBPassword("masterkey");
    const QString ini = QString::fromUtf8([&] {
      QFile f(gs.SystemPath());
      f.open(QIODevice::ReadOnly);
      return f.readAll();
    }());
    // Neither the user name nor the password appears anywhere in the raw file.
    QVERIFY(!ini.contains("SYSDBA") && !ini.contains("masterkey"));
    QCOMPARE(gs.DBUsername(), QString("SYSDBA"));
    QCOMPARE(gs.DBPassword(), QString("masterkey"));

    // Defaults of the per-user file.
    QCOMPARE(gs.FontSize(), 8);
    QCOMPARE(gs.LastUsedFilterIndexInEinzelKontaktSelector(), 2);
    QCOMPARE(gs.DefaultStudienstatus(), 1);
    QCOMPARE(gs.LoadDefaultBeratungsartForWorkshop(), -1);
    QVERIFY(gs.AutoBackUpStripSpaces());
    // Folder settings end in '/', so a file name can be appended directly.
    QVERIFY(gs.AutobackupFolder().endsWith('/'));
    QVERIFY(gs.LastUsedBackupFolder().endsWith('/'));

    // Font size: a change is stored and broadcast once; equal or too small values are ignored.
    int signalCount = 0;
    // The callback checks that it gets the registered cookie and the global state as payload, and
    // counts calls.
    gs.FontSizeHasChanged().RegisterCallback(this, 1, [&](int cookie, QObject* payload) {
      QCOMPARE(cookie, 1);
      QCOMPARE(payload, &gs);
      ++signalCount;
    });
    // 8 to 10 stores and signals; 10 again is equal and 1 is too small, so neither stores nor
    // signals, leaving the count at 1.
    gs.SetFontSize(10);
    gs.SetFontSize(10);
    gs.SetFontSize(1);
    QCOMPARE(signalCount, 1);
    QCOMPARE(TIniFile(gs.UserPath()).ReadInteger("Global", "FontSize", 0), 10);
    // Removed with the same owner and cookie used to register it.
    gs.FontSizeHasChanged().UnregisterCallback(this, 1);

    // A login switches to the user's own file; a failed login (no user) back to the no-user file.
    TBOAnwender anna;
    anna.SetId(3);
    anna.Name = "Anna";
    anna.BetreuerId = 2;
    // Setting a user switches the per-user file to one named after the login and records it as the
    // last user name.
    gs.SetCurrentUser(&anna);
    QCOMPARE(gs.UserPath(), folder.path() + "/Anna.ini");
    QCOMPARE(gs.AktuellerAnwender().Id(), 3);
    QCOMPARE(gs.LastUsername(), QString("Anna"));
    QCOMPARE(gs.FontSize(), 8);  // Anna's own default, not the no-user size
    // No user brings back the no-user file, which still holds the size 10 set above; the
    // placeholder user has Id -1 and is restricted, while the last user name stays.
    gs.SetCurrentUser(nullptr);
    QCOMPARE(gs.UserPath(), folder.path() + "/nouser.ini");
    QCOMPARE(gs.AktuellerAnwender().Id(), -1);
    QVERIFY(gs.AktuellerAnwender().IstEingeschraenkt);
    QCOMPARE(gs.FontSize(), 10);
    QCOMPARE(gs.LastUsername(), QString("Anna"));
  }

  // Letters, blanks, dots, dashes and umlauts stay; '/', ':' and '%' itself are percent-encoded,
  // and a leading dot becomes %2E so no file is hidden and no ".." path leaves the folder.
  void userFileNames_data()
  {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "Anna"
                           << "Anna.ini";
    QTest::newRow("blank, dot, dash") << "Anna Maria-Huber.jun"
                                      << "Anna Maria-Huber.jun.ini";
    QTest::newRow("umlaut") << "Müller"
                            << "Müller.ini";
    QTest::newRow("path") << "../etc/x"
                          << "%2E.%2Fetc%2Fx.ini";
    QTest::newRow("hidden") << ".profile"
                            << "%2Eprofile.ini";
    QTest::newRow("percent and colon") << "a%b:c"
                                       << "a%25b%3Ac.ini";
  }

  void userFileNames()
  {
    QFETCH(QString, login);
    QFETCH(QString, file);
    QCOMPARE(TGlobalState::UserFileName(login), file);
  }

  void longLoginNamesGetFilesOfTheirOwn()
  {
    // 30 three-byte characters that are percent-encoded: far beyond 255 bytes.
    const QString symbols = QString(30, QChar(0x2605));
    const QString letters = QString(83, QChar(0x4E2D));  // 249 bytes: fits as it is
    QTemporaryDir folder;
    QSet<QString> files;
    // Each star is three UTF-8 bytes and percent-encoded to nine characters, so 30 of them give
    // 270 bytes; the two star logins differ only in their last character and must still get
    // different files.
    for (const QString& login : {symbols, symbols.left(29) + QChar(0x2606), letters, letters + "x"}) {
      const QString file = TGlobalState::UserFileName(login);
      QVERIFY2(file.toUtf8().size() <= 255, qPrintable(file));
      QVERIFY(file.endsWith(".ini"));
      files << file;
      // Writing and reading through TIniFile proves the shortened name is a usable file.
      TIniFile ini(folder.filePath(file));
      ini.WriteString("Global", "Name", login);
      QCOMPARE(ini.ReadString("Global", "Name"), login);
    }
    // Four logins give four distinct files: shortening must not merge names.
    QCOMPARE(files.size(), 4);
    QVERIFY(files.contains(letters + ".ini"));  // a name that fits keeps its file
  }

  void legacySettingsFilesKeepTheirCharacters()
  {
    // Windows-1252: "Müller", the euro sign and a typographic dash.
    const QString path = m_dir.filePath("alt.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file has CRLF line ends and bytes that are not valid UTF-8.
    f.write("[Backup]\r\nAutobackFolder=C:\\M\xfcller \x80 \x96 Sicherung\r\n");
    f.close();
    TIniFile ini(path);
    const QString folder = QString::fromUtf8("C:\\Müller € – Sicherung");
    QCOMPARE(ini.ReadString("Backup", "AutobackFolder"), folder);
    ini.WriteString("Backup", "AutobackStripSpaces", "1");  // written back as UTF-8
    // Rewriting converts the whole file to UTF-8 with LF line ends, the old value included.
    QCOMPARE(readFile("alt.ini"), "[Backup]\nAutobackFolder=" + folder + "\nAutobackStripSpaces=1\n");
    // A new TIniFile reads the converted file and still matches names case-insensitively.
    QCOMPARE(TIniFile(path).ReadString("backup", "autobackfolder"), folder);
  }

  void anotherProgramsChangeShowsAtTheNextAccess()
  {
    const QString path = m_dir.filePath("geteilt.ini");
    TIniFile ini(path);
    ini.WriteString("Database", "Server", "alt");
    QCOMPARE(ini.ReadString("Database", "Server"), QString("alt"));
    auto writeByHand = [&](const QByteArray& text, bool inPlace) {
      if (inPlace) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
      } else {  // replaced, as an editor or the other program does
        QSaveFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        QVERIFY(f.commit());
      }
    };
    // The replacement has the same size as the old content, so the change must be noticed by
    // something other than the size.
    writeByHand("[Database]\nServer=neu\n", false);  // same size as before
    QCOMPARE(ini.ReadString("Database", "Server"), QString("neu"));
    // An in-place overwrite is checked only through a newly created TIniFile.
    writeByHand("[Database]\nServer=anderer\n", true);
    QCOMPARE(TIniFile(path).ReadString("Database", "Server"), QString("anderer"));
    QFile::remove(path);
    // Once the file is gone the existing object returns the default instead of the content it read
    // before.
    QCOMPARE(ini.ReadString("Database", "Server", "weg"), QString("weg"));
  }

  void oneGlobalState()
  {
    QTemporaryDir folder;
    TGlobalState a(folder.path()), b(folder.path());
    // Registering the same object twice is accepted; a second object throws until the first is
    // unregistered.
    TGlobalState::Register(&a);
    TGlobalState::Register(&a);  // the same one again is fine
    try {
      TGlobalState::Register(&b);
      QFAIL("second global state accepted");
    } catch (const EFrameworkException& e) {
      QCOMPARE(e.message(), QString("Globalstate bereits zugewiesen"));
    }
    TGlobalState::Unregister(&a);
    TGlobalState::Register(&b);
    // Unregistered so that no destroyed state stays registered after the slot ends.
    TGlobalState::Unregister(&b);
  }

  void windowPosition()
  {
    QTemporaryDir folder;
    TGlobalState gs(folder.path());
    QWidget w;
    w.setObjectName("DlgTest");
    w.setGeometry(0, 30, 200, 100);
    gs.LoadWindowPos(&w);  // left 0: centred horizontally
    QVERIFY(w.x() > 0);
    QCOMPARE(w.y(), 30);
    w.setGeometry(11, 22, 333, 244);
    // Geometry is stored under the widget's object name in the per-user file.
    gs.SaveWindowPos(&w);
    QWidget other;
    other.setObjectName("DlgTest");
    // A different widget with the same object name gets the saved geometry.
    gs.LoadWindowPos(&other);
    QCOMPARE(other.geometry(), QRect(11, 22, 333, 244));
    // The section is the object name, found regardless of case, with keys such as "width".
    QCOMPARE(TIniFile(gs.UserPath()).ReadInteger("dlgtest", "width", 0), 333);
    // Custom values go to the key "CustId" followed by the given id, here "CustId7".
    gs.SaveCustomData(&w, "7", 42);
    QCOMPARE(gs.LoadCustomData(&other, "7", 0), 42);
    QCOMPARE(TIniFile(gs.UserPath()).ReadInteger("DlgTest", "CustId7", 0), 42);
  }
};

QTEST_MAIN(TestSettings)
#include "tst_Settings.moc"
