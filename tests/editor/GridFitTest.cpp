// Scaling a table to its paper, and the footers and default margins of the settings.
#include "EditorFixture.h"

#include "cell/TCell.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"

#include <gtest/gtest.h>

#include <QList>

using namespace lumora;

namespace {

struct FitCase
{
    const char *name;
    int iType;
    QList<int> heights;  // rows 1 … n (tenths of a millimetre)
    QList<int> widths;   // columns 1 … n
    int left, top, right, bottom;
    int orientation;     // 0 portrait A4 (2100 × 2970), 1 landscape
    QList<int> wantHeights;
    QList<int> wantWidths;
};

// A4 portrait: 2100 wide, 2970 high; 40 is kept free beyond the margins.
const FitCase kCases[] = {
    // Heights use the top and bottom margins: 2970 - 100 - 300 - 40 = 2530 over 600.
    {"VerticalUsesTopAndBottom", 0, {100, 200, 300}, {300, 500}, 50, 100, 250, 300, 0,
     {422, 843, 1265}, {300, 500}},
    // Widths use the left and right margins: 2100 - 50 - 250 - 40 = 1760 over 800.
    {"HorizontalUsesLeftAndRight", 1, {100, 200, 300}, {300, 500}, 50, 100, 250, 300, 0,
     {100, 200, 300}, {660, 1100}},
    {"Both", 3, {100, 200, 300}, {300, 500}, 50, 100, 250, 300, 0, {422, 843, 1265},
     {660, 1100}},
    // The last row and column count; halves go to the even neighbour: 2930 / 4 = 732.5.
    {"HalvesToEven", 3, {1, 3}, {1, 1, 2}, 0, 0, 0, 0, 0, {732, 2198}, {515, 515, 1030}},
    // Landscape: the paper's height is 2100 and its width 2970.
    {"Landscape", 3, {100, 100}, {100}, 100, 100, 100, 100, 1, {930, 930}, {2730}},
    // Margins that leave no room, and rows with no height, change nothing.
    {"NoRoom", 3, {100, 200}, {300}, 1500, 1500, 1500, 1500, 0, {100, 200}, {300}},
    {"NothingToScale", 0, {0, 0}, {300}, 0, 0, 0, 0, 0, {0, 0}, {300}},
    {"EmptySheet", 3, {}, {}, 200, 250, 200, 250, 0, {}, {}},
};

// Test names and failure messages show the case by its name.
void PrintTo(const FitCase &c, std::ostream *os)
{
    *os << c.name;
}

class FitllPageWidthTest : public ::testing::TestWithParam<FitCase>
{
};

void buildSheet(cell::TCell *c, int sheet, const FitCase &f)
{
    c->SetCurSheet(sheet);
    c->SetRows(int(f.heights.size()) + 1, sheet);
    c->SetCols(int(f.widths.size()) + 1, sheet);
    for (int r = 0; r < f.heights.size(); ++r)
        c->SetRowHeight(0, f.heights.at(r), r + 1, sheet);
    for (int col = 0; col < f.widths.size(); ++col)
        c->SetColWidth(0, f.widths.at(col), col + 1, sheet);
    c->PrintSetMargin(f.left, f.top, f.right, f.bottom);
    c->PrintSetOrient(f.orientation);
}

} // namespace

TEST_P(FitllPageWidthTest, ScalesEverySheetToItsPaper)
{
    test::EditorFixture env;
    const FitCase &f = GetParam();
    TGrid grid;
    grid.ActivePage(TGridForm::Cell_TabSheet);
    cell::TCell *c = grid.GetCell();
    // Two sheets of the same shape: both are fitted, each by its own set-up.
    c->InsertSheet(1, 1);
    buildSheet(c, 0, f);
    buildSheet(c, 1, f);
    c->SetCurSheet(1);
    grid.setModified(false);

    env.messages.answer(MsgButton::Yes);
    const bool changed = grid.FitllPageWidth(f.iType);
    ASSERT_EQ(env.messages.messages().size(), 1);
    EXPECT_EQ(env.messages.last().title, kTitleHint);
    EXPECT_EQ(env.messages.last().text,
              QStringLiteral("根据页面设置的纸张大小，比例缩放表格，使表格填满整个页面."));

    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(c->GetRows(s), f.heights.size() + 1);
        EXPECT_EQ(c->GetCols(s), f.widths.size() + 1);
        for (int r = 0; r < f.wantHeights.size(); ++r)
            EXPECT_EQ(c->GetRowHeight(0, r + 1, s), f.wantHeights.at(r)) << "row " << r + 1;
        for (int col = 0; col < f.wantWidths.size(); ++col)
            EXPECT_EQ(c->GetColWidth(0, col + 1, s), f.wantWidths.at(col)) << "col " << col + 1;
    }
    const bool wantChange = f.wantHeights != f.heights || f.wantWidths != f.widths;
    EXPECT_EQ(changed, wantChange);
    EXPECT_EQ(grid.Modified(), wantChange);
    EXPECT_EQ(c->GetCurSheet(), 1);
    if (wantChange) {
        // One undo step brings every sheet back.
        c->Undo();
        for (int r = 0; r < f.heights.size(); ++r)
            EXPECT_EQ(c->GetRowHeight(0, r + 1, 0), f.heights.at(r));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FitllPageWidthTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FitCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(FitllPageWidth, AnsweredNoOrOffTheTablePageChangesNothing)
{
    test::EditorFixture env;
    TGrid grid;
    EXPECT_FALSE(grid.FitllPageWidth(3));  // no window
    grid.ActivePage(TGridForm::Cell_TabSheet);
    cell::TCell *c = grid.GetCell();
    c->SetRowHeight(0, 100, 1, 0);
    grid.setModified(false);

    env.messages.answer(MsgButton::No);
    EXPECT_FALSE(grid.FitllPageWidth(3));
    EXPECT_EQ(c->GetRowHeight(0, 1, 0), 100);
    EXPECT_FALSE(grid.Modified());

    EXPECT_FALSE(grid.FitllPageWidth(2));  // not a fitting kind: no question either
    grid.ActivePage(TGridForm::TipsTabSheet1);
    EXPECT_FALSE(grid.FitllPageWidth(3));
    EXPECT_EQ(env.messages.messages().size(), 1);

    // A read-only table is refused before anything is asked.
    grid.ActivePage(TGridForm::Cell_TabSheet);
    grid.setReadOnly(true);
    EXPECT_FALSE(grid.FitllPageWidth(3));
    EXPECT_EQ(env.messages.last().text, QStringLiteral("不能修改只读表格!"));
    EXPECT_EQ(c->GetRowHeight(0, 1, 0), 100);
}

TEST(TGrid, FootersOfTheSettingsGoOnEverySheet)
{
    test::EditorFixture env;
    TGrid grid;
    EXPECT_FALSE(grid.UpdataPageFoot());  // no window
    grid.ActivePage(TGridForm::Cell_TabSheet);
    cell::TCell *c = grid.GetCell();
    c->InsertSheet(1, 2);
    c->SetCurSheet(1);

    // No footer in the settings: the table keeps its own.
    c->PrintSetFoot(QStringLiteral("自己的"), QString(), QString());
    EXPECT_TRUE(grid.UpdataPageFoot());
    EXPECT_EQ(c->printSetup(1)->footer[0], QStringLiteral("自己的"));

    env.ini->FootM = QStringLiteral("某地区    ");
    EXPECT_TRUE(grid.UpdataPageFoot());
    const int song = c->FindFontIndex(QStringLiteral("宋体"), 0);
    ASSERT_GE(song, 0);
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        const cell::PrintSetup *p = c->printSetup(s);
        EXPECT_EQ(p->footer[0], QString());
        EXPECT_EQ(p->footer[1], QStringLiteral("某地区    "));
        EXPECT_EQ(p->footer[2], QString());
        EXPECT_EQ(p->headerFont, song);
        EXPECT_EQ(p->headerFontSize, 10);
    }
    EXPECT_EQ(c->GetCurSheet(), 1);
}

TEST(TGrid, DefaultMarginsGoOnSheetsWithRightAndBottomMargins)
{
    test::EditorFixture env;
    TGrid grid;
    grid.ActivePage(TGridForm::Cell_TabSheet);
    cell::TCell *c = grid.GetCell();
    c->InsertSheet(1, 1);
    c->SetCurSheet(1);
    // An overlay form keeps its exact margins (no right margin).
    c->PrintSetMargin(10, 10, 0, 10);
    c->SetCurSheet(0);
    env.ini->setMargins(200, 130, 60, 150);

    EXPECT_TRUE(grid.UpdataDefaultPrintMargin());
    const cell::PrintSetup *first = c->printSetup(0);
    EXPECT_EQ(first->margins[int(cell::MarginSide::Left)], 200);
    EXPECT_EQ(first->margins[int(cell::MarginSide::Top)], 130);
    EXPECT_EQ(first->margins[int(cell::MarginSide::Right)], 60);
    EXPECT_EQ(first->margins[int(cell::MarginSide::Bottom)], 150);
    EXPECT_EQ(c->printSetup(1)->margins, (std::array<int, 4>{10, 10, 0, 10}));
    EXPECT_EQ(c->GetCurSheet(), 0);

    env.ini->UpdataCelPrintMargin = false;
    env.ini->setMargins(1, 1, 1, 1);
    EXPECT_FALSE(grid.UpdataDefaultPrintMargin());
    EXPECT_EQ(c->printSetup(0)->margins[0], 200);
}
