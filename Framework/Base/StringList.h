#pragma once

#include <QList>
#include <QString>

// Texts with the key of the row each stands for (pick lists).
struct TStringItem {
  QString Text;
  int Id = -1;
  bool operator==(const TStringItem&) const = default;
};

class TStringList : public QList<TStringItem> {
public:
  void AddObject(const QString& text, int id) { append({text, id}); }
  int IndexOfId(int id) const
  {
    for (int i = 0; i < size(); ++i)
      if (at(i).Id == id)
        return i;
    return -1;
  }
  QStringList Texts() const
  {
    QStringList t;
    for (const TStringItem& i : *this)
      t << i.Text;
    return t;
  }
};
