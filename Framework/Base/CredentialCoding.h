#pragma once

#include <QString>

// The scrambling of the database credentials in global.ini and in the export
// file of the database access configuration. It hides the values from a casual
// look, nothing more: the files holding them are readable by their owner only.
// Main program and update utility use this one module, so both read the same
// files.
namespace velmora::credentials {

// The mask and the 64-character alphabet. The built-in pair is the default; an
// installation may replace it in global.ini, section "Kodierung", keys
// "Maske" (0..255) and "Alphabet" (64 distinct characters).
struct Key {
  unsigned char mask;
  QString alphabet;

  static Key builtIn();
  static Key fromSettings(const QString& globalIniPath);  // built-in unless a valid pair is stored
};

// Every UTF-16 code unit combined with the mask by exclusive-or; its own inverse.
QString EncodeDecode(const QString& text, const Key& key);

// Scramble, then pack the 8-bit units into characters of the alphabet, six bits each.
QString Encode(const QString& text, const Key& key);
// The reverse; a character outside the alphabet ends the decoding.
QString Decode(const QString& encoded, const Key& key);

}  // namespace velmora::credentials
