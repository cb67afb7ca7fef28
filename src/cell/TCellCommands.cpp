// TCell: the editing commands of the table editor that work on lines and sheets: erasing
// borders, the label and grid states, moving sheets, the background picture and the list of
// formula errors. Fill, clips, find and barcodes have files of their own.
#include "cell/TCell.h"

namespace lumora::cell {

// Erases borders on the current sheet, with the type picking which: 0 clears every side of each
// cell and the outline, 1 only the outline, 2 to 5 the left, right, top or bottom lines, 6 and 7
// one diagonal. Types outside 0 to 7, or a missing sheet, do nothing.
void TCell::ClearGridLine(int col1, int row1, int col2, int row2, int type)
{
    const int sheet = GetCurSheet();
    const Sheet *s = sheetAt(sheet);
    if (!s || type < 0 || type > 7)
        return;
    // Corners may come in either order and are then clamped to the sheet. For example, columns 5
    // to 2 become 2 to 5, and a col2 of 999 on a 100-column sheet becomes 99.
    if (col1 > col2)
        std::swap(col1, col2);
    if (row1 > row2)
        std::swap(row1, row2);
    col1 = std::max(col1, 0);
    row1 = std::max(row1, 0);
    col2 = std::min(col2, s->cols() - 1);
    row2 = std::min(row2, s->rows() - 1);
    // The range lies wholly outside the sheet, so there is nothing to erase.
    if (col1 > col2 || row1 > row2)
        return;
    // A line between two cells may be kept by either of them (the right side of one, the left
    // side of the next): erasing it clears both, so the neighbours outside the range lose
    // their sides that face it too.
    mDoc.edit(QStringLiteral("ClearGridLine"), [&](Book &b) {
        Sheet *sh = b.editSheet(sheet);
        bool changed = false;
        // Neighbour indices such as col1 - 1 can fall off the sheet, and isValid drops them.
        // Styles are shared by index: the cell's style is copied, edited and interned. If the same
        // index comes back, no border was there, so the cell is left alone and not counted as
        // changed.
        auto erase = [&](int c, int r, std::initializer_list<int> sides, int diagonal) {
            if (!sh->isValid(c, r))
                return;
            const int before = sh->cell(c, r).style();
            CellStyle st = b.style(before);
            for (int side : sides)
                st.borders[side] = Border();
            if (diagonal >= 0)
                st.diagonals[diagonal] = Border();
            const int index = b.internStyle(st);
            // A negative index from internStyle leaves the cell untouched.
            if (index < 0 || index == before)
                return;
            sh->editCell(c, r)->setStyle(index);
            changed = true;
        };
        for (int r = row1; r <= row2; ++r)
            for (int c = col1; c <= col2; ++c) {
                switch (type) {
                case 0:
                    erase(c, r, {BorderLeft, BorderTop, BorderRight, BorderBottom}, -1);
                    break;
                // Each cell's left line is also kept as the right side of its left neighbour, so
                // both are cleared. Types 3 to 5 do the same for the right, top and bottom lines.
                case 2:
                    erase(c, r, {BorderLeft}, -1);
                    erase(c - 1, r, {BorderRight}, -1);
                    break;
                case 3:
                    erase(c, r, {BorderRight}, -1);
                    erase(c + 1, r, {BorderLeft}, -1);
                    break;
                case 4:
                    erase(c, r, {BorderTop}, -1);
                    erase(c, r - 1, {BorderBottom}, -1);
                    break;
                case 5:
                    erase(c, r, {BorderBottom}, -1);
                    erase(c, r + 1, {BorderTop}, -1);
                    break;
                case 6:
                    erase(c, r, {}, DiagonalUp);
                    break;
                case 7:
                    erase(c, r, {}, DiagonalDown);
                    break;
                default:
                    break;
                }
            }
        // Types 1 to 7 never reach erase in the switch. Only types 0 and 1 reach this outline
        // loop.
        if (type == 0 || type == 1) {
            // The outline: the outer sides of the edge cells (type 1 keeps the inner lines).
            for (int r = row1; r <= row2; ++r) {
                erase(col1, r, {BorderLeft}, -1);
                erase(col1 - 1, r, {BorderRight}, -1);
                erase(col2, r, {BorderRight}, -1);
                erase(col2 + 1, r, {BorderLeft}, -1);
            }
            for (int c = col1; c <= col2; ++c) {
                erase(c, row1, {BorderTop}, -1);
                erase(c, row1 - 1, {BorderBottom}, -1);
                erase(c, row2, {BorderBottom}, -1);
                erase(c, row2 + 1, {BorderTop}, -1);
            }
        }
        // The callback reports whether any cell changed. The change area is one cell wider on each
        // side, clamped to the sheet, because neighbours may have been restyled.
        return changed;
    }, DocumentChange::cells(sheet, CellRange{std::max(col1 - 1, 0), std::max(row1 - 1, 0),
                                              std::min(col2 + 1, s->cols() - 1),
                                              std::min(row2 + 1, s->rows() - 1)}));
}

// A missing sheet reads as no grid.
bool TCell::GetGridLineState(int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    return s && s->view().showGrid;
}

// Returns 1 when the label row is shown, 0 when it is hidden or the sheet is missing.
int TCell::GetTopLabelState(int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    return s && s->view().showLabelRow ? 1 : 0;
}

// Returns 1 when the label column is shown, 0 when it is hidden or the sheet is missing.
int TCell::GetSideLabelState(int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    return s && s->view().showLabelCol ? 1 : 0;
}

// Returns 1 only when the edit is taken. Both indices must name sheets and differ. The current
// sheet follows its own sheet. With five sheets and current 2, moving 0 to 3 shifts it down to 1,
// and moving 4 to 1 shifts it up to 3.
int TCell::MoveSheet(int from, int to)
{
    if (!sheetAt(from) || !sheetAt(to) || from == to)
        return 0;
    return mDoc.edit(QStringLiteral("MoveSheet"), [&](Book &b) {
        const int cur = b.currentSheet();
        b.sheets().move(from, to);
        if (cur == from)
            b.setCurrentSheet(to);
        else if (from < cur && cur <= to)
            b.setCurrentSheet(cur - 1);
        else if (to <= cur && cur < from)
            b.setCurrentSheet(cur + 1);
        return true;
    }) ? 1 : 0;
}

int TCell::SetGridBackImage(int sheet, int imageIndex)
{
    // -1 is accepted alongside the indices of existing images.
    if (!sheetAt(sheet) || imageIndex < -1 || imageIndex >= GetImageCount())
        return 0;
    editSheet(sheet, QStringLiteral("SetGridBackImage"), [&](Sheet &s) {
        // Setting the image a sheet already has is reported as no change, yet the method still
        // returns 1.
        if (s.backImage() == imageIndex)
            return false;
        s.setBackImage(imageIndex);
        return true;
    });
    return 1;
}

int TCell::GetGridBackImage(int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    // -1 for a missing sheet, the same value a sheet can hold through SetGridBackImage(sheet, -1).
    return s ? s->backImage() : -1;
}

// Walks only the stored cells of each sheet, sheet by sheet, then row by row and column by column,
// from index 0. It pairs every error cell with its text.
QList<QPair<FoundCell, QString>> TCell::FormulaErrors() const
{
    QList<QPair<FoundCell, QString>> errors;
    for (int s = 0; s < GetTotalSheets(); ++s) {
        const auto &rows = sheetAt(s)->storedRows();
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c) {
                const CellData &cell = rows.at(r).at(c);
                if (cell.kind() == ValueKind::Error)
                    errors.append({FoundCell{s, c, r}, cell.text()});
            }
    }
    return errors;
}

} // namespace lumora::cell
