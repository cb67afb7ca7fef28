#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace lumora::cell {
class TCell;
}

namespace lumora::lots {

// The space-dimension results of a room, row by row: inputs "空间尺寸H", "空间尺寸H1" … "H5",
// "空间尺寸L", "L1" … "L4", "L1_1", "L1_2", "L2_1", "L2_2" (numbers rounded to whole mm; a text
// that is not a number is absent), results in the same row. A row with any input has every
// result cell written or emptied; a row without inputs is left alone.
//
// 空间尺寸净高最大偏差: of H1…H5 − H (all six present) the one of largest magnitude, the negative
//   one on a tie (the side the 20 mm rule limits); 空间尺寸净高极差: max − min of H1…H5.
// 净进深、开间最大偏差: of exactly four entries of B (L1…L4 when L is absent; with L1, L2 and
//   L1_1…L2_2 the deviations L1_1 − L1, L1_2 − L1, L2_1 − L2, L2_2 − L2), the largest magnitude.
// 净进深、开间极差: with L1, L2, L1_1…L2_2 and L3 absent, max(|L1_1 − L1_2|, |L2_1 − L2_2|).
// 空间尺寸净开间极差: only from L1…L4 (L absent): max(|L1 − L2|, |L3 − L4|).
class RoomDimensions
{
public:
    using Inputs = QHash<QString, qint64>; // input name without the prefix ("H1", "L1_2")
    // The results of one row; an absent entry is an emptied cell.
    static QHash<QString, qint64> results(const Inputs &inputs);
    // Calculates every row of `sheet`. Returns false when the sheet has no room cells.
    static bool calculate(cell::TCell &cell, int sheet);
    static std::optional<qint64> readNumber(const QString &text);
};

} // namespace lumora::lots
