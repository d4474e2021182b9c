#pragma once

#include "Server/Interfaces/ZAL3Base.h"
#include "Server/Runtime/ZAL3Qt.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The program's side of the component registry: where the modules and the
// registry file are, registering the modules of the folder, and creating a
// registered class. Only modules inside the module folder, owned by root or
// the program's user, that no one else may change (nor their folder) are ever loaded.
class TComponentRegistry {
public:
  // The folder "Server" beside the program, and the registry file in the settings folder.
  static QString defaultModuleFolder();
  static QString defaultRegistryFile(const QString& settingsFolder);

  TComponentRegistry(const QString& moduleFolder, const QString& registryFile);

  QString moduleFolder() const { return m_moduleFolder; }
  QString registryFile() const { return m_registryFile; }
  bool registryExists() const;

  // Calls DllRegisterServer or DllUnregisterServer of every module in the
  // folder; one message line per module that has the entry point.
  QStringList registerModules();
  QStringList unregisterModules();
  // The lines of the last run that report a module refused or failed.
  QStringList problems() const { return m_problems; }

  // The classes registered under a category (in the registry's order).
  QList<ZGuid> classesOf(const ZGuid& category) const;
  QString descriptionOf(const ZGuid& clsid) const;

  // A new object of the class with the requested interface (one reference,
  // released by the caller). Throws zal3::Error with a German text.
  void* createInstance(const ZGuid& clsid, const ZGuid& iid) const;
  // The same, held by a guard that releases it.
  template <typename I>
  zal3::Ref<I> create(const ZGuid& clsid, const ZGuid& iid) const
  {
    return zal3::Ref<I>(static_cast<I*>(createInstance(clsid, iid)));
  }

  // Empty when the module may be loaded, otherwise why not.
  QString refusalFor(const QString& modulePath) const;

private:
  QStringList runEntries(const char* entry, const QString& done, const QString& failed);

  QString m_moduleFolder;
  QString m_registryFile;
  QStringList m_problems;
};

// Where a screen gets the program's registry from when it needs it: handed
// down by the main window, so that the screens need not know it.
using TComponentRegistrySource = std::function<TComponentRegistry()>;
