#pragma once

#include "Framework/Base/DataObject.h"
#include "Framework/Base/RightCodes.h"

// One granted right of a user; rights have no key of their own (Id 0).
class TBOBerechtigung : public TBOBase {
  VELMORA_DATA_CLASS(TBOBerechtigung, TBOBase, "BOBerechtigung")

public:
  TBOBerechtigung()
  {
    SetId(0);
    AddData("AnwenderId", &AnwenderId);
    AddData("RechtId", &RechtId);
    AddData("RechtCode", &RechtCode);
  }
  int AnwenderId = -1;
  int RechtId = -1;
  int RechtCode = -1;  // as stored; compared with velmora::Code
};

class TBOBerechtigungList : public TBOList {
public:
  bool HasRight(velmora::Right right) const
  {
    for (int i = 0; i < Count(); ++i)
      if (At<TBOBerechtigung>(i)->RechtCode == velmora::Code(right))
        return true;
    return false;
  }
};
