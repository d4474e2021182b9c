/*
 * Logs users in against the user rows, and looks after the first administrator and password
 * changes; each database step runs inside layer.Execute. Stored password values may be hashes or
 * plain text, and matches() accepts both, so Authenticate and ChangePassword check a password the
 * same way.
 */
#include "Persistence/Login.h"

#include "BusinessObjects/BOAnwender.h"
#include "Framework/Base/PasswordHash.h"
#include "Persistence/DatabaseLayer.h"

namespace velmora {

namespace {

// The candidates with this name, their stored password values included.
void candidates(TDatabaseLayer& layer, const QString& name, TBOList& list)
{
  TEnumerateLogIn filter;
  filter.Username = name;
  layer.EnumerateFiltered(TBOAnwender::StaticClass(), &filter, list, nullptr);
}

// A value that passwords::IsHash recognises is verified against the hash; any other value must
// equal the typed password exactly.
bool matches(const QString& stored, const QString& password)
{
  return passwords::IsHash(stored) ? passwords::Verify(stored, password) : stored == password;
}

}  // namespace

bool NeedsFirstAdministrator(TDatabaseLayer& layer)
{
  TBOList users;
  TEnumerateFilterNoFilter filter;
  layer.Execute([&] { layer.EnumerateFiltered(TBOAnwender::StaticClass(), &filter, users, nullptr); });
  return users.Count() == 0;
}

void CreateFirstAdministrator(TDatabaseLayer& layer, const QString& name, const QString& password)
{
  TBOAnwender admin;
  admin.Name = name;
  admin.PosInList = 1;
  admin.Passwort = password;
  admin.PasswortSetzen = true;
  admin.BetreuerId = 0;
  admin.IstEingeschraenkt = false;
  layer.Execute([&] { layer.Save(admin); });
  TAssocInfoBase info;
  info.KategorieId = admin.Id();
  TStringList rights;
  // Every right the new user does not yet hold is listed and then associated one by one, which
  // leaves the administrator with all of them.
  layer.EnumerateUnassigned(&TBOAnwender::StaticClass(), info, rights);
  for (const TStringItem& right : rights)
    layer.Associate(&TBOAnwender::StaticClass(), info, right.Id);
}

std::unique_ptr<TBOAnwender> Authenticate(TDatabaseLayer& layer, const QString& name, const QString& password)
{
  std::unique_ptr<TBOAnwender> found;
  layer.Execute([&] {
    TBOList list;
    candidates(layer, name, list);
    int matching = 0;
    TBOAnwender* match = nullptr;
    for (int i = 0; i < list.Count(); ++i) {
      auto* user = list.At<TBOAnwender>(i);
      if (matches(user->Passwort, password)) {
        ++matching;
        match = user;
      }
    }
    // No match (a wrong password or an unknown name) and two or more rows of the same name with
    // this password both end without a user.
    if (matching != 1)
      return;
    if (!passwords::IsHash(match->Passwort)) {
      match->Passwort = password;  // stored as a hash from now on
      match->PasswortSetzen = true;
      layer.Save(*match);
    }
    // The clone outlives list, which is destroyed with the lambda; its Passwort is cleared so the
    // returned object carries no stored value.
    found = match->CloneAs<TBOAnwender>();
    found->Passwort.clear();
  });
  return found;
}

bool ChangePassword(TDatabaseLayer& layer, const TBOAnwender& user, const QString& oldPassword,
                    const QString& newPassword)
{
  bool changed = false;
  layer.Execute([&] {
    TBOList list;
    candidates(layer, user.Name, list);
    // Only rows whose name equals user.Name are searched, so the id must belong to one of them;
    // otherwise nothing changes and false is returned.
    auto* stored = static_cast<TBOAnwender*>(list.FindById(user.Id()));
    if (!stored || !matches(stored->Passwort, oldPassword))
      return;
    stored->Passwort = newPassword;
    stored->PasswortSetzen = true;
    layer.Save(*stored);
    changed = true;
  });
  return changed;
}

}  // namespace velmora
