#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace lumora::cell {
class TCell;
}

namespace lumora::lots {

struct FillOptions {
    bool national = true;   // 按国家标准评定 / 按企业标准评定
    bool currentRow = false; // 当前行 (else 当前页)
    int decimals = 0;        // 0 … 9
    bool writeTerms = true;  // 填写评定术语: the drop-down cells get their first item
    // The seed of the draw: the clock unless a test gives its own.
    std::function<quint64()> seed;
};

struct FillResult {
    bool refused = false;   // read-only table
    int items = 0;          // definitions filled
    int values = 0;         // values written
    int terms = 0;          // drop-down cells written
    QStringList skipped;    // definitions without a passing value ("or", upper below lower,
                            // uncomputable limits), by cell
    QString status;         // "完成...." and, when items were skipped, which
};

// The random fill of measured cells ("随机数据"), on the current sheet of `cell`.
//
// Each governing definition is filled once (of an alternative group only the ticked one): every
// measured cell gets a value drawn uniformly on the grid of the chosen decimals inside the range of
// the condition (FillLimits), rounded to the cell's own decimals (half away from zero; a cell
// without fixed decimals keeps the fill's), rounded inward when the rounding left the range, so
// that every written value passes its condition. One undo step.
class LotFill
{
public:
    static FillResult fill(cell::TCell &cell, const FillOptions &options);
    // v rounded to `decimals` places, half away from zero (for negatives too).
    static double roundHalfAway(double v, int decimals);
};

} // namespace lumora::lots
