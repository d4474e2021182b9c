/*
 * Turns text into a scrambled string of alphabet characters and back. Each unit is XORed with the
 * key's mask, then its low eight bits are packed six at a time into the 64-character alphabet.
 */
#include "Framework/Base/CredentialCoding.h"

#include "Framework/Base/IniFile.h"

#include <QSet>

namespace velmora::credentials {

Key Key::builtIn()
{
  return {0x5B, QStringLiteral("qT7mZ2xKcA9vLw4RbN0sEy6HdJ1uPf8GkX3oYtC5iWnMzSgV_eUrQhFjBlDaO-Ip")};
}

Key Key::fromSettings(const QString& globalIniPath)
{
  const TIniFile ini(globalIniPath);
  bool ok = false;
  const int mask = ini.ReadString(QStringLiteral("Kodierung"), QStringLiteral("Maske")).toInt(&ok);
  const QString alphabet = ini.ReadString(QStringLiteral("Kodierung"), QStringLiteral("Alphabet"));
  // A duplicate character would make indexOf in Decode give one position for two values, so only
  // 64 distinct characters pass; a missing or non-numeric mask fails toInt.
  if (!ok || mask < 0 || mask > 255 || alphabet.size() != 64 ||
      QSet<QChar>(alphabet.begin(), alphabet.end()).size() != 64)
    return builtIn();
  return {static_cast<unsigned char>(mask), alphabet};
}

QString EncodeDecode(const QString& text, const Key& key)
{
  QString result = text;
  for (QChar& c : result)
    c = QChar(char16_t(c.unicode() ^ key.mask));
  return result;
}

QString Encode(const QString& text, const Key& key)
{
  const QString scrambled = EncodeDecode(text, key);
  QString out;
  unsigned buffer = 0;
  int bits = 0;
  for (QChar c : scrambled) {
    buffer = (buffer << 8) | (c.unicode() & 0xFF);
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += key.alphabet[(buffer >> bits) & 0x3F];
    }
    buffer &= (1u << bits) - 1;
  }
  // Leftover bits are padded with zeros: one unit gives 6 bits plus 2 padded into a second
  // character, and three units give exactly four characters.
  if (bits > 0)
    out += key.alphabet[(buffer << (6 - bits)) & 0x3F];
  return out;
}

QString Decode(const QString& encoded, const Key& key)
{
  QString scrambled;
  unsigned buffer = 0;
  int bits = 0;
  for (QChar c : encoded) {
    const qsizetype pos = key.alphabet.indexOf(c);
    if (pos < 0)
      break;
    buffer = (buffer << 6) | unsigned(pos);
    bits += 6;
    // Fewer than eight bits left at the end are Encode's padding and are dropped: two characters
    // give 12 bits, which is one unit and 4 spare.
    if (bits >= 8) {
      bits -= 8;
      scrambled += QChar(char16_t((buffer >> bits) & 0xFF));
    }
    buffer &= (1u << bits) - 1;
  }
  return EncodeDecode(scrambled, key);
}

}  // namespace velmora::credentials
