#pragma once

#include <QList>

// One granted right of a user.
class TBOBerechtigung {
public:
  int Id = 0;
  int AnwenderId = -1;
  int RechtId = -1;
  int RechtCode = -1;
};

class TBOBerechtigungList : public QList<TBOBerechtigung> {
public:
  bool HasRight(int rightCode) const
  {
    for (const TBOBerechtigung& b : *this)
      if (b.RechtCode == rightCode)
        return true;
    return false;
  }
};
