#pragma once

#include <QString>

// Passwords are kept as Argon2id hashes (libsodium, interactive limits) and
// compared in the program, never in SQL.
namespace velmora::passwords {

QString Hash(const QString& password);
bool Verify(const QString& storedHash, const QString& password);
// Whether a stored value is an Argon2id hash (rows of older databases hold the
// password as typed).
bool IsHash(const QString& stored);

}  // namespace velmora::passwords
