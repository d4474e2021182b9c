#pragma once

#include "Framework/Screens/DlgBase.h"

#include <functional>
#include <memory>

class QPushButton;
class TDlgDetailBase;

// A detail shown alone as a modal dialog: "Ü&bernehmen" copies the input back
// into the object, "Verwerfen" leaves it unchanged.
class TDlgDetailContainer : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgDetailContainer(QWidget* owner = nullptr);
  ~TDlgDetailContainer() override;

  using DetailFactory = std::function<std::unique_ptr<TDlgDetailBase>(QWidget* owner)>;
  // Returns the modal result (QDialog::Accepted on "Ü&bernehmen").
  static int Execute(QWidget* owner, const DetailFactory& detail, const QString& name, const QString& caption,
                     TBOBase& bo);

  void SetDetail(std::unique_ptr<TDlgDetailBase> detail);
  TDlgDetailBase* Detail() const { return m_detail; }
  void AcceptInto(TBOBase& bo);

  QWidget* pnDlg = nullptr;
  QWidget* pnButtons = nullptr;
  QPushButton* btnAccept = nullptr;
  QPushButton* btnCancel = nullptr;

private:
  void updateAccept();
  TDlgDetailBase* m_detail = nullptr;
};
