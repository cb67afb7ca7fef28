// TCell: fonts, colours, alignment, borders.
#include "cell/TCell.h"

namespace lumora::cell {

// Applies `change` to every cell in the rectangle as one edit named `text`, with the corners given
// in any order. For each cell it copies the style its index points to, changes the copy and checks
// it with isValidStyle, which is given the current font and palette counts. It then interns the
// copy to get an index and stores that index only where it differs. An invalid style or a negative
// index makes the callback return false at once.
void TCell::editStyle(int col1, int row1, int col2, int row2, int sheet, const QString &text,
                      const std::function<void(CellStyle &)> &change)
{
    const Sheet *s = sheetAt(sheet);
    // Both corners must lie on an existing sheet; otherwise nothing is passed to mDoc.edit.
    if (!s || !s->isValid(col1, row1) || !s->isValid(col2, row2))
        return;
    mDoc.edit(text, [&](Book &b) {
        Sheet *sh = b.editSheet(sheet);
        bool changed = false;
        for (int r = std::min(row1, row2); r <= std::max(row1, row2); ++r)
            for (int c = std::min(col1, col2); c <= std::max(col1, col2); ++c) {
                // Cells refer to styles by index, so the style is copied into a local value and
                // edited there rather than in place.
                CellStyle style = b.style(sh->cell(c, r).style());
                change(style);
                if (!isValidStyle(style, int(b.fonts().size()), int(b.palette().size())))
                    return false;
                const int index = b.internStyle(style);
                if (index < 0)
                    return false;
                // Only a new index counts as a change, so setting a value a cell already has
                // leaves `changed` false.
                if (index != sh->cell(c, r).style()) {
                    sh->editCell(c, r)->setStyle(index);
                    changed = true;
                }
            }
        // The change covers the normalised rectangle: corners (5,2) and (3,4) give columns 3 to 5
        // and rows 2 to 4.
        return changed;
    }, DocumentChange::cells(sheet, CellRange{std::min(col1, col2), std::min(row1, row2),
                                              std::max(col1, col2), std::max(row1, row2)}));
}

// Looks the name up case-insensitively in the font list and returns its position. When it is
// absent and `add` is nonzero, it adds the font in an "AddFont" edit. An empty name, a name over
// 256 characters, or `add` of 0 returns -1 when no match exists.
int TCell::FindFontIndex(const QString &name, int add)
{
    for (int i = 0; i < book().fonts().size(); ++i)
        if (book().fonts().at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    if (!add || name.isEmpty() || name.size() > 256)
        return -1;
    int index = -1;
    mDoc.edit(QStringLiteral("AddFont"), [&](Book &b) {
        // `index` keeps the value findFont returns, so a negative result is passed back to the
        // caller and the edit reports no change.
        index = b.findFont(name, true);
        return index >= 0;
    });
    return index;
}

QString TCell::GetFontName(int index) const
{
    // Any index outside the font list gives an empty string.
    return index >= 0 && index < book().fonts().size() ? book().fonts().at(index) : QString();
}

int TCell::GetFontCount() const
{
    return int(book().fonts().size());
}

void TCell::SetCellFont(int col, int row, int sheet, int fontIndex)
{
    // Each single-cell setter calls editStyle with both corners on the same cell, so the value is
    // checked and interned in the same way as for a range.
    editStyle(col, row, col, row, sheet, QStringLiteral("SetCellFont"),
              [&](CellStyle &s) { s.font = fontIndex; });
}

int TCell::GetCellFont(int col, int row, int sheet) const
{
    const CellStyle *s = styleAt(col, row, sheet);
    // Font and colour getters return -1 for a missing cell, because 0 is a valid index; the other
    // getters return 0.
    return s ? s->font : -1;
}

void TCell::SetCellFontSize(int col, int row, int sheet, int points)
{
    editStyle(col, row, col, row, sheet, QStringLiteral("SetCellFontSize"),
              [&](CellStyle &s) { s.fontSize = points; });
}

int TCell::GetCellFontSize(int col, int row, int sheet) const
{
    const CellStyle *s = styleAt(col, row, sheet);
    return s ? s->fontSize : 0;
}

void TCell::SetCellFontStyle(int col, int row, int sheet, int styleBits)
{
    editStyle(col, row, col, row, sheet, QStringLiteral("SetCellFontStyle"),
              [&](CellStyle &s) { s.fontStyle = styleBits; });
}

int TCell::GetCellFontStyle(int col, int row, int sheet) const
{
    const CellStyle *s = styleAt(col, row, sheet);
    return s ? s->fontStyle : 0;
}

void TCell::SetCellAlign(int col, int row, int sheet, int alignBits)
{
    editStyle(col, row, col, row, sheet, QStringLiteral("SetCellAlign"),
              [&](CellStyle &s) { s.align = alignBits; });
}

int TCell::GetCellAlign(int col, int row, int sheet) const
{
    const CellStyle *s = styleAt(col, row, sheet);
    return s ? s->align : 0;
}

void TCell::SetCellTextStyle(int col, int row, int sheet, int textStyle)
{
    editStyle(col, row, col, row, sheet, QStringLiteral("SetCellTextStyle"),
              [&](CellStyle &s) { s.textStyle = textStyle; });
}

int TCell::GetCellTextStyle(int col, int row, int sheet) const
{
    const CellStyle *s = styleAt(col, row, sheet);
    return s ? s->textStyle : 0;
}

void TCell::SetCellLineSpace(int col, int row, int sheet, int spacing)
{
    editStyle(col, row, col, row, sheet, QStringLiteral("SetCellLineSpace"),
              [&](CellStyle &s) { s.lineSpacing = spacing; });
}

int TCell::GetCellLineSpace(int col, int row, int sheet) const
{
    const CellStyle *s = styleAt(col, row, sheet);
    return s ? s->lineSpacing : 0;
}

void TCell::SetCellTextOrientation(int col, int row, int sheet, int orientation)
{
    // Orientations below 1 are dropped before any edit is started.
    if (orientation < 1)
        return;
    editStyle(col, row, col, row, sheet, QStringLiteral("SetCellTextOrientation"),
              [&](CellStyle &s) { s.orientation = orientation; });
}

int TCell::GetCellTextOrientation(int col, int row, int sheet) const
{
    const CellStyle *s = styleAt(col, row, sheet);
    return s ? s->orientation : 0;
}

// Takes an RGB value in 0..0xFFFFFF, not a palette index, and returns the palette position of an
// exact match. When there is no match and `add` is 0 it returns -1; otherwise it adds the colour
// in an "AddColor" edit.
int TCell::FindColorIndex(int color, int add)
{
    if (color < 0 || color > 0xFFFFFF)
        return -1;
    const int found = int(book().palette().indexOf(color));
    if (found >= 0 || !add)
        return found;
    int index = -1;
    mDoc.edit(QStringLiteral("AddColor"), [&](Book &b) {
        index = b.findColor(color, true);
        return index >= 0;
    });
    return index;
}

int TCell::GetColor(int index) const
{
    // Returns -1 for an index outside the palette, because 0 is itself a colour value.
    return index >= 0 && index < book().palette().size() ? book().palette().at(index) : -1;
}

void TCell::SetCellTextColor(int col, int row, int sheet, int colorIndex)
{
    editStyle(col, row, col, row, sheet, QStringLiteral("SetCellTextColor"),
              [&](CellStyle &s) { s.textColor = colorIndex; });
}

int TCell::GetCellTextColor(int col, int row, int sheet) const
{
    const CellStyle *s = styleAt(col, row, sheet);
    return s ? s->textColor : -1;
}

void TCell::SetCellBackColor(int col, int row, int sheet, int colorIndex)
{
    editStyle(col, row, col, row, sheet, QStringLiteral("SetCellBackColor"),
              [&](CellStyle &s) { s.backColor = colorIndex; });
}

int TCell::GetCellBackColor(int col, int row, int sheet) const
{
    const CellStyle *s = styleAt(col, row, sheet);
    return s ? s->backColor : -1;
}

void TCell::SetCellBorder(int col, int row, int sheet, int side, int style, int colorIndex)
{
    // `side` indexes the four-entry borders array, so values outside 0..3 are ignored.
    if (side < 0 || side > 3)
        return;
    editStyle(col, row, col, row, sheet, QStringLiteral("SetCellBorder"),
              [&](CellStyle &s) { s.borders[side] = Border{style, colorIndex}; });
}

int TCell::GetCellBorder(int col, int row, int sheet, int side) const
{
    const CellStyle *s = styleAt(col, row, sheet);
    // An out-of-range side gives 0, the same result as a missing cell.
    return s && side >= 0 && side <= 3 ? s->borders[side].style : 0;
}

int TCell::GetCellBorderColor(int col, int row, int sheet, int side) const
{
    const CellStyle *s = styleAt(col, row, sheet);
    return s && side >= 0 && side <= 3 ? s->borders[side].color : -1;
}

// Draws only the outline of the rectangle. Cells in the first column get a left border, cells in
// the last column a right border, cells in the first row a top border and cells in the last row a
// bottom border. For columns 2..4 and rows 1..3, cell (2,1) gets both left and top, and cell (3,2)
// is not touched.
void TCell::SetRangeBorder(int col1, int row1, int col2, int row2, int sheet, int style,
                           int colorIndex)
{
    const Sheet *s = sheetAt(sheet);
    if (!s || !s->isValid(col1, row1) || !s->isValid(col2, row2))
        return;
    const int c1 = std::min(col1, col2), c2 = std::max(col1, col2);
    const int r1 = std::min(row1, row2), r2 = std::max(row1, row2);
    const Border border{style, colorIndex};
    // The four edits run between beginGroup and endGroup under one name, and each of them passes
    // an empty name of its own.
    mDoc.beginGroup(QStringLiteral("SetRangeBorder"));
    editStyle(c1, r1, c1, r2, sheet, {}, [&](CellStyle &st) { st.borders[BorderLeft] = border; });
    editStyle(c2, r1, c2, r2, sheet, {}, [&](CellStyle &st) { st.borders[BorderRight] = border; });
    editStyle(c1, r1, c2, r1, sheet, {}, [&](CellStyle &st) { st.borders[BorderTop] = border; });
    editStyle(c1, r2, c2, r2, sheet, {}, [&](CellStyle &st) { st.borders[BorderBottom] = border; });
    mDoc.endGroup();
}

void TCell::ClearBorder(int col1, int row1, int col2, int row2, int sheet)
{
    // Resets all four sides and both diagonals to their defaults.
    editStyle(col1, row1, col2, row2, sheet, QStringLiteral("ClearBorder"), [](CellStyle &s) {
        s.borders = {};
        s.diagonals = {};
    });
}

// Works on the current sheet and takes `color` as an RGB value. Type 0–3 sets one side on every
// cell, 4 sets all four sides, 5 draws the outline, 6 sets the up diagonal and 7 the down
// diagonal. Colour -1 means no palette entry.
void TCell::DrawGridLine(int col1, int row1, int col2, int row2, int type, int style, int color)
{
    const Sheet *s = sheetAt(GetCurSheet());
    if (!s || !s->isValid(col1, row1) || !s->isValid(col2, row2) || type < 0 || type > 7
        || style < 0 || style > StyleBounds::kMaxBorderStyle || color < -1 || color > 0xFFFFFF)
        return;
    const int sheet = GetCurSheet();
    mDoc.beginGroup(QStringLiteral("DrawGridLine"));
    // The colour is looked up, or added to the palette, inside the group, so adding it belongs to
    // the same group as the border edits. If FindColorIndex fails, the lines are stored with index
    // -1.
    const int colorIndex = color < 0 ? -1 : FindColorIndex(color, 1);
    const Border line{style, colorIndex};
    if (type == 5) {
        // SetRangeBorder opens its own group inside this one.
        SetRangeBorder(col1, row1, col2, row2, sheet, style, colorIndex);
    } else {
        editStyle(col1, row1, col2, row2, sheet, QStringLiteral("DrawGridLine"),
                  [&](CellStyle &st) {
                      if (type <= 3)
                          st.borders[type] = line;
                      else if (type == 4)
                          st.borders.fill(line);
                      else
                          st.diagonals[type == 6 ? DiagonalUp : DiagonalDown] = line;
                  });
    }
    mDoc.endGroup();
}

void TCell::SetCellDiagonal(int col, int row, int sheet, int which, int style, int colorIndex)
{
    // `which` indexes the two-entry diagonals array: 0 or 1.
    if (which < 0 || which > 1)
        return;
    editStyle(col, row, col, row, sheet, QStringLiteral("SetCellDiagonal"),
              [&](CellStyle &s) { s.diagonals[which] = Border{style, colorIndex}; });
}

int TCell::GetCellDiagonal(int col, int row, int sheet, int which) const
{
    const CellStyle *s = styleAt(col, row, sheet);
    return s && which >= 0 && which <= 1 ? s->diagonals[which].style : 0;
}

} // namespace lumora::cell
