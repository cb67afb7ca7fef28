#pragma once

#include "cell/model/CellData.h"
#include "cell/model/CellRange.h"
#include "cell/model/Sheet.h"

#include <QBitArray>

namespace lumora::cell {

// What the editing commands (fill, clips, find and replace) share: which cells they may
// write, and how a cell's content goes from one place to another.
class CommandSupport
{
public:
    // The most cells one fill or paste may write: as many as a document may allocate.
    static constexpr qint64 kMaxCommandCells = 4 * 1024 * 1024;

    static bool isReadOnly(const CellData &cell) { return cell.input() == InputReadOnly; }

    // The cells of `range` hidden under a merged area (every cell of a merge but its top-left
    // one), row by row over the range.
    static QBitArray coveredCells(const Sheet &sheet, const CellRange &range)
    {
        const int w = range.col2 - range.col1 + 1;
        const int h = range.row2 - range.row1 + 1;
        QBitArray covered(qsizetype(w) * h);
        for (const CellRange &m : sheet.merges()) {
            if (!m.intersects(range))
                continue;
            for (int r = std::max(m.row1, range.row1); r <= std::min(m.row2, range.row2); ++r)
                for (int c = std::max(m.col1, range.col1); c <= std::min(m.col2, range.col2); ++c)
                    if (c != m.col1 || r != m.row1)
                        covered.setBit(qsizetype(r - range.row1) * w + (c - range.col1));
        }
        return covered;
    }

    // Gives `dst` the value of `src`, the formula `formula` (empty: none) and, with `look`,
    // the style and sub/superscript flag of `src`. The cell's definitions (input kind, note,
    // tip, drop-down list, picture) stay. True when `dst` changed.
    static bool copyContent(CellData &dst, const CellData &src, const QString &formula, bool look)
    {
        CellData out = dst;
        switch (src.kind()) {
        case ValueKind::Empty:
            out.clearValue();
            break;
        case ValueKind::Text:
            out.setText(src.text());
            break;
        case ValueKind::Number:
            out.setNumber(src.number());
            break;
        case ValueKind::Error:
            out.setError(src.text());
            break;
        }
        if (out.extra().formula != formula)
            out.editExtra().formula = formula;
        if (look) {
            out.setStyle(src.style());
            out.setFlag(CellData::SubSup, src.flag(CellData::SubSup));
        }
        out.compactExtra();
        if (out == dst)
            return false;
        dst = out;
        return true;
    }
};

} // namespace lumora::cell
