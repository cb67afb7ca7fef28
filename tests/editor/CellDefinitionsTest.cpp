// The cell definitions on documents without a window: the information fill, numbers,
// positions, marks, alternative groups, next input positions and the learning of typed values.
#include "../info/InfoFixture.h"

#include "cell/TCell.h"
#include "editor/CellDefinitions.h"
#include "editor/EditPipeline.h"

#include <QDir>
#include <QPoint>

namespace lumora::test {
namespace {

using cell::TCell;

// A form of 8 columns by 10 rows (data cells 1 … 7, 1 … 9) with a second sheet.
void makeForm(TCell &c, int sheets = 1)
{
    // ResetContent comes first, so each form starts from an empty document whatever the TCell held
    // before.
    c.ResetContent();
    // Extra sheets are inserted after the first one; with sheets == 1 nothing is added.
    if (sheets > 1)
        c.InsertSheet(1, sheets - 1);
    for (int s = 0; s < sheets; ++s) {
        c.SetCols(8, s);
        c.SetRows(10, s);
    }
    // Clearing undo and the modified flag keeps the setup edits out of the tests' Undo, CanUndo
    // and IsModified checks.
    c.DiscardUndo();
    c.SetModified(false);
}

class CellFillTest : public InfoFixture
{
protected:
    void SetUp() override
    {
        InfoFixture::SetUp();
        // The third argument is the number later passed to UpdataEngineeringInfo; this value's
        // second line must not be written.
        addItem(1001, -1, 5, QStringLiteral("工程信息工程名称"), QStringLiteral("示例大厦\n备选名称"));
        addItem(1002, -1, 5, QStringLiteral("建设单位名称"), QStringLiteral("示例建设公司"));
        // Same key as item 1002 but under 6, so filling for 5 must pick 1002.
        addItem(1003, -1, 6, QStringLiteral("建设单位名称"), QStringLiteral("另一项目的建设单位"));
        addItem(1004, -1, 5, QStringLiteral("分包单位名称"), QStringLiteral("作为信息项的分包单位"));
        // An item named like the date key, which the fill must ignore in favour of the operation
        // date.
        addItem(1005, -1, 5, QStringLiteral("日期"), QStringLiteral("2001年1月1日"));
        makeForm(doc, 3);
        doc.SetSheetLabel(1, QStringLiteral("填表说明"));
        // Padding and a trailing newline, which the fill must trim before matching the key.
        doc.SetCellNote(2, 1, 0, QStringLiteral("  工程信息工程名称 \n"));
        doc.SetCellNote(2, 2, 0, QStringLiteral("建设单位名称"));
        doc.SetCellNote(2, 3, 0, QStringLiteral("星期"));
        doc.SetCellNote(2, 4, 0, QStringLiteral("日期"));
        // A blank date template counts as empty, so the fill replaces it.
        doc.SetCellString(2, 4, 0, QStringLiteral("   年   月   日"));
        doc.SetCellNote(2, 5, 0, QStringLiteral("建设单位名称"));
        doc.SetCellInput(2, 5, 0, 5);  // read-only: skipped
        doc.SetCellNote(2, 6, 0, QStringLiteral("分包单位名称"));
        doc.SetCellNote(2, 7, 0, QStringLiteral("没有的信息项"));
        // The note set on (4, 8) then lies inside the merged area 3-4, not on its top-left cell.
        doc.MergeCells(3, 8, 4, 8, 0);
        doc.SetCellNote(4, 8, 0, QStringLiteral("建设单位名称"));  // inside a merged area
        doc.SetCellNote(2, 1, 1, QStringLiteral("建设单位名称"));  // 填表说明: skipped
        doc.SetCellNote(2, 1, 2, QStringLiteral("建设单位名称"));
        // A non-first sheet is shown, so the test can check that the fill does not switch sheets.
        doc.SetCurSheet(2);
        doc.DiscardUndo();
        doc.SetModified(false);
    }

    TCell doc;
    // 2026-12-13 is a Sunday, so the weekday cell gets 日.
    const QDate sunday{2026, 12, 13};
};

TEST_F(CellFillTest, FillsEverySheetButTheInstructionsAsOneUndoStep)
{
    // The 6 cells are (2,1), (2,2), (2,3), (2,4) and (2,6) on sheet 0, plus (2,1) on sheet 2.
    const int changed = CellDefinitions::UpdataEngineeringInfo(doc, *mInfo, 5, sunday, false);
    EXPECT_EQ(changed, 6);
    EXPECT_EQ(doc.GetCellString(2, 1, 0), QStringLiteral("示例大厦"));  // first line only
    EXPECT_EQ(doc.GetCellString(2, 2, 0), QStringLiteral("示例建设公司"));  // item 5, not 6
    EXPECT_EQ(doc.GetCellString(2, 3, 0), QStringLiteral("日"));
    // 日期 takes the operation date, never a learned item called 日期.
    EXPECT_EQ(doc.GetCellString(2, 4, 0), QStringLiteral("2026年12月13日"));
    EXPECT_EQ(doc.GetCellString(2, 5, 0), QString());
    // A key starting with 分包 is an ordinary information item.
    EXPECT_EQ(doc.GetCellString(2, 6, 0), QStringLiteral("作为信息项的分包单位"));
    EXPECT_EQ(doc.GetCellString(2, 7, 0), QString());
    EXPECT_EQ(doc.GetCellString(4, 8, 0), QString());
    EXPECT_EQ(doc.GetCellString(2, 1, 1), QString());
    EXPECT_EQ(doc.GetCellString(2, 1, 2), QStringLiteral("示例建设公司"));
    EXPECT_EQ(doc.GetCurSheet(), 2);  // the shown sheet stays
    EXPECT_TRUE(doc.IsModified());
    // A single Undo reverts cells on two sheets, and CanUndo is false after it, so the fill was
    // exactly one step.
    doc.Undo();
    EXPECT_EQ(doc.GetCellString(2, 1, 0), QString());
    EXPECT_EQ(doc.GetCellString(2, 1, 2), QString());
    EXPECT_EQ(doc.GetCellString(2, 4, 0), QStringLiteral("   年   月   日"));
    EXPECT_FALSE(doc.CanUndo());
}

TEST_F(CellFillTest, RefreshReplacesValuesAndFillKeepsThem)
{
    doc.SetCellString(2, 2, 0, QStringLiteral("手写的单位"));
    doc.SetCellString(2, 4, 0, QStringLiteral("2020年5月1日"));
    // Without the refresh flag, a cell that already holds text keeps it.
    CellDefinitions::UpdataEngineeringInfo(doc, *mInfo, 5, sunday, false);
    EXPECT_EQ(doc.GetCellString(2, 2, 0), QStringLiteral("手写的单位"));
    // The refresh returns 1: only (2,2) differs from the item, and a date that is not blank is
    // left alone.
    EXPECT_EQ(CellDefinitions::UpdataEngineeringInfo(doc, *mInfo, 5, sunday, true), 1);
    EXPECT_EQ(doc.GetCellString(2, 2, 0), QStringLiteral("示例建设公司"));
    // A date the clerk chose is kept even by a refresh.
    EXPECT_EQ(doc.GetCellString(2, 4, 0), QStringLiteral("2020年5月1日"));
    // Nothing left to change: no step.
    const int steps = doc.document().undoStack()->count();
    // When nothing changes, no empty step is pushed.
    EXPECT_EQ(CellDefinitions::UpdataEngineeringInfo(doc, *mInfo, 5, sunday, true), 0);
    EXPECT_EQ(doc.document().undoStack()->count(), steps);
}

TEST_F(CellFillTest, WithoutProjectOnlyDatesAreWritten)
{
    // With no project open, only the date and weekday keys are written.
    mProjectOpen = false;
    CellDefinitions::UpdataEngineeringInfo(doc, *mInfo, 5, sunday, false);
    EXPECT_EQ(doc.GetCellString(2, 1, 0), QString());
    EXPECT_EQ(doc.GetCellString(2, 2, 0), QString());
    EXPECT_EQ(doc.GetCellString(2, 3, 0), QStringLiteral("日"));
}

TEST_F(CellFillTest, HugeNotesAndInvalidDatesDoNotHurt)
{
    // The first line names no item, so the key on the last line is never matched.
    doc.SetCellNote(5, 5, 0, QStringLiteral("无此项") + QString(100000, u'\n') + QStringLiteral("建设单位名称"));
    doc.SetCellNote(5, 6, 0, QString(1 << 20, u'x'));
    // With an invalid date, the date and weekday cells are skipped, leaving (2,1), (2,2), (2,6)
    // and sheet 2's (2,1): 4 cells.
    EXPECT_EQ(CellDefinitions::UpdataEngineeringInfo(doc, *mInfo, 5, QDate(), false), 4);
    EXPECT_EQ(doc.GetCellString(2, 3, 0), QString());  // no date, no weekday
    EXPECT_EQ(doc.GetCellString(5, 5, 0), QString());
}

TEST(CellDefinitions, WeekdaysAndDates)
{
    const QStringList expected{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                               QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                               QStringLiteral("日")};
    // 2026-12-07 is a Monday, so the expected list runs from Monday to Sunday.
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(CellDefinitions::weekdayText(QDate(2026, 12, 7).addDays(d)), expected.at(d));
    // Month and day are written without leading zeros.
    EXPECT_EQ(CellDefinitions::dateText(QDate(2026, 1, 5)), QStringLiteral("2026年1月5日"));
    // Spaces of either width around 年, 月 and 日 still make a blank date.
    EXPECT_TRUE(CellDefinitions::isBlankDate(QStringLiteral(" 年　月 日")));
    EXPECT_FALSE(CellDefinitions::isBlankDate(QStringLiteral("2026年1月5日")));
}

TEST(CellDefinitions, NormalisedKeysAndProgramKeys)
{
    EXPECT_EQ(CellDefinitions::NormalizeNoteKey(QStringLiteral("  日期 \r\n")), QStringLiteral("日期"));
    // The list of legacy note codes is empty in this build.
    EXPECT_TRUE(CellDefinitions::legacyNoteCodes().isEmpty());
    struct Case { const char *note; bool learnable; };
    // Only a plain item key can be learned. Date and weekday keys, the program keys, a number, the
    // distribution-setting key, a key split over two lines and an empty note cannot.
    const Case cases[] = {
        {"建设单位名称", true},       {"日期", false},          {"星期", false},
        {"顺序码", false},            {"分类编码", false},      {"一层部位", false},
        {"检验批部位", false},        {"multigroup", false},    {"AssesCell", false},
        {"VariableCell", false},      {"变量打印", false},      {"12", false},
        {"不同专业信息设置电气分包单位", false},                  {"建设单位\n名称", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CellDefinitions::isLearnableNote(QString::fromUtf8(c.note)), c.learnable) << c.note;
}

TEST(CellDefinitions, NumbersAndPositionsGoToTheirKeysOnEverySheet)
{
    TCell doc;
    makeForm(doc, 2);
    doc.SetCellNote(1, 1, 0, QStringLiteral("顺序码"));
    doc.SetCellNote(3, 2, 1, QStringLiteral(" 分类编码 "));
    doc.SetCellNote(4, 4, 0, QStringLiteral("检验批部位"));
    doc.SetCellNote(5, 5, 1, QStringLiteral("施工部位"));
    // A note whose first line is a key does not count; the whole trimmed note must match.
    doc.SetCellNote(6, 6, 0, QStringLiteral("顺序码\n第二行"));  // not the whole note
    doc.SetCurSheet(1);
    doc.DiscardUndo();
    // Each call returns the number of cells written on all sheets: 2 here, one per sheet.
    EXPECT_EQ(CellDefinitions::BianHao(doc, QStringLiteral("01-02-C2-005")), 2);
    EXPECT_EQ(CellDefinitions::BuWei(doc, QStringLiteral("一层①～⑤轴")), 2);
    EXPECT_EQ(doc.GetCellString(1, 1, 0), QStringLiteral("01-02-C2-005"));
    EXPECT_EQ(doc.GetCellString(3, 2, 1), QStringLiteral("01-02-C2-005"));
    EXPECT_EQ(doc.GetCellString(6, 6, 0), QString());
    EXPECT_EQ(doc.GetCellString(4, 4, 0), QStringLiteral("一层①～⑤轴"));
    EXPECT_EQ(doc.GetCellString(5, 5, 1), QStringLiteral("一层①～⑤轴"));
    EXPECT_EQ(doc.GetCurSheet(), 1);
    // Undo reverts only the position, so BianHao and BuWei are separate undo steps.
    doc.Undo();  // the position, one step
    EXPECT_EQ(doc.GetCellString(4, 4, 0), QString());
    EXPECT_EQ(doc.GetCellString(1, 1, 0), QStringLiteral("01-02-C2-005"));
}

QString picsDir()
{
    return QStringLiteral(LUMORA_STAGE_DIR "/Pics");
}

TEST(CellDefinitions, MarksUseTheFourPicturesOnce)
{
    TCell doc;
    makeForm(doc);
    // Four pictures are added, and their base index is stored as text in the note of cell (0, 1)
    // on sheet 0.
    const int base = CellDefinitions::EnsureMarkImages(doc, picsDir());
    ASSERT_GE(base, 0);
    EXPECT_EQ(doc.GetImageCount(), base + 4);
    EXPECT_EQ(doc.GetCellNote(0, 1, 0), QString::number(base));
    // A second call finds the stored base and adds nothing.
    EXPECT_EQ(CellDefinitions::EnsureMarkImages(doc, picsDir()), base);
    struct Case { int kind, image; bool red; };
    // Kinds 1 and 2 set red text and the first two pictures, and kinds 5 and 6 set the last two
    // without red. Kinds 3, 4, 7 and 0 leave no picture (-1).
    const Case cases[] = {{1, base, true}, {2, base + 1, true}, {3, -1, false}, {4, -1, false},
                          {5, base + 2, false}, {6, base + 3, false}, {7, -1, false}, {0, -1, false}};
    for (const Case &c : cases) {
        ASSERT_TRUE(CellDefinitions::SetCellMark(doc, 2, 2, 0, c.kind, picsDir()));
        EXPECT_EQ(doc.GetCellImageIndex(2, 2, 0), c.image) << c.kind;
        // The test counts the colour value 255 as red.
        EXPECT_EQ(doc.GetColor(doc.GetCellTextColor(2, 2, 0)) == 255, c.red) << c.kind;
    }
    EXPECT_EQ(doc.GetImageCount(), base + 4);
}

TEST(CellDefinitions, ABadMarkBaseIsMadeAnew)
{
    // Not a number, no such picture, negative, and too large for an int.
    const char *const notes[] = {"abc", "99", "-1", "99999999999999999999999"};
    for (const char *note : notes) {
        TCell doc;
        makeForm(doc);
        doc.SetCellNote(0, 1, 0, QString::fromUtf8(note));
        const int base = CellDefinitions::EnsureMarkImages(doc, picsDir());
        // In each case the four pictures are added again from index 0, and the note is rewritten
        // to match.
        EXPECT_EQ(base, 0) << note;
        EXPECT_EQ(doc.GetImageCount(), 4) << note;
        EXPECT_EQ(doc.GetCellNote(0, 1, 0), QStringLiteral("0"));
    }
    TCell doc;
    makeForm(doc);
    // With no picture folder, nothing is added and no undo step is left behind.
    EXPECT_EQ(CellDefinitions::EnsureMarkImages(doc, QDir::tempPath() + QStringLiteral("/no-such-pics")), -1);
    EXPECT_EQ(doc.GetImageCount(), 0);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(CellDefinitions::SetCellMark(doc, 1, 1, 0, 1, QStringLiteral("/no-such-pics")));
}

TEST(CellDefinitions, AChoiceClearsItsAlternativesUpToTheLastColumn)
{
    TCell doc;
    makeForm(doc);  // columns 1 … 7
    const int row = 3;
    // Columns 1-2 are merged, so the walk to the left reaches the merged area through its top-left
    // cell.
    doc.MergeCells(1, row, 2, row, 0);
    for (int col : {1, 3, 4, 5, 7}) {
        // The note is matched without regard to case: "Multigroup" here, "multigroup" on column 6.
        doc.SetCellNote(col, row, 0, QStringLiteral("Multigroup"));
        doc.SetCheckCell(col, row, 0, true);
        doc.SetCheckCellValue(col, row, 0, true);
    }
    doc.SetCellNote(6, row, 0, QStringLiteral("multigroup"));
    doc.SetDroplistCell(6, row, 0, 2, QStringLiteral("√\n×"));
    doc.SetCellString(6, row, 0, QStringLiteral("√"));
    doc.DiscardUndo();
    // Choosing in column 4: 3 and the merged 1-2 on the left, 5, 6 and the last column 7.
    EXPECT_EQ(CellDefinitions::clearAlternativeGroups(doc, 0, 4, row), 5);
    for (int col : {1, 3, 5, 7})
        EXPECT_FALSE(doc.GetCheckCellValue(col, row, 0)) << col;
    EXPECT_TRUE(doc.GetCheckCellValue(4, row, 0));
    // A drop-list alternative is cleared by emptying its text.
    EXPECT_EQ(doc.GetCellString(6, row, 0), QString());
    // One Undo restores every cleared cell, so the clearing was one step.
    doc.Undo();
    EXPECT_TRUE(doc.GetCheckCellValue(7, row, 0));
    // A plain cell stops the walk.
    doc.SetCellNote(5, row, 0, QString());
    // With column 5 now a plain cell, only 3 and 1-2 on the left are cleared, giving 2.
    EXPECT_EQ(CellDefinitions::clearAlternativeGroups(doc, 0, 4, row), 2);
    EXPECT_TRUE(doc.GetCheckCellValue(7, row, 0));
    // A cell outside the sheet clears nothing.
    EXPECT_EQ(CellDefinitions::clearAlternativeGroups(doc, 0, 99, 99), 0);
}

TEST(CellDefinitions, NextInputPositionsFollowTheRowsFromColumnTwo)
{
    TCell doc;
    makeForm(doc);
    // Narrowed to cells 1 to 4 by 1 to 3 (row and column 0 lie outside the data cells).
    doc.SetCols(5, 0);
    doc.SetRows(4, 0);  // cells 1 … 4 by 1 … 3
    for (int row = 1; row <= 3; ++row)
        for (int col = 1; col <= 4; ++col)
            doc.SetCellInput(col, row, 0, 5);
    doc.SetCellInput(1, 1, 0, 0);
    doc.SetCellInput(3, 1, 0, 0);
    doc.SetCellInput(1, 2, 0, 0);  // column 1 of a later row is never a next position
    doc.SetCellInput(4, 2, 0, 0);
    doc.MergeCells(2, 3, 3, 3, 0);
    doc.SetCellInput(2, 3, 0, 0);
    doc.SetCellInput(3, 3, 0, 0);  // inside the merged area: not a top-left cell
    // Each editable top-left cell except the last one gets a link: 4 links.
    EXPECT_EQ(CellDefinitions::setNextInputPositions(doc), 4);
    struct Case { int col, row, nextCol, nextRow; };
    // (1,1) goes to (3,1). From (3,1), column 4 of row 1 is read-only, so the walk moves to row 2
    // and reaches (4,2) after skipping columns 2 and 3. (4,2) goes to the merged top-left cell
    // (2,3).
    const Case cases[] = {{1, 1, 3, 1}, {3, 1, 4, 2}, {1, 2, 4, 2}, {4, 2, 2, 3}};
    for (const Case &c : cases) {
        int nc = -1, nr = -1;
        ASSERT_TRUE(doc.GetCellNextPos(c.col, c.row, 0, nc, nr)) << c.col << "," << c.row;
        EXPECT_EQ(QPoint(nc, nr), QPoint(c.nextCol, c.nextRow)) << c.col << "," << c.row;
    }
    int nc = 0, nr = 0;
    // The last editable cell has no next position: either the call fails or it gives (0,0).
    EXPECT_FALSE(doc.GetCellNextPos(2, 3, 0, nc, nr) && (nc || nr));
}

class LearningTest : public InfoFixture
{
protected:
    void SetUp() override
    {
        InfoFixture::SetUp();
        makeForm(doc);
        // Values are learned only from cells with this background.
        const int blue = doc.FindColorIndex(EditPipeline::kAutoFillBlue, 1);
        for (int row = 1; row <= 5; ++row)
            doc.SetCellBackColor(2, row, 0, blue);
        doc.SetCellNote(2, 1, 0, QStringLiteral("监理单位名称"));
        doc.SetCellNote(2, 2, 0, QStringLiteral("日期"));
        doc.SetCellNote(2, 3, 0, QStringLiteral("监理单位\n名称"));
        doc.SetCellNote(2, 4, 0, QStringLiteral("不同专业信息设置电气分包单位"));
        // This cell keeps a white background, so a value typed into it is not learned.
        doc.SetCellNote(3, 1, 0, QStringLiteral("设计单位名称"));  // white: not learned
    }
    TCell doc;
};

TEST_F(LearningTest, ATypedValueBelongsToTheCurrentProjectItemAndFillsTheNextTable)
{
    QString error;
    // The value becomes an item of the number passed in (7), not of 0.
    EXPECT_EQ(EditPipeline::learn(doc, 0, 2, 1, QStringLiteral("示例监理公司"), *mInfo, 7, &error),
              EditPipeline::Learned::Learned);
    // Rows 2 to 4 hold the date key, the key split over two lines and the distribution-setting
    // key, none of which can be learned.
    for (int row = 2; row <= 4; ++row)
        EXPECT_EQ(EditPipeline::learn(doc, 0, 2, row, QStringLiteral("2026年1月1日"), *mInfo, 7, &error),
                  EditPipeline::Learned::Nothing) << row;
    EXPECT_EQ(EditPipeline::learn(doc, 0, 3, 1, QStringLiteral("某设计院"), *mInfo, 7, &error),
              EditPipeline::Learned::Nothing);
    const QList<InfoRow> rows = rowsOf(7);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().NodeName, QStringLiteral("监理单位名称"));
    EXPECT_EQ(rows.first().UID, -1);
    EXPECT_TRUE(rowsOf(0).isEmpty());
    // An existing value is not replaced by a later typing.
    EditPipeline::learn(doc, 0, 2, 1, QStringLiteral("别的公司"), *mInfo, 7, &error);
    QString value;
    ASSERT_TRUE(mInfo->ProjectItemValue(QStringLiteral("监理单位名称"), 7, &value));
    EXPECT_EQ(value, QStringLiteral("示例监理公司"));
    // The next table of that item gets it; another item's does not.
    TCell next;
    makeForm(next);
    next.SetCellNote(1, 1, 0, QStringLiteral("监理单位名称"));
    // The learned item belongs to 7 only, so filling for 8 writes nothing.
    EXPECT_EQ(CellDefinitions::UpdataEngineeringInfo(next, *mInfo, 8, QDate(), false), 0);
    EXPECT_EQ(CellDefinitions::UpdataEngineeringInfo(next, *mInfo, 7, QDate(), false), 1);
    EXPECT_EQ(next.GetCellString(1, 1, 0), QStringLiteral("示例监理公司"));
}

TEST(EditPipelineTest, HooksRunInOrderInsideOneStepAndFormulasFollow)
{
    TCell doc;
    makeForm(doc);
    // B1 is cell (2, 1), so after the edit below this formula gives 21 * 2 = 42.
    doc.SetFormula(3, 1, 0, QStringLiteral("B1*2"));
    doc.DiscardUndo();
    QStringList calls;
    EditPipelineHooks hooks;
    // The hook writes to another cell; the single Undo below shows that this write is part of the
    // same step.
    hooks.evaluateValue = [&](TCell &c, int sheet, int col, int row) {
        calls << QStringLiteral("evaluate %1").arg(c.GetCellString(col, row, sheet));
        c.SetCellString(4, 1, sheet, QStringLiteral("合格"));
    };
    hooks.afterEdit = [&](TCell &c, int sheet, int col, int row) {
        calls << QStringLiteral("after %1 %2 %3 %4").arg(c.GetCellString(col, row, sheet)).arg(sheet).arg(col).arg(row);
    };
    // The last argument turns evaluation on; evaluate runs before afterEdit.
    ASSERT_TRUE(EditPipeline::apply(doc, 0, 2, 1, QStringLiteral("21"), hooks, true));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("evaluate 21"), QStringLiteral("after 21 0 2 1")}));
    EXPECT_DOUBLE_EQ(doc.GetCellDouble(3, 1, 0), 42);
    // One Undo removes both the typed value and the hook's write.
    doc.Undo();
    EXPECT_EQ(doc.GetCellString(2, 1, 0), QString());
    EXPECT_EQ(doc.GetCellString(4, 1, 0), QString());
    EXPECT_FALSE(doc.CanUndo());
    // Evaluation switched off; the same text again changes nothing.
    calls.clear();
    // With evaluation off, only afterEdit runs.
    ASSERT_TRUE(EditPipeline::apply(doc, 0, 2, 1, QStringLiteral("5"), hooks, false));
    EXPECT_EQ(calls.size(), 1);
    // Applying the same text a second time returns false.
    EXPECT_FALSE(EditPipeline::apply(doc, 0, 2, 1, QStringLiteral("5"), hooks, false));
    // A column outside the sheet returns false.
    EXPECT_FALSE(EditPipeline::apply(doc, 0, 99, 1, QStringLiteral("5"), hooks, false));
    // Empty hooks are fine.
    EXPECT_TRUE(EditPipeline::apply(doc, 0, 2, 2, QStringLiteral("=B1+1"), EditPipelineHooks{}, true));
    // With B1 now 5, the formula gives 6 even though the hooks are empty.
    EXPECT_DOUBLE_EQ(doc.GetCellDouble(2, 2, 0), 6);
}

} // namespace
} // namespace lumora::test
