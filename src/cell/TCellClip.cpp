// TCell: clips of cells (copy with formats, paste) and the format painter.
#include "cell/TCell.h"

#include "cell/CommandSupport.h"
#include "cell/formula/Recalculator.h"
#include "cell/formula/ReferenceShifter.h"
#include "cell/model/Limits.h"

#include <QHash>

#include <cmath>

namespace lumora::cell {

namespace {

// The look of a cell with the book's font and colour indices resolved to names and values.
void resolveLook(const Book &book, const CellData &cell, ClipCell &out)
{
    // Copies the cell's style and swaps its font and colour indices for a font name and colour
    // values, so the clip does not depend on this book's tables. Indices outside the font list or
    // palette turn into an empty name or -1.
    CellStyle s = book.style(cell.style());
    auto color = [&](int index) {
        return index >= 0 && index < book.palette().size() ? book.palette().at(index) : -1;
    };
    out.fontName = s.font >= 0 && s.font < book.fonts().size() ? book.fonts().at(s.font)
                                                                : QString();
    out.textColor = color(s.textColor);
    out.backColor = color(s.backColor);
    // Slots 0…3 of borderColors hold the four sides and slots 4 and 5 the two diagonals.
    // LookResolver::styleOf reads them back in the same order.
    for (int i = 0; i < 4; ++i) {
        out.borderColors[i] = color(s.borders[i].color);
        s.borders[i].color = -1;
    }
    for (int i = 0; i < 2; ++i) {
        out.borderColors[4 + i] = color(s.diagonals[i].color);
        s.diagonals[i].color = -1;
    }
    // The style kept in the clip carries neutral indices. Cells whose resolved looks are equal
    // then also have equal styles.
    s.font = 0;
    s.textColor = -1;
    s.backColor = -1;
    out.style = s;
}

// Turns the look of clip cells into style indices of a book, adding fonts, colours and
// styles as needed; remembers what it resolved, since a clip repeats few looks.
class LookResolver
{
public:
    // Holds a reference to the book being edited, so it is only used inside that edit's lambda.
    // Fonts, colours and styles it adds become part of the same undo step.
    explicit LookResolver(Book &book) : mBook(book) {}

    // The style index, or -1 when the look does not fit the book's tables.
    int styleOf(const ClipCell &cell)
    {
        // Rebuilds a style from the clip's names and values. An empty or unresolvable font name
        // falls back to font 0. The cache is keyed on the rebuilt style and also stores the -1
        // results, so a look that does not fit is not checked again.
        CellStyle s = cell.style;
        s.font = cell.fontName.isEmpty() ? 0 : std::max(0, mBook.findFont(cell.fontName, true));
        s.textColor = color(cell.textColor);
        s.backColor = color(cell.backColor);
        for (int i = 0; i < 4; ++i)
            s.borders[i].color = color(cell.borderColors[i]);
        for (int i = 0; i < 2; ++i)
            s.diagonals[i].color = color(cell.borderColors[4 + i]);
        const auto it = mStyles.constFind(s);
        if (it != mStyles.constEnd())
            return it.value();
        const int index = isValidStyle(s, int(mBook.fonts().size()), int(mBook.palette().size()))
            ? mBook.internStyle(s) : -1;
        mStyles.insert(s, index);
        return index;
    }

private:
    // -1 and any value outside 0…0xFFFFFF map to the default colour. Other values are found in the
    // palette or added to it.
    int color(int value)
    {
        if (value < 0 || value > 0xFFFFFF)
            return -1;
        return mBook.findColor(value, true);
    }

    Book &mBook;
    QHash<CellStyle, int> mStyles;
};

// Numbers are compared by value and every other kind by text. This lets a paste leave an equal
// value untouched.
bool sameValue(const CellData &cell, const ClipCell &clip)
{
    return int(cell.kind()) == clip.kind
        && (clip.kind == int(ValueKind::Number) ? cell.number() == clip.number
                                                : cell.text() == clip.text);
}

// Any kind without its own case clears the value. Error cells keep their error text.
void setValue(CellData &cell, const ClipCell &clip)
{
    switch (ValueKind(clip.kind)) {
    case ValueKind::Text:
        cell.setText(clip.text);
        break;
    case ValueKind::Number:
        cell.setNumber(clip.number);
        break;
    case ValueKind::Error:
        cell.setError(clip.text);
        break;
    default:
        cell.clearValue();
        break;
    }
}

// A clip's shape is consistent (a clip built by hand may not be).
bool wellFormed(const CellClip &clip)
{
    // Checks cells.size() against cols × rows so that clip.at(c, r) stays in range. Also checks
    // that every merge lies inside the clip, kinds are 0…3 and numbers are finite, so a hand-built
    // clip cannot write past the clip or store NaN.
    if (clip.isEmpty() || clip.cols >= limits::kMaxCols || clip.rows >= limits::kMaxRows
        || qint64(clip.cols) * clip.rows > CommandSupport::kMaxCommandCells
        || clip.cells.size() != qsizetype(clip.cols) * clip.rows)
        return false;
    for (const CellRange &m : clip.merges)
        if (m.col1 < 0 || m.row1 < 0 || m.col1 > m.col2 || m.row1 > m.row2 || m.col2 >= clip.cols
            || m.row2 >= clip.rows)
            return false;
    for (const ClipCell &c : clip.cells)
        if (c.kind < 0 || c.kind > 3 || (c.kind == int(ValueKind::Number) && !std::isfinite(c.number)))
            return false;
    return true;
}

} // namespace

// Orders the corners and clips them to the sheet, label row and column included. Example:
// (5,3,2,1) on a sheet of 4 columns becomes columns 2…3 and rows 1…3, a clip of 2 × 3.
CellClip TCell::CopyRange(int col1, int row1, int col2, int row2, int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    if (!s)
        return {};
    if (col1 > col2)
        std::swap(col1, col2);
    if (row1 > row2)
        std::swap(row1, row2);
    col1 = std::max(col1, 0);
    row1 = std::max(row1, 0);
    col2 = std::min(col2, s->cols() - 1);
    row2 = std::min(row2, s->rows() - 1);
    if (col1 > col2 || row1 > row2
        || qint64(col2 - col1 + 1) * (row2 - row1 + 1) > CommandSupport::kMaxCommandCells)
        return {};
    CellClip clip;
    clip.cols = col2 - col1 + 1;
    clip.rows = row2 - row1 + 1;
    clip.originCol = col1;
    clip.originRow = row1;
    clip.cells.reserve(qsizetype(clip.cols) * clip.rows);
    // Cells of one style resolve alike.
    QHash<int, ClipCell> looks;
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c) {
            const CellData &cell = s->cell(c, r);
            auto look = looks.find(cell.style());
            if (look == looks.end()) {
                ClipCell l;
                resolveLook(book(), cell, l);
                look = looks.insert(cell.style(), l);
            }
            // Starts from the shared look and then overwrites the per-cell value fields.
            ClipCell out = look.value();
            out.kind = int(cell.kind());
            out.text = cell.text();
            out.number = cell.number();
            out.input = cell.input();
            out.subSup = cell.flag(CellData::SubSup);
            // Without extra data the formula, note, tip and hyperlink keep their empty defaults.
            if (cell.hasExtra()) {
                const CellExtra &e = cell.extra();
                out.formula = e.formula;
                out.note = e.note;
                out.tip = e.tip;
                out.hyperlink = e.hyperlink;
            }
            clip.cells.append(out);
        }
    const CellRange range{col1, row1, col2, row2};
    // Merges are cut to the range and made relative to its top-left cell. Example: merge cols 2…4
    // rows 2…4 copied over cols 3…5 rows 1…2 gives (0,1)-(1,1). A merge cut down to one cell is
    // dropped.
    for (const CellRange &m : s->merges()) {
        if (!m.intersects(range))
            continue;
        const CellRange part{std::max(m.col1, col1) - col1, std::max(m.row1, row1) - row1,
                             std::min(m.col2, col2) - col1, std::min(m.row2, row2) - row1};
        if (!part.isSingleCell())
            clip.merges.append(part);
    }
    // One width per copied column and one height per copied row, in the clip's order.
    for (int c = col1; c <= col2; ++c)
        clip.colWidths.append(s->colInfo(c).size);
    for (int r = row1; r <= row2; ++r)
        clip.rowHeights.append(s->rowInfo(r).size);
    return clip;
}

int TCell::PasteClip(const CellClip &clip, int col, int row, int sheet, int parts,
                     QString *error)
{
    auto refuse = [&](const QString &why) {
        if (error)
            *error = why;
        mLastError = why;
        return 0;
    };
    const Sheet *s = sheetAt(sheet);
    // At least one of the pasteable parts must be asked for, and the target must start at cell
    // (1,1) or beyond.
    if (!s || !wellFormed(clip) || col < 1 || row < 1 || (parts & (PasteAll | PasteDefinitions)) == 0)
        return refuse(QStringLiteral("没有可以粘贴的内容"));
    if (s->isProtected())
        return refuse(QStringLiteral("表页已保护,不能粘贴"));
    // Computed in 64 bits so that a huge clip cannot wrap around. Example: col 10 with 3 clip
    // columns gives lastCol 12.
    const qint64 lastCol = qint64(col) + clip.cols - 1;
    const qint64 lastRow = qint64(row) + clip.rows - 1;
    if (lastCol >= limits::kMaxCols || lastRow >= limits::kMaxRows)
        return refuse(QStringLiteral("粘贴区域超出表格的最大范围,不能粘贴\n%1 列 × %2 行,表格最多 %3 列 × %4 行")
                          .arg(clip.cols).arg(clip.rows).arg(limits::kMaxCols - 1)
                          .arg(limits::kMaxRows - 1));
    // Formulas move by the distance from where the clip was copied. Example: origin (2,3) pasted
    // at (5,3) gives dCol 3, dRow 0.
    const int dCol = col - clip.originCol;
    const int dRow = row - clip.originRow;
    const CellRange target{col, row, int(lastCol), int(lastRow)};
    bool changed = false;
    mDoc.edit(QStringLiteral("Paste"), [&](Book &b) {
        Sheet *sh = b.editSheet(sheet);
        // The sheet grows to take the clip (inside the bounds checked above).
        if (lastCol >= sh->cols())
            changed |= sh->setCols(int(lastCol) + 1);
        if (lastRow >= sh->rows())
            changed |= sh->setRows(int(lastRow) + 1);
        // All unmerges run before any merge is added. Unmerging for one clip merge therefore
        // cannot remove a merge this paste has just made for another.
        if (parts & PasteMerges) {
            for (const CellRange &m : clip.merges) {
                const CellRange at{m.col1 + col, m.row1 + row, m.col2 + col, m.row2 + row};
                if (!sh->merges().contains(at))
                    changed |= sh->unmerge(at);
            }
            for (const CellRange &m : clip.merges) {
                const CellRange at{m.col1 + col, m.row1 + row, m.col2 + col, m.row2 + row};
                if (!sh->merges().contains(at))
                    changed |= sh->merge(at);
            }
        }
        LookResolver looks(b);
        bool formulas = false;
        for (int r = 0; r < clip.rows; ++r)
            for (int c = 0; c < clip.cols; ++c) {
                // Read-only cells keep everything, although merges have already been applied over
                // them.
                const CellData &before = sh->cell(col + c, row + r);
                if (CommandSupport::isReadOnly(before))
                    continue;
                const ClipCell &from = clip.at(c, r);
                CellData cell = before;
                // Pasting values without formulas clears the target's formula. Otherwise it would
                // keep computing over the pasted value.
                if (parts & PasteValues) {
                    if (!sameValue(cell, from))
                        setValue(cell, from);
                    if (cell.extra().hyperlink != from.hyperlink)
                        cell.editExtra().hyperlink = from.hyperlink;
                    if (!(parts & PasteFormulas) && !cell.extra().formula.isEmpty())
                        cell.editExtra().formula.clear();
                }
                // An empty clip formula clears the target's formula only when values are pasted
                // too. A formulas-only paste keeps the target's own formula there.
                if (parts & PasteFormulas) {
                    const QString formula = from.formula.isEmpty()
                        ? QString()
                        : ReferenceShifter::offsetFormula(from.formula, mVariables, dCol, dRow);
                    if (cell.extra().formula != formula
                        && (!formula.isEmpty() || (parts & PasteValues)))
                        cell.editExtra().formula = formula;
                    // Remembered so that the book is recalculated once after all cells instead of
                    // per cell.
                    formulas |= !formula.isEmpty();
                }
                if (parts & PasteFormats) {
                    // A look that does not fit the book's tables leaves the cell's style as it
                    // was. The SubSup flag is still copied.
                    const int style = looks.styleOf(from);
                    if (style >= 0)
                        cell.setStyle(style);
                    cell.setFlag(CellData::SubSup, from.subSup);
                }
                if (parts & PasteDefinitions) {
                    if (cell.extra().note != from.note)
                        cell.editExtra().note = from.note;
                    if (cell.extra().tip != from.tip)
                        cell.editExtra().tip = from.tip;
                    // Input kinds outside 0…kMaxInputKind are ignored.
                    if (from.input >= 0 && from.input <= kMaxInputKind)
                        cell.setInput(from.input);
                }
                cell.compactExtra();
                // Only cells that differ are written, so an unchanged cell does not count as a
                // change.
                if (!(cell == before)) {
                    *sh->editCell(col + c, row + r) = cell;
                    changed = true;
                }
            }
        // The whole book is recalculated, because cells elsewhere may refer to the pasted cells.
        if (formulas)
            Recalculator::calculateAll(b, mVariables);
        // A paste that changes nothing is done all the same, without an undo step.
        return changed;
    }, DocumentChange::cells(sheet, target));
    // Reports success even when nothing changed; only the undo step is skipped then.
    if (error)
        error->clear();
    return 1;
}

int TCell::ApplyFormats(const CellClip &clip, int col1, int row1, int col2, int row2, int sheet)
{
    // commandRange orders and clips the range, and refuses protected sheets and ranges too large
    // for one command.
    if (!wellFormed(clip) || !commandRange(sheet, col1, row1, col2, row2))
        return 0;
    const CellRange range{col1, row1, col2, row2};
    bool changed = false;
    mDoc.edit(QStringLiteral("FormatPainter"), [&](Book &b) {
        Sheet *sh = b.editSheet(sheet);
        // The clip's merges, repeated like its looks where a whole copy fits the range.
        for (int oy = row1; oy <= row2; oy += clip.rows)
            for (int ox = col1; ox <= col2; ox += clip.cols)
                for (const CellRange &m : clip.merges) {
                    // The clip's merges are tiled from each origin, stepping by the clip's size. A
                    // copy running past the range is skipped. Example: a 2 × 2 clip with merge
                    // (0,0)-(1,0) over columns 1…5 gives origins 1, 3 and 5; the one at 5 would
                    // reach 6 and is skipped.
                    const CellRange at{m.col1 + ox, m.row1 + oy, m.col2 + ox, m.row2 + oy};
                    if (at.col2 > col2 || at.row2 > row2 || sh->merges().contains(at))
                        continue;
                    // Overlapping merges of the target are removed before the tiled merge is
                    // added.
                    sh->unmerge(at);
                    changed |= sh->merge(at);
                }
        LookResolver looks(b);
        for (int r = row1; r <= row2; ++r)
            for (int c = col1; c <= col2; ++c) {
                const CellData &before = sh->cell(c, r);
                if (CommandSupport::isReadOnly(before))
                    continue;
                // The modulo repeats the clip's looks over a larger range. Example: a range
                // starting at column 3 with a 2-column clip takes column 6 from clip column (6-3)
                // % 2 = 1.
                const ClipCell &from = clip.at((c - col1) % clip.cols, (r - row1) % clip.rows);
                const int style = looks.styleOf(from);
                if (style < 0 || style == before.style())
                    continue;
                sh->editCell(c, r)->setStyle(style);
                changed = true;
            }
        return changed;
    }, DocumentChange::cells(sheet, range));
    // Unlike PasteClip, this returns 0 when nothing changed.
    return changed ? 1 : 0;
}

} // namespace lumora::cell
