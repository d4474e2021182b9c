#pragma once

#include <QString>
#include <memory>

class TBOAnwender;
class TDatabaseLayer;

namespace velmora {

// A new database has no user: the first administrator must be created.
bool NeedsFirstAdministrator(TDatabaseLayer& layer);
// Creates the first administrator (acting as no particular counsellor) with every right.
void CreateFirstAdministrator(TDatabaseLayer& layer, const QString& name, const QString& password);

// The user whose name and password match, when exactly one does; a row that
// still holds the password as typed (older databases) is hashed on the way.
std::unique_ptr<TBOAnwender> Authenticate(TDatabaseLayer& layer, const QString& name, const QString& password);

// Sets a new password after checking the old one against the stored hash.
bool ChangePassword(TDatabaseLayer& layer, const TBOAnwender& user, const QString& oldPassword,
                    const QString& newPassword);

}  // namespace velmora
