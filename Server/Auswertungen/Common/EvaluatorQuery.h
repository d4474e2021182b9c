#pragma once

#include "Server/Interfaces/ZAL3Connection_TLB.h"
#include "Server/Runtime/ZAL3Qt.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace zal3 {

// A query of the connection server as the evaluations use it: failures become
// exceptions (caught at the boundary by the evaluator base), the reference is
// released with the object.
class Query {
public:
  Query(IZAL3Connection* connection, const QString& statement);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  void open();
  void close();
  bool eof() const;
  void next();
  void exec();
  // The named column of the current row; a database null is a null QVariant.
  QVariant value(const QString& column) const;

  void setInt(const QString& name, int value);
  void setDate(const QString& name, const QDate& value);
  void setText(const QString& name, const QString& value);

private:
  Ref<IZAL3Query> m_query;
};

}  // namespace zal3
