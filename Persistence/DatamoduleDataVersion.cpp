/*
 * Reads the VersionInfo rows (Id, Name, Wert) into TBODataVersion objects, either one by Id
 * through the lookup or all of them in Id order through the enumeration. Every operation that
 * writes or builds string lists throws EPersistenceNotImplementedException, so the module can only
 * load and enumerate.
 */
#include "Persistence/DatamoduleDataVersion.h"

#include "BusinessObjects/BODataVersion.h"
#include "Framework/Base/Exceptions.h"

namespace {
// Builds the message from the operation name and never returns. For example, "Save" gives
// "TDMDataVersion.Save nicht implementiert.".
[[noreturn]] void notImplemented(const char* operation)
{
  throw EPersistenceNotImplementedException(
      QStringLiteral("TDMDataVersion.%1 nicht implementiert.").arg(QLatin1String(operation)));
}
}  // namespace

TDMDataVersion::TDMDataVersion()
{
  FLookup.SetSql(QStringLiteral("select Id, Name, Wert\nfrom VersionInfo\nwhere Id = :Id;"));
  FEnumerate.SetSql(QStringLiteral("select Id, Name, Wert\nfrom VersionInfo\norder by Id;"));
  // The only registered filter is the no-filter class. It is bound to the Id-ordered enumeration
  // and fills no parameters.
  RegisterFilter(TEnumerateFilterNoFilter::StaticClass(), &FEnumerate, &TDMBaseBO::FillNothing);
}

void TDMDataVersion::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMBaseBO::FromQueryToBO(query, bo);
  auto& v = static_cast<TBODataVersion&>(bo);
  v.Name = query.field("Name").asText();
  v.Wert = query.field("Wert").asInt();
}

void TDMDataVersion::FromBOToQuery(const TBOBase&, fb::Query&)
{
  notImplemented("FromBOToQuery");
}
std::unique_ptr<TBOBase> TDMDataVersion::CreateNewBO()
{
  return std::make_unique<TBODataVersion>();
}
void TDMDataVersion::TransferToStrings(fb::Query&, TStringList&)
{
  notImplemented("TransferToStrings");
}
void TDMDataVersion::Save(TBOBase&)
{
  notImplemented("Save");
}
void TDMDataVersion::Delete(TBOBase&)
{
  notImplemented("Delete");
}
void TDMDataVersion::EnumerateToStrings(const TBOAnwender*, TStringList&, const TEnumerateFilterBase*)
{
  notImplemented("EnumerateToStrings");
}
