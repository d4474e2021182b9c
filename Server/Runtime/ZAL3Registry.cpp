// The component registry: class identifier -> module and class, category
// identifier -> its classes. One text file, read before and written after
// every change so that the program and its modules always see the same state.
#include "Server/Interfaces/ZAL3Base.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Converts runtime UTF-16 text to UTF-8 for the file, joining a surrogate pair into one code
// point: D83D DE00 gives 0x1F600, which is written as four bytes. A null pointer gives an empty
// string.
std::string toUtf8(const ZChar* s)
{
  std::string out;
  if (!s)
    return out;
  for (const ZChar* p = s; *p; ++p) {
    uint32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    }
    // load reads one key per line, so a newline inside a value would break it into a separate line
    // that load skips or misreads.
    if (c == '\r' || c == '\n')
      c = ' ';  // one value per line
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12);
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | c >> 18);
      out += char(0x80 | (c >> 12 & 0x3F));
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Decodes UTF-8 from the file back to a runtime string and splits code points above 0xFFFF into a
// surrogate pair. The lead byte's pattern sets how many continuation bytes follow, and the inner
// loop stops at the end of the input. The caller owns the result and frees it with ZStrFree.
ZStr fromUtf8(const std::string& s)
{
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = s[i];
    uint32_t c;
    int extra;
    if (b < 0x80) {
      c = b;
      extra = 0;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      extra = 2;
    } else {
      c = b & 0x07;
      extra = 3;
    }
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i)
      c = c << 6 | (static_cast<unsigned char>(s[i]) & 0x3F);
    if (c >= 0x10000) {
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return ZStrAlloc(out.data(), uint32_t(out.size()));
}

// The registry key for a GUID is its braced upper-case text from ZGuidToText, so one identifier
// always maps to the same key whatever text it was parsed from.
std::string guidKey(const ZGuid* g)
{
  ZChar text[ZGUID_TEXT_LENGTH + 1];
  ZGuidToText(g, text);
  return toUtf8(text);
}

// Leaves the message as the thread's error text for ZTakeErrorText and returns ZE_FAIL. The
// temporary string can be freed because ZSetErrorText stores its own copy.
ZResult failWith(const char* text)
{
  ZStr s = fromUtf8(text);
  ZSetErrorText(s, ZStrLen(s));
  ZStrFree(s);
  return ZE_FAIL;
}

// Holds the four stored values of a class section. The programmatic name is not stored; progId
// derives it on each save.
struct ClassEntry {
  std::string name, description, threading, module;
};
struct CategoryEntry {
  uint32_t locale = 0;
  std::string description;
  std::set<std::string> classes;
};
// Both maps are keyed by GUID text, and std::map keeps save's output sorted by key. A category's
// classes are a set, so registering the same class twice writes one line.
struct Registry {
  std::map<std::string, ClassEntry> classes;
  std::map<std::string, CategoryEntry> categories;
};

// The programmatic name: the module's library name, a full stop, the class name.
std::string progId(const ClassEntry& c)
{
  // Without a slash, find_last_of gives npos and npos + 1 wraps to 0, so a bare file name is used
  // whole. For example "/opt/x/ZAL3ConnectionIB.so" with class "ZAL3IBConnection" gives
  // "ZAL3ConnectionIB.ZAL3IBConnection".
  std::string base = c.module.substr(c.module.find_last_of('/') + 1);
  if (base.size() > 3 && base.compare(base.size() - 3, 3, ".so") == 0)
    base.resize(base.size() - 3);
  return base + "." + c.name;
}

// Guards registryFile and serialises each load, change and save cycle within this process.
std::mutex registryMutex;
std::string registryFile;

// Format: "[Class {GUID}]" or "[Category {GUID}]" followed by "Key=Value" lines.
Registry load()
{
  // A missing or unreadable file leaves the stream failed and yields an empty registry. kind and
  // id persist across lines, so each Key=Value line applies to the last header seen. Lines before
  // any header and sections of another kind are skipped, and the ProgID line that save writes is
  // never read back.
  Registry r;
  std::ifstream in(registryFile);
  std::string line, kind, id;
  while (std::getline(in, line)) {
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      std::istringstream head(line.substr(1, line.size() - 2));
      head >> kind >> id;
      // Creating the entry here means a header with no keys still yields an entry.
      if (kind == "Class")
        r.classes[id];
      else if (kind == "Category")
        r.categories[id];
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string::npos)
      continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (kind == "Class" && r.classes.count(id)) {
      ClassEntry& c = r.classes[id];
      if (key == "Name")
        c.name = value;
      else if (key == "Description")
        c.description = value;
      else if (key == "ThreadingModel")
        c.threading = value;
      else if (key == "Module")
        c.module = value;
    } else if (kind == "Category" && r.categories.count(id)) {
      CategoryEntry& c = r.categories[id];
      if (key == "Locale")
        c.locale = uint32_t(std::strtoul(value.c_str(), nullptr, 10));
      else if (key == "Description")
        c.description = value;
      else if (key == "Class")
        c.classes.insert(value);
    }
  }
  return r;
}

bool save(const Registry& r)
{
  // The whole text is built in memory first so the file gets it in one write call.
  std::ostringstream out;
  for (const auto& [id, c] : r.classes)
    out << "[Class " << id << "]\nName=" << c.name << "\nProgID=" << progId(c) << "\nDescription=" << c.description
        << "\nThreadingModel=" << c.threading << "\nModule=" << c.module << "\n\n";
  for (const auto& [id, c] : r.categories) {
    out << "[Category " << id << "]\nLocale=" << c.locale << "\nDescription=" << c.description << "\n";
    for (const std::string& cls : c.classes)
      out << "Class=" << cls << "\n";
    out << "\n";
  }
  // Written beside and renamed, so a crash never leaves half a registry.
  const std::string temp = registryFile + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  const std::string data = out.str();
  // Each result is combined only after its call has run, so fsync and close still happen after a
  // failed write. The rename runs only if all three succeeded, and any failure removes the
  // temporary file.
  bool ok = ::write(fd, data.data(), data.size()) == ssize_t(data.size());
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), registryFile.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

template <typename Change>
ZResult change(Change&& apply)
{
  // Every change rereads the file under the lock, applies the change and saves only on success. A
  // failing change therefore leaves the file as it was, and edits made by other processes since
  // the last call are picked up.
  std::lock_guard lock(registryMutex);
  if (registryFile.empty())
    return failWith("Es ist keine Registrierungsdatei festgelegt.");
  Registry r = load();
  const ZResult result = apply(r);
  if (ZFAILED(result))
    return result;
  if (!save(r))
    return failWith("Die Registrierungsdatei kann nicht geschrieben werden.");
  return result;
}

template <typename Read>
ZResult read(Read&& apply)
{
  // Reads the file afresh for each query under the same lock; nothing is cached between calls.
  std::lock_guard lock(registryMutex);
  if (registryFile.empty())
    return failWith("Es ist keine Registrierungsdatei festgelegt.");
  return apply(load());
}

}  // namespace

ZResult ZRegistrySetFile(const ZChar* path)
{
  std::lock_guard lock(registryMutex);
  // Only stores the path; nothing is read until the next change or read. A null path gives an
  // empty string, which makes later calls fail.
  registryFile = toUtf8(path);
  return ZS_OK;
}

ZResult ZRegisterClass(const ZGuid* clsid, const ZChar* className, const ZChar* description,
                       const ZChar* threadingModel, const ZChar* modulePath)
{
  if (!clsid || !modulePath)
    return ZE_POINTER;
  return change([&](Registry& r) {
    // Replaces any earlier entry for this class and leaves its category memberships alone. Null
    // text arguments are stored as empty strings.
    r.classes[guidKey(clsid)] = {toUtf8(className), toUtf8(description), toUtf8(threadingModel), toUtf8(modulePath)};
    return ZS_OK;
  });
}

ZResult ZUnregisterClass(const ZGuid* clsid)
{
  if (!clsid)
    return ZE_POINTER;
  return change([&](Registry& r) {
    // Category sections that still list the class keep their Class lines; ZRegistryCategoryClasses
    // skips such entries.
    r.classes.erase(guidKey(clsid));
    return ZS_OK;
  });
}

ZResult ZRegisterCategory(const ZGuid* catid, uint32_t locale, const ZChar* description)
{
  if (!catid)
    return ZE_POINTER;
  return change([&](Registry& r) {
    // Creates the category if it is missing; otherwise only locale and description are replaced
    // and the class list stays.
    CategoryEntry& c = r.categories[guidKey(catid)];
    c.locale = locale;
    std::string text = toUtf8(description);
    // At most 127 characters; cut on a character boundary.
    size_t chars = 0, pos = 0;
    while (pos < text.size() && chars < 127) {
      ++pos;
      while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
        ++pos;
      ++chars;
    }
    c.description = text.substr(0, pos);
    return ZS_OK;
  });
}

ZResult ZRegisterClassImplCategory(const ZGuid* clsid, const ZGuid* catid)
{
  if (!clsid || !catid)
    return ZE_POINTER;
  return change([&](Registry& r) {
    // An absent category is created here with locale 0 and an empty description.
    r.categories[guidKey(catid)].classes.insert(guidKey(clsid));
    return ZS_OK;
  });
}

ZResult ZUnregisterClassImplCategory(const ZGuid* clsid, const ZGuid* catid)
{
  if (!clsid || !catid)
    return ZE_POINTER;
  return change([&](Registry& r) {
    // Removing from an unknown category, or a class not in it, succeeds and changes nothing.
    const auto it = r.categories.find(guidKey(catid));
    if (it != r.categories.end())
      it->second.classes.erase(guidKey(clsid));
    return ZS_OK;
  });
}

ZResult ZModulePathOf(const void* address, ZStr* path)
{
  if (!path)
    return ZE_POINTER;
  *path = nullptr;
  Dl_info info{};
  // dladdr finds the loaded object that contains the address, so the address of a function in a
  // module gives that module's file. realpath then resolves it to an absolute path, and the name
  // as loaded is used if that fails.
  if (!dladdr(address, &info) || !info.dli_fname)
    return failWith("Der Pfad des Moduls ist nicht bekannt.");
  char* resolved = realpath(info.dli_fname, nullptr);
  *path = fromUtf8(resolved ? resolved : info.dli_fname);
  std::free(resolved);
  // A null result from fromUtf8 is reported as ZE_OUTOFMEMORY.
  return *path ? ZS_OK : ZE_OUTOFMEMORY;
}

ZResult ZRegistryClassModule(const ZGuid* clsid, ZStr* modulePath)
{
  if (!clsid || !modulePath)
    return ZE_POINTER;
  *modulePath = nullptr;
  return read([&](const Registry& r) {
    const auto it = r.classes.find(guidKey(clsid));
    // An entry with an empty module counts as not registered as well.
    if (it == r.classes.end() || it->second.module.empty()) {
      failWith("Klasse nicht registriert");
      return ZE_CLASSNOTREG;
    }
    *modulePath = fromUtf8(it->second.module);
    return ZS_OK;
  });
}

ZResult ZRegistryClassDescription(const ZGuid* clsid, ZStr* description)
{
  if (!clsid || !description)
    return ZE_POINTER;
  *description = nullptr;
  return read([&](const Registry& r) {
    const auto it = r.classes.find(guidKey(clsid));
    if (it == r.classes.end()) {
      failWith("Klasse nicht registriert");
      return ZE_CLASSNOTREG;
    }
    *description = fromUtf8(it->second.description);
    return ZS_OK;
  });
}

ZResult ZRegistryCategoryClasses(const ZGuid* catid, ZGuid* classes, uint32_t capacity, uint32_t* count)
{
  // classes may be null only when capacity is 0.
  if (!catid || !count || (capacity && !classes))
    return ZE_POINTER;
  return read([&](const Registry& r) {
    *count = 0;
    const auto it = r.categories.find(guidKey(catid));
    if (it == r.categories.end())
      return ZS_OK;
    for (const std::string& id : it->second.classes) {
      ZStr text = fromUtf8(id);
      ZGuid g;
      const bool valid = ZSUCCEEDED(ZGuidFromText(text, &g));
      ZStrFree(text);
      // A category may still name a class whose registration is gone.
      if (!valid || !r.classes.count(id))
        continue;
      if (*count < capacity)
        classes[*count] = g;
      ++*count;
    }
    return ZS_OK;
  });
}
