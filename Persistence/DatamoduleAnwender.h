/*
 * Declares the three data modules for users and rights: TDMAnwender reads and writes users,
 * TDMBerechtigungBO only enumerates one user's rights, and TDMBerechtigungAssoc grants and revokes
 * them.
 */
#pragma once

// Users, their rights and the granting of rights.

#include "Persistence/DMBase.h"

class TBOBerechtigungList;

class TDMAnwender : public TDMNamed {
public:
  TDMAnwender();
  QString ModuleName() const override { return QStringLiteral("TDMAnwender"); }
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  void Save(TBOBase& bo) override;
  QString DeleteRefusal(const TBOBase& bo) override;

private:
  // Login candidates by name; the only statement here that reads the stored password.
  TQuery FLogIn;
  // One row counting how often :Id and other users hold the user-management right; read by
  // DeleteRefusal.
  TQuery FUserAdministrators;
};

// The rights of one user; enumeration only.
class TDMBerechtigungBO : public TDMBaseBO {
public:
  TDMBerechtigungBO();
  QString ModuleName() const override { return QStringLiteral("TDMBerechtigungBO"); }
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase&, fb::Query&) override;
  void TransferToStrings(fb::Query&, TStringList&) override;
  void Load(TBOBase&) override;
  void Save(TBOBase&) override;
  void Delete(TBOBase&) override;
};

// Granting and revoking rights (selector: the user).
class TDMBerechtigungAssoc : public TDMAssociationBase {
public:
  TDMBerechtigungAssoc();
  QString ModuleName() const override { return QStringLiteral("TDMBerechtigungAssoc"); }
  void EnumerateRightsForAccount(int accountId, TBOBerechtigungList& list);

private:
  // A user's right ids and codes, read by EnumerateRightsForAccount.
  TQuery FRightsForAccount;
};
