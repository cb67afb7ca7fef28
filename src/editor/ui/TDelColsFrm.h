#pragma once

#include "editor/ui/TDelLinesFrm.h"

namespace lumora {

// "删除列": the delete dialog of TDelLinesFrm for columns.
class TDelColsFrm : public TDelLinesFrm
{
public:
    explicit TDelColsFrm(cell::TCell &cell, QWidget *parent = nullptr) : TDelLinesFrm(cell, Lines::Cols, parent) {}
};

} // namespace lumora
