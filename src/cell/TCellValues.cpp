// TCell: values, cell kinds, notes and tips, merging, clearing.
#include "cell/TCell.h"

#include "cell/formula/FormulaEvaluator.h"
#include "cell/model/Limits.h"
#include "cell/model/NumberFormat.h"

#include <QLocale>

#include <cmath>

namespace lumora::cell {

namespace {

// Decimals of 0 or more give fixed notation, such as 1.5 with 2 decimals giving "1.50". A negative
// value gives up to 15 significant digits, such as 1.5 giving "1.5". The C locale always uses '.'
// and no group separators.
QString formatNumber(double v, int decimals)
{
    if (decimals >= 0)
        return QLocale::c().toString(v, 'f', decimals);
    QString s = QLocale::c().toString(v, 'g', 15);
    return s;
}

bool validText(const QString &text)
{
    return text.size() <= limits::kMaxTextChars;
}

} // namespace

// Returns the raw value as text, with numbers written to the style's decimals and without the
// number kind that GetCellString2 applies.
QString TCell::GetCellString(int col, int row, int sheet) const
{
    const CellData *c = cellAt(col, row, sheet);
    if (!c)
        return {};
    if (c->kind() == ValueKind::Number)
        return formatNumber(c->number(), book().style(c->style()).decimals);
    return c->text();
}

QString TCell::GetCellString2(int col, int row, int sheet) const
{
    const CellData *c = cellAt(col, row, sheet);
    if (!c)
        return {};
    // Shown by the cell's number kind, as on screen and paper.
    QString text = NumberFormat::display(*c, book().style(c->style()));
    // Sub- and superscript runs are written "&Sup…&End" / "&Sub…&End"; the markers are not shown.
    if (text.contains(u'&')) {
        // Each marker is removed wherever it appears, so "x&Sup2&End" becomes "x2".
        text.remove(QStringLiteral("&Sup"));
        text.remove(QStringLiteral("&Sub"));
        text.remove(QStringLiteral("&End"));
    }
    return text;
}

// Stores text and drops any formula, so a typed value replaces a formula. Identical text in a cell
// without a formula, or empty text in a cell that is already empty with no formula, counts as no
// change.
void TCell::SetCellString(int col, int row, int sheet, const QString &value)
{
    if (!validText(value))
        return;
    editCell(col, row, sheet, QStringLiteral("SetCellString"), [&](CellData &c) {
        if (c.kind() == ValueKind::Text && c.text() == value && c.extra().formula.isEmpty())
            return false;
        if (value.isEmpty() && c.kind() == ValueKind::Empty && c.extra().formula.isEmpty())
            return false;
        c.setText(value);
        if (c.hasExtra() && !c.extra().formula.isEmpty())
            c.editExtra().formula.clear();
        return true;
    });
}

// Text cells are read with the formula evaluator's number parser. Text that does not parse, and
// every other kind, gives 0.
double TCell::GetCellDouble(int col, int row, int sheet) const
{
    const CellData *c = cellAt(col, row, sheet);
    if (!c)
        return 0.0;
    if (c->kind() == ValueKind::Number)
        return c->number();
    double v = 0.0;
    if (c->kind() == ValueKind::Text && FormulaEvaluator::parseNumber(c->text(), v))
        return v;
    return 0.0;
}

void TCell::SetCellDouble(int col, int row, int sheet, double value)
{
    // NaN and infinities are rejected before any edit starts.
    if (!std::isfinite(value))
        return;
    editCell(col, row, sheet, QStringLiteral("SetCellDouble"), [&](CellData &c) {
        if (c.kind() == ValueKind::Number && c.number() == value && c.extra().formula.isEmpty())
            return false;
        c.setNumber(value);
        if (c.hasExtra() && !c.extra().formula.isEmpty())
            c.editExtra().formula.clear();
        return true;
    });
}

int TCell::GetCellDigital(int col, int row, int sheet) const
{
    const CellStyle *s = styleAt(col, row, sheet);
    // Decimals of -1, the general form, are reported as 0.
    return s ? std::max(s->decimals, 0) : 0;
}

void TCell::SetCellDigital(int col, int row, int sheet, int decimals)
{
    // -1 is allowed, and formatNumber then uses the general form of up to 15 significant digits.
    if (decimals < -1 || decimals > StyleBounds::kMaxDecimals)
        return;
    editStyle(col, row, col, row, sheet, QStringLiteral("SetCellDigital"),
              [&](CellStyle &s) { s.decimals = decimals; });
}

int TCell::GetCellNumType(int col, int row, int sheet) const
{
    const CellStyle *s = styleAt(col, row, sheet);
    return s ? s->numType : 0;
}

void TCell::SetCellNumType(int col, int row, int sheet, int type)
{
    if (type < 0 || type > StyleBounds::kMaxNumType)
        return;
    editStyle(col, row, col, row, sheet, QStringLiteral("SetCellNumType"),
              [&](CellStyle &s) { s.numType = type; });
}

int TCell::GetCellInput(int col, int row, int sheet) const
{
    const CellData *c = cellAt(col, row, sheet);
    return c ? c->input() : 0;
}

void TCell::SetCellInput(int col, int row, int sheet, int kind)
{
    if (kind < 0 || kind > kMaxInputKind)
        return;
    editCell(col, row, sheet, QStringLiteral("SetCellInput"), [&](CellData &c) {
        if (c.input() == kind)
            return false;
        c.setInput(kind);
        return true;
    });
}

// Returns the input kind, the same value as GetCellInput.
int TCell::GetCellType(int col, int row, int sheet) const
{
    return GetCellInput(col, row, sheet);
}

void TCell::SetCheckCell(int col, int row, int sheet, bool checked)
{
    // Always makes the cell a check cell and always counts as a change, even when nothing differs.
    editCell(col, row, sheet, QStringLiteral("SetCheckCell"), [&](CellData &c) {
        c.setInput(InputCheck);
        c.setFlag(CellData::Checked, checked);
        return true;
    });
}

bool TCell::GetCheckCellValue(int col, int row, int sheet) const
{
    const CellData *c = cellAt(col, row, sheet);
    return c && c->input() == InputCheck && c->flag(CellData::Checked);
}

void TCell::SetCheckCellValue(int col, int row, int sheet, bool checked)
{
    editCell(col, row, sheet, QStringLiteral("SetCheckCellValue"), [&](CellData &c) {
        // Does nothing unless the cell is already a check cell; SetCheckCell is the method that
        // converts a cell.
        if (c.input() != InputCheck || c.flag(CellData::Checked) == checked)
            return false;
        c.setFlag(CellData::Checked, checked);
        return true;
    });
}

void TCell::SetDroplistCell(int col, int row, int sheet, int option, const QString &list)
{
    // Lines may end in "\r\n" or "\n", and trailing empty lines are dropped. "a\r\nb\r\n\r\n"
    // gives ["a","b"], while empty items between others are kept.
    QStringList items = list.split(QLatin1Char('\n'));
    for (QString &item : items)
        if (item.endsWith(u'\r'))
            item.chop(1);
    while (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    if (items.size() > limits::kMaxListItems)
        return;
    for (const QString &item : items)
        if (item.size() > 1024)
            return;
    editCell(col, row, sheet, QStringLiteral("SetDroplistCell"), [&](CellData &c) {
        c.setInput(InputDropDown);
        c.editExtra().dropList = items;
        c.editExtra().dropOption = option;
        return true;
    });
}

QStringList TCell::GetDroplistItems(int col, int row, int sheet) const
{
    const CellData *c = cellAt(col, row, sheet);
    return c ? c->extra().dropList : QStringList();
}

int TCell::GetDroplistOption(int col, int row, int sheet) const
{
    const CellData *c = cellAt(col, row, sheet);
    return c ? c->extra().dropOption : 0;
}

void TCell::SetCellNextPos(int col, int row, int sheet, int nextCol, int nextRow)
{
    const Sheet *s = sheetAt(sheet);
    // Both values 0 clear the next position; any other pair must be a valid cell on the sheet.
    if (!s || !(s->isValid(nextCol, nextRow) || (nextCol == 0 && nextRow == 0)))
        return;
    editCell(col, row, sheet, QStringLiteral("SetCellNextPos"), [&](CellData &c) {
        if (c.extra().nextCol == nextCol && c.extra().nextRow == nextRow)
            return false;
        c.editExtra().nextCol = nextCol;
        c.editExtra().nextRow = nextRow;
        return true;
    });
}

bool TCell::GetCellNextPos(int col, int row, int sheet, int &nextCol, int &nextRow) const
{
    const CellData *c = cellAt(col, row, sheet);
    nextCol = c ? c->extra().nextCol : 0;
    nextRow = c ? c->extra().nextRow : 0;
    // True only when a next position is set, meaning either value is nonzero.
    return nextCol != 0 || nextRow != 0;
}

void TCell::InsertString(int col, int row, int sheet, const QString &text)
{
    if (text.isEmpty())
        return;
    // Appends to the raw string and stores the result as text. A number 1.5 shown with 2 decimals
    // becomes the text "1.50x" after inserting "x".
    SetCellString(col, row, sheet, GetCellString(col, row, sheet) + text);
}

void TCell::SetCellEnableSubSup(int col, int row, int sheet, bool on)
{
    editCell(col, row, sheet, QStringLiteral("SetCellEnableSubSup"), [&](CellData &c) {
        if (c.flag(CellData::SubSup) == on)
            return false;
        c.setFlag(CellData::SubSup, on);
        return true;
    });
}

bool TCell::GetCellEnableSubSup(int col, int row, int sheet) const
{
    const CellData *c = cellAt(col, row, sheet);
    return c && c->flag(CellData::SubSup);
}

void TCell::Clear(int flags)
{
    // Clears the current selection on the current sheet.
    ClearRange(mSelCol1, mSelRow1, mSelCol2, mSelRow2, GetCurSheet(), flags);
}

void TCell::ClearRange(int col1, int row1, int col2, int row2, int sheet, int flags)
{
    const Sheet *s = sheetAt(sheet);
    if (!s || flags <= 0)
        return;
    // Flag bits: 1 value, 2 formula, 4 hyperlink, 8 style reset to index 0, 16 picture, 32 tip.
    // Bit 32 also turns on all the others.
    if (flags & 32)
        flags |= 1 | 2 | 4 | 8 | 16;
    // The rectangle is clamped to the stored area. With 10 stored rows, rows 5..100 become 5..9,
    // and a rectangle entirely outside that area ends the call.
    col1 = std::max(col1, 0);
    row1 = std::max(row1, 0);
    col2 = std::min(col2, s->cols() - 1);
    row2 = std::min(row2, int(s->storedRows().size()) - 1);
    if (col1 > col2 || row1 > row2)
        return;
    mDoc.edit(QStringLiteral("Clear"), [&](Book &b) {
        Sheet *sh = b.editSheet(sheet);
        bool changed = false;
        for (int r = row1; r <= row2; ++r) {
            // Stored rows can be shorter than col2, so each row stops at its own last stored cell.
            const int lastCol = std::min<int>(col2, int(sh->storedRows().at(r).size()) - 1);
            for (int c = col1; c <= lastCol; ++c) {
                const CellData &before = sh->cell(c, r);
                CellData cell = before;
                if (flags & 1)
                    cell.clearValue();
                if ((flags & 2) && cell.hasExtra())
                    cell.editExtra().formula.clear();
                if ((flags & 4) && cell.hasExtra())
                    cell.editExtra().hyperlink.clear();
                if (flags & 8)
                    cell.setStyle(0);
                if ((flags & 16) && cell.hasExtra())
                    cell.editExtra().picture = CellPicture();
                if ((flags & 32) && cell.hasExtra())
                    cell.editExtra().tip.clear();
                // After clearing, compactExtra is called on each cell's extra data.
                cell.compactExtra();
                // Only cells that end up different are written back, and an unchanged range
                // returns false.
                if (!(cell == before)) {
                    *sh->editCell(c, r) = cell;
                    changed = true;
                }
            }
        }
        return changed;
    }, DocumentChange::cells(sheet, CellRange{col1, row1, col2, row2}));
}

void TCell::SetCellPrintHide(int col, int row, int sheet, bool hide)
{
    editCell(col, row, sheet, QStringLiteral("SetCellPrintHide"), [&](CellData &c) {
        if (c.flag(CellData::PrintHide) == hide)
            return false;
        c.setFlag(CellData::PrintHide, hide);
        return true;
    });
}

bool TCell::GetCellPrintHide(int col, int row, int sheet) const
{
    const CellData *c = cellAt(col, row, sheet);
    return c && c->flag(CellData::PrintHide);
}

void TCell::SetCellHyperlink(int col, int row, int sheet, const QString &link)
{
    if (!validText(link))
        return;
    editCell(col, row, sheet, QStringLiteral("SetCellHyperlink"), [&](CellData &c) {
        if (c.extra().hyperlink == link)
            return false;
        c.editExtra().hyperlink = link;
        return true;
    });
}

QString TCell::GetCellHyperlink(int col, int row, int sheet) const
{
    const CellData *c = cellAt(col, row, sheet);
    return c ? c->extra().hyperlink : QString();
}

// Notes and tips -----------------------------------------------------------------------------

QString TCell::GetCellNote(int col, int row, int sheet) const
{
    const CellData *c = cellAt(col, row, sheet);
    return c ? c->extra().note : QString();
}

void TCell::SetCellNote(int col, int row, int sheet, const QString &note)
{
    if (!validText(note))
        return;
    editCell(col, row, sheet, QStringLiteral("SetCellNote"), [&](CellData &c) {
        if (c.extra().note == note)
            return false;
        c.editExtra().note = note;
        return true;
    });
}

QString TCell::GetCellTip(int col, int row, int sheet) const
{
    const CellData *c = cellAt(col, row, sheet);
    return c ? c->extra().tip : QString();
}

void TCell::SetCellTip(int col, int row, int sheet, const QString &tip)
{
    if (!validText(tip))
        return;
    editCell(col, row, sheet, QStringLiteral("SetCellTip"), [&](CellData &c) {
        if (c.extra().tip == tip)
            return false;
        c.editExtra().tip = tip;
        return true;
    });
}

// Merging ------------------------------------------------------------------------------------

int TCell::GetMergeRange(int col, int row, int &startCol, int &startRow, int &endCol,
                         int &endRow) const
{
    // Uses the current sheet.
    return GetMergeRange(col, row, GetCurSheet(), startCol, startRow, endCol, endRow);
}

int TCell::GetMergeRange(int col, int row, int sheet, int &startCol, int &startRow, int &endCol,
                         int &endRow) const
{
    // The outputs default to the cell itself, so a cell that is not merged gives a 1x1 range with
    // a return of 0.
    startCol = endCol = col;
    startRow = endRow = row;
    const Sheet *s = sheetAt(sheet);
    if (!s)
        return 0;
    const int i = s->mergeAt(col, row);
    if (i < 0)
        return 0;
    const CellRange &m = s->merges().at(i);
    startCol = m.col1;
    startRow = m.row1;
    endCol = m.col2;
    endRow = m.row2;
    return 1;
}

void TCell::MergeCells(int col1, int row1, int col2, int row2, int sheet)
{
    // The corners are normalised, so the same rectangle given in either order is recognised.
    const CellRange range{std::min(col1, col2), std::min(row1, row2), std::max(col1, col2),
                          std::max(row1, row2)};
    editSheet(sheet, QStringLiteral("MergeCells"), [&](Sheet &s) {
        // An identical merge already present counts as no change; otherwise the result of
        // Sheet::merge decides.
        if (s.merges().contains(range))
            return false;
        return s.merge(range);
    });
}

void TCell::UnmergeCells(int col1, int row1, int col2, int row2, int sheet)
{
    const CellRange range{std::min(col1, col2), std::min(row1, row2), std::max(col1, col2),
                          std::max(row1, row2)};
    // Whether anything changed is decided by Sheet::unmerge's result for the normalised range.
    editSheet(sheet, QStringLiteral("UnmergeCells"),
              [&](Sheet &s) { return s.unmerge(range); });
}

} // namespace lumora::cell
