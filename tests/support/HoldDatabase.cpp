// Opens a database and keeps it open until its standard input closes: the
// "other program" of the tests that need a database in use elsewhere.
#include "Persistence/Firebird/FbDatabase.h"
#include "Persistence/Firebird/FbError.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char* argv[])
{
  if (argc < 2)
    return 2;
  fb::ConnectionParams params;
  params.path = QString::fromLocal8Bit(argv[1]);
  params.user = QStringLiteral("SYSDBA");
  fb::Database db;
  try {
    db.attach(params);
  } catch (const fb::Error& e) {
    std::cout << "error " << e.what() << std::endl;
    return 1;
  }
  std::cout << "attached" << std::endl;
  std::string line;
  std::getline(std::cin, line);
  return 0;
}
