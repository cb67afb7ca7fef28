#pragma once

#include "editor/ui/TDelLinesFrm.h"

namespace lumora {

// "删除行": the delete dialog of TDelLinesFrm for rows.
class TDelRowsFrm : public TDelLinesFrm
{
public:
    explicit TDelRowsFrm(cell::TCell &cell, QWidget *parent = nullptr) : TDelLinesFrm(cell, Lines::Rows, parent) {}
};

} // namespace lumora
