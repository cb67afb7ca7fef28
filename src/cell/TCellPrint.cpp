// TCell: print set-up data of the current sheet. Printing itself belongs to the view library.
#include "cell/TCell.h"

namespace lumora::cell {

namespace {

constexpr int kMaxLength = 100000;  // ten metres in tenths of a millimetre

// Lengths are in tenths of a millimetre, from 0 up to and including kMaxLength.
bool validLength(int v) { return v >= 0 && v <= kMaxLength; }

} // namespace

// Returns null when the sheet does not exist, and the getters below then return 0.
const PrintSetup *TCell::printSetup(int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    return s ? &s->print() : nullptr;
}

// The four values are stored without range checks. The edit counts as a change only when the array
// differs from the stored one.
void TCell::PrintPara(int a, int b, int c, int d)
{
    const std::array<int, 4> para{a, b, c, d};
    editSheet(GetCurSheet(), QStringLiteral("PrintPara"), [&](Sheet &s) {
        return std::exchange(s.editPrint().printPara, para) != para;
    });
}

// Unlike the other setters here, this one takes an explicit sheet instead of the current sheet.
void TCell::PrintPara1(int background, int sheet)
{
    editSheet(sheet, QStringLiteral("PrintPara1"), [&](Sheet &s) {
        return std::exchange(s.editPrint().printBackground, background) != background;
    });
}

void TCell::PrintLabel(int flag, const QString &text)
{
    if (text.size() > 1024)
        return;
    editSheet(GetCurSheet(), QStringLiteral("PrintLabel"), [&](Sheet &s) {
        PrintSetup &p = s.editPrint();
        if (p.labelFlag == flag && p.labelText == text)
            return false;
        p.labelFlag = flag;
        p.labelText = text;
        return true;
    });
}

void TCell::PrintSetFoot(const QString &left, const QString &middle, const QString &right)
{
    const std::array<QString, 3> foot{left, middle, right};
    for (const QString &t : foot)
        if (t.size() > 1024)
            return;
    editSheet(GetCurSheet(), QStringLiteral("PrintSetFoot"), [&](Sheet &s) {
        return std::exchange(s.editPrint().footer, foot) != foot;
    });
}

void TCell::PrintSetHead(const QString &left, const QString &middle, const QString &right)
{
    const std::array<QString, 3> head{left, middle, right};
    for (const QString &t : head)
        if (t.size() > 1024)
            return;
    editSheet(GetCurSheet(), QStringLiteral("PrintSetHead"), [&](Sheet &s) {
        return std::exchange(s.editPrint().header, head) != head;
    });
}

void TCell::PrintSetHeadFont(int fontIndex, int size, int style, int color)
{
    // The font index is checked against the current font list, and the colour must be -1 or an RGB
    // value up to 0xFFFFFF.
    if (fontIndex < 0 || fontIndex >= GetFontCount() || size < 1
        || size > StyleBounds::kMaxFontSize || style < 0 || style > StyleBounds::kMaxFontStyle
        || color < -1 || color > 0xFFFFFF)
        return;
    editSheet(GetCurSheet(), QStringLiteral("PrintSetHeadFont"), [&](Sheet &s) {
        PrintSetup &p = s.editPrint();
        p.headerFont = fontIndex;
        p.headerFontSize = size;
        p.headerFontStyle = style;
        p.headerFontColor = color;
        // Returns true even when all four values are already set, so every accepted call counts as
        // a change.
        return true;
    });
}

int TCell::PrintGetPaperWidth() const
{
    const PrintSetup *p = printSetup(GetCurSheet());
    // In orientation 1 width and height swap: paper stored as 2100 by 2970 reports a width of
    // 2970.
    return p ? (p->orientation == 1 ? p->paperHeight : p->paperWidth) : 0;
}

int TCell::PrintGetPaperHeight() const
{
    const PrintSetup *p = printSetup(GetCurSheet());
    return p ? (p->orientation == 1 ? p->paperWidth : p->paperHeight) : 0;
}

void TCell::PrintSetPaper(int paper, int width, int height)
{
    // The paper code is held to the same 0..kMaxLength bound as the lengths.
    if (paper < 0 || paper > kMaxLength || !validLength(width) || !validLength(height))
        return;
    editSheet(GetCurSheet(), QStringLiteral("PrintSetPaper"), [&](Sheet &s) {
        PrintSetup &p = s.editPrint();
        p.paper = paper;
        p.paperWidth = width;
        p.paperHeight = height;
        return true;
    });
}

int TCell::PrintGetMargin(int side) const
{
    const PrintSetup *p = printSetup(GetCurSheet());
    // An out-of-range side gives 0.
    return p && side >= 0 && side <= 3 ? p->margins[side] : 0;
}

void TCell::PrintSetMargin(int left, int top, int right, int bottom)
{
    // The margins are placed by MarginSide rather than by argument order, so the stored array
    // follows the enum's positions.
    std::array<int, 4> m{};
    m[int(MarginSide::Left)] = left;
    m[int(MarginSide::Top)] = top;
    m[int(MarginSide::Right)] = right;
    m[int(MarginSide::Bottom)] = bottom;
    for (int v : m)
        if (!validLength(v))
            return;
    editSheet(GetCurSheet(), QStringLiteral("PrintSetMargin"), [&](Sheet &s) {
        return std::exchange(s.editPrint().margins, m) != m;
    });
}

void TCell::PrintSetOrient(int orientation)
{
    // Only 0 and 1 are accepted; 1 is the orientation that swaps the reported paper size.
    if (orientation != 0 && orientation != 1)
        return;
    editSheet(GetCurSheet(), QStringLiteral("PrintSetOrient"), [&](Sheet &s) {
        return std::exchange(s.editPrint().orientation, orientation) != orientation;
    });
}

int TCell::PrintGetOrient() const
{
    const PrintSetup *p = printSetup(GetCurSheet());
    return p ? p->orientation : 0;
}

void TCell::PrintSetScale(int percent)
{
    // The scale must be 1 to 1000 percent.
    if (percent < 1 || percent > 1000)
        return;
    editSheet(GetCurSheet(), QStringLiteral("PrintSetScale"), [&](Sheet &s) {
        return std::exchange(s.editPrint().scale, percent) != percent;
    });
}

int TCell::PrintGetScale() const
{
    const PrintSetup *p = printSetup(GetCurSheet());
    return p ? p->scale : 0;
}

void TCell::PrintSetPrintCopies(int copies)
{
    // Between 1 and 999 copies.
    if (copies < 1 || copies > 999)
        return;
    editSheet(GetCurSheet(), QStringLiteral("PrintSetPrintCopies"), [&](Sheet &s) {
        return std::exchange(s.editPrint().copies, copies) != copies;
    });
}

} // namespace lumora::cell
