/*
 * Loads plug-in modules (.so files) from one folder for two tasks. runEntries calls each module's
 * register or unregister entry. createInstance looks up the module of a class in the registry file
 * and calls that module's ZAL3GetClassObject factory. Before any load, refusalFor checks the
 * module's path, owner and permissions, and those of the folders above it. Modules loaded by
 * createInstance are kept in a process-wide map guarded by a mutex and are not closed in this
 * file, while runEntries closes its handles after each call.
 */
#include "Server/Host/ComponentRegistry.h"

#include "Server/Runtime/ZAL3Qt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Modules stay loaded once an object of theirs was created: objects may live
// as long as the program.
QMutex loadedMutex;
QHash<QString, void*> loadedModules;

QString dlErrorText()
{
  const char* e = dlerror();
  return e ? QString::fromLocal8Bit(e) : QString();
}

// Only root and the program's own user may own what the program loads.
bool trustedOwner(const struct stat& st)
{
  // Accepts root or the effective user of the running process.
  return st.st_uid == 0 || st.st_uid == ::geteuid();
}

bool writableByOthers(const struct stat& st)
{
  // Tests the group and world write bits of a file or folder.
  return st.st_mode & (S_IWGRP | S_IWOTH);
}

}  // namespace

QString TComponentRegistry::defaultModuleFolder()
{
  return QCoreApplication::applicationDirPath() + QStringLiteral("/Server");
}

QString TComponentRegistry::defaultRegistryFile(const QString& settingsFolder)
{
  return QDir(settingsFolder).filePath(QStringLiteral("komponenten.reg"));
}

TComponentRegistry::TComponentRegistry(const QString& moduleFolder, const QString& registryFile)
    : m_moduleFolder(moduleFolder), m_registryFile(registryFile)
{
  zal3::check(ZRegistrySetFile(zal3::InStr(registryFile)));
}

bool TComponentRegistry::registryExists() const
{
  return QFileInfo::exists(m_registryFile);
}

QString TComponentRegistry::refusalFor(const QString& modulePath) const
{
  const QString folder = QFileInfo(m_moduleFolder).canonicalFilePath();
  const QFileInfo module(modulePath);
  const QString resolved = module.canonicalFilePath();
  // canonicalFilePath resolves links and is empty for a missing file, so a link is judged by its
  // target.
  if (resolved.isEmpty())
    return QStringLiteral("Das Modul %1 ist nicht vorhanden.").arg(modulePath);
  // Appending the slash keeps /app/ServerX from passing as inside /app/Server. An empty folder
  // path, as when the module folder is missing, refuses every module.
  if (folder.isEmpty() || !resolved.startsWith(folder + QLatin1Char('/')))
    return QStringLiteral("Das Modul %1 liegt nicht im Modulordner %2 und wird nicht geladen.")
        .arg(modulePath, m_moduleFolder);
  struct stat st {};
  if (::stat(QFile::encodeName(resolved).constData(), &st) != 0 || !S_ISREG(st.st_mode))
    return QStringLiteral("Das Modul %1 ist keine Datei.").arg(modulePath);
  if (!trustedOwner(st))
    return QStringLiteral("Das Modul %1 gehört einem anderen Benutzer und wird nicht geladen.").arg(modulePath);
  if (writableByOthers(st))
    return QStringLiteral("Das Modul %1 darf von anderen Benutzern geändert werden und wird nicht geladen.")
        .arg(modulePath);
  // Whoever may write the module folder, or a folder above it up to the
  // program's folder, could swap the module.
  const QString top = QFileInfo(folder).path();
  // Climbs from the module's folder to the parent of the module folder, or to the root. For
  // /app/Server/x.so with folder /app/Server, it checks /app/Server and then /app.
  for (QString dir = QFileInfo(resolved).path();; dir = QFileInfo(dir).path()) {
    struct stat ds {};
    if (::stat(QFile::encodeName(dir).constData(), &ds) != 0 || !trustedOwner(ds) || writableByOthers(ds))
      return QStringLiteral(
                 "Der Ordner %1 darf von anderen Benutzern geändert werden; das Modul %2 wird nicht geladen.")
          .arg(dir, modulePath);
    if (dir == top || dir == QLatin1String("/"))
      break;
  }
  // An empty text means the module may be loaded.
  return QString();
}

QStringList TComponentRegistry::runEntries(const char* entry, const QString& done, const QString& failed)
{
  QStringList lines;
  // m_problems holds only this run's refusals and failures.
  m_problems.clear();
  // Takes only *.so files, in name order, so the lines and problems come in a fixed order.
  const QFileInfoList files = QDir(m_moduleFolder).entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
  for (const QFileInfo& file : files) {
    const QString path = file.absoluteFilePath();
    const QString refusal = refusalFor(path);
    if (!refusal.isEmpty()) {
      lines << refusal;
      m_problems << refusal;
      continue;
    }
    void* handle = dlopen(QFile::encodeName(file.canonicalFilePath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      lines << QStringLiteral("%1 kann nicht geladen werden: %2").arg(path, dlErrorText());
      m_problems << lines.last();
      continue;
    }
    // A module without the entry is loaded and closed again without adding a line.
    if (auto fn = reinterpret_cast<ZAL3RegisterFn>(dlsym(handle, entry))) {
      const ZResult result = fn();
      // Any error text the entry left is taken and is not used in the lines.
      zal3::OwnedStr text(ZTakeErrorText());
      lines << path + (result == ZS_OK ? done : failed);
      if (result != ZS_OK)
        m_problems << lines.last();
    }
    // Modules whose objects are alive stay loaded (dlopen counts the handles).
    dlclose(handle);
  }
  return lines;
}

QStringList TComponentRegistry::registerModules()
{
  return runEntries("DllRegisterServer", QStringLiteral(" wurde eingetragen"),
                    QStringLiteral(" konnte nicht eingetragen werden."));
}

QStringList TComponentRegistry::unregisterModules()
{
  return runEntries("DllUnregisterServer", QStringLiteral(" wurde ausgetragen."),
                    QStringLiteral(" konnte nicht ausgetragen werden."));
}

QList<ZGuid> TComponentRegistry::classesOf(const ZGuid& category) const
{
  uint32_t count = 0;
  // The first call only asks for the count. The second fills the list, which is cut to the number
  // actually filled if that is smaller.
  zal3::check(ZRegistryCategoryClasses(&category, nullptr, 0, &count));
  QList<ZGuid> classes(count);
  uint32_t filled = 0;
  zal3::check(ZRegistryCategoryClasses(&category, classes.data(), count, &filled));
  classes.resize(std::min(count, filled));
  return classes;
}

QString TComponentRegistry::descriptionOf(const ZGuid& clsid) const
{
  zal3::OwnedStr description;
  zal3::check(ZRegistryClassDescription(&clsid, description.out()));
  return description.toQString();
}

void* TComponentRegistry::createInstance(const ZGuid& clsid, const ZGuid& iid) const
{
  zal3::OwnedStr module;
  const ZResult found = ZRegistryClassModule(&clsid, module.out());
  if (ZFAILED(found)) {
    // The registry's error text is freed and replaced by a message naming the class.
    ZStrFree(ZTakeErrorText());
    throw zal3::Error(found, QStringLiteral("Die Klasse %1 ist nicht registriert.").arg(zal3::guidText(clsid)));
  }
  const QString path = module.toQString();
  const QString refusal = refusalFor(path);
  if (!refusal.isEmpty())
    throw zal3::Error(ZE_CLASSNOTREG, refusal);

  void* handle = nullptr;
  {
    // The lock spans the lookup, dlopen and insert, so two threads creating objects of one module
    // store a single handle. Using the canonical path as the key lets different spellings of one
    // file share that handle.
    QMutexLocker lock(&loadedMutex);
    const QString key = QFileInfo(path).canonicalFilePath();
    handle = loadedModules.value(key);
    if (!handle) {
      handle = dlopen(QFile::encodeName(key).constData(), RTLD_NOW | RTLD_LOCAL);
      if (!handle)
        throw zal3::Error(ZE_CLASSNOTREG,
                          QStringLiteral("Das Modul %1 kann nicht geladen werden: %2").arg(path, dlErrorText()));
      loadedModules.insert(key, handle);
    }
  }
  auto factory = reinterpret_cast<ZAL3GetClassObjectFn>(dlsym(handle, "ZAL3GetClassObject"));
  if (!factory)
    throw zal3::Error(ZE_CLASSNOTREG, QStringLiteral("Das Modul %1 hat keine Klassenfabrik.").arg(path));
  void* object = nullptr;
  const ZResult created = factory(&clsid, &iid, &object);
  // A success that yields no object counts as ZE_FAIL. The module's own error text is preferred
  // over the generic message.
  if (ZFAILED(created) || !object) {
    zal3::OwnedStr text(ZTakeErrorText());
    QString message = text.toQString();
    if (message.isEmpty())
      message = QStringLiteral("Die Klasse %1 kann nicht erzeugt werden.").arg(zal3::guidText(clsid));
    throw zal3::Error(ZFAILED(created) ? created : ZE_FAIL, message);
  }
  return object;
}
