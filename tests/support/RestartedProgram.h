#pragma once

// The program started again after it was killed: its settings pointed at a
// database, the question about an interrupted restore answered, and what the
// database it opened holds.

#include "Framework/App/DlgMain.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "support/GuiHelpers.h"
#include "support/ProgramDatabase.h"

#include <QMessageBox>
#include <QPushButton>

namespace test {

inline void exec(const fb::ConnectionParams& params, const QString& sql)
{
  fb::Database db;
  db.attach(params);
  fb::Transaction tr(db);
  tr.start();
  fb::Query(tr, sql, fb::Query::ParamMode::Off).execute();
  tr.commit();
}

// The program's settings in folder point at the database.
inline void configure(const QString& folder, const fb::ConnectionParams& params)
{
  TGlobalState gs(folder);
  gs.SetDBServer(params.server);
  gs.SetDBPath(params.path);
  gs.SetDBUsername(params.user);
  gs.SetDBPassword(params.password);
}

// Starts the main window on the settings in folder; answers the question
// about the interrupted restore with the named button and returns its text
// and the marker the database it opened holds.
struct TStart {
  QString question;
  QString marker;
  bool connected = false;
};

inline TStart startProgram(const QString& folder, const QString& button)
{
  TStart result;
  test::whenModal<QMessageBox>([&](QMessageBox* box) {
    result.question = box->text();
    QAbstractButton* chosen = box->findChild<QPushButton*>(button);
    if (!chosen)
      chosen = box->buttons().value(0);
    chosen->click();
  });
  TDlgMain w(folder);
  result.connected = TGlobalState::Current()->DMMain()->IsConnected();
  if (result.connected)
    result.marker = test::sqlValue("select Name from Thema where Id = 500");
  w.CloseWithoutQuestions();
  return result;
}

}  // namespace test
