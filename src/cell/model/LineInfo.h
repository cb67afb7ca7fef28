#pragma once

#include "cell/model/SizeUnits.h"

namespace lumora::cell {

// One column or row: its size in hundredths of a millimetre, whether it is hidden and whether a
// page break comes before it.
struct LineInfo
{
    int size = 0;
    bool hidden = false;
    bool pageBreak = false;
    bool operator==(const LineInfo &) const = default;
};

} // namespace lumora::cell
