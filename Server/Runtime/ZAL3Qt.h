// Qt conveniences for our own modules on top of the runtime: conversions and
// the turning of a failure status into an exception (never across a boundary).
#pragma once

#include "Server/Interfaces/ZAL3Base.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <stdexcept>
#include <utility>

namespace zal3 {

// One counted reference to an object behind an interface, released when the
// guard goes. Made from a pointer it takes over the reference the pointer
// came with (share() takes a reference of its own); a copy takes a reference
// of its own. out() and outVoid() are for calls that hand out a new reference
// through a pointer argument.
template <typename I>
class Ref {
public:
  Ref() = default;
  explicit Ref(I* adopted) : m_p(adopted) {}
  static Ref share(I* p)
  {
    if (p)
      p->AddRef();
    return Ref(p);
  }
  Ref(const Ref& other) : m_p(other.m_p)
  {
    if (m_p)
      m_p->AddRef();
  }
  Ref(Ref&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
  Ref& operator=(Ref other) noexcept
  {
    std::swap(m_p, other.m_p);
    return *this;
  }
  ~Ref() { reset(); }

  I* get() const { return m_p; }
  I* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  void reset()
  {
    if (m_p)
      std::exchange(m_p, nullptr)->Release();
  }
  // Hands the reference to the caller, who releases it.
  [[nodiscard]] I* release() { return std::exchange(m_p, nullptr); }
  I** out()
  {
    reset();
    return &m_p;
  }
  void** outVoid() { return reinterpret_cast<void**>(out()); }

private:
  I* m_p = nullptr;
};

// An input text of an operation as a QString (null gives an empty string).
inline QString fromZStr(const ZChar* s)
{
  return s ? QString::fromUtf16(s, qsizetype(ZStrLen(s))) : QString();
}

// An output text of the runtime, freed when it goes out of scope.
class OwnedStr {
public:
  OwnedStr() = default;
  explicit OwnedStr(ZStr s) : m_str(s) {}
  ~OwnedStr() { ZStrFree(m_str); }
  OwnedStr(const OwnedStr&) = delete;
  OwnedStr& operator=(const OwnedStr&) = delete;
  ZStr* out()
  {
    ZStrFree(m_str);
    m_str = nullptr;
    return &m_str;
  }
  QString toQString() const { return fromZStr(m_str); }

private:
  ZStr m_str = nullptr;
};

// An input text for a call; keeps the runtime string alive for the call.
class InStr {
public:
  explicit InStr(const QString& s) : m_str(ZStrAlloc(reinterpret_cast<const ZChar*>(s.utf16()), uint32_t(s.size()))) {}
  ~InStr() { ZStrFree(m_str); }
  InStr(const InStr&) = delete;
  InStr& operator=(const InStr&) = delete;
  operator const ZChar*() const { return m_str; }

private:
  ZStr m_str;
};

// The failure of a call with the text the callee left.
class Error : public std::runtime_error {
public:
  Error(ZResult code, const QString& text) : std::runtime_error(text.toStdString()), m_code(code), m_text(text) {}
  ZResult code() const { return m_code; }
  QString text() const { return m_text; }

private:
  ZResult m_code;
  QString m_text;
};

inline void check(ZResult result)
{
  if (ZSUCCEEDED(result)) {
    ZStrFree(ZTakeErrorText());
    return;
  }
  OwnedStr text(ZTakeErrorText());
  QString message = text.toQString();
  if (message.isEmpty())
    message = QStringLiteral("Fehler 0x%1")
                  .arg(QString::number(quint32(result), 16).toUpper().rightJustified(8, QLatin1Char('0')));
  throw Error(result, message);
}

// Reports a failure to the caller of an interface operation.
inline ZResult fail(const QString& text, ZResult code = ZE_FAIL)
{
  ZSetErrorText(reinterpret_cast<const ZChar*>(text.utf16()), uint32_t(text.size()));
  return code;
}

inline QString guidText(const ZGuid& guid)
{
  ZChar buffer[ZGUID_TEXT_LENGTH + 1];
  ZGuidToText(&guid, buffer);
  return QString::fromUtf16(buffer, ZGUID_TEXT_LENGTH);
}

inline bool guidFromText(const QString& text, ZGuid* guid)
{
  return ZSUCCEEDED(ZGuidFromText(reinterpret_cast<const ZChar*>(text.utf16()), guid));
}

inline ZDate toZDate(const QDate& date)
{
  return ZDateFromCivil(date.year(), date.month(), date.day());
}

inline QDate fromZDate(ZDate date)
{
  int32_t y, m, d;
  ZDateToCivil(date, &y, &m, &d);
  return QDate(y, m, d);
}

// Variant conversion: empty -> invalid QVariant, null -> null QVariant of no
// type, arrays -> QVariantList (two dimensions: a list of rows).
QVariant toQVariant(const ZVariant& value);
// Fills out (cleared first); a QVariantList becomes a one-dimensional array
// (nested lists nest). Types other than int, double, string, date and list fail.
ZResult fromQVariant(const QVariant& value, ZVariant* out);
// A two-dimensional array from rows of equal length (shorter rows are padded empty).
ZResult tableFromRows(const QList<QVariantList>& rows, ZVariant* out);

}  // namespace zal3
