// The batch dialogs offscreen, on the batch fixture's project: the host gives them the node
// lists of the project tree, an open table (with an edit not yet stored) and records what the
// window would show; the message recorder answers the questions.
#include "BatchFixture.h"

#include "batch/BatchScope.h"
#include "batch/ui/BatchHost.h"
#include "batch/ui/TFRFindetextinGridNode.h"
#include "batch/ui/TFRRenameAll.h"
#include "batch/ui/TFRSheetSetup.h"
#include "batch/ui/TFRTableNO.h"
#include "store/TStreamZip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace lumora::test {
namespace {

using namespace lumora::batch;

// Wires each BatchHost callback to the fixture's node server and to one in-memory table that plays
// the editor. It also records how many saves ran, which tables were shown, and which ids the test
// marks as ticked.
class BatchDialogs : public BatchFixture
{
protected:
    void SetUp() override
    {
        BatchFixture::SetUp();
        host.nodes = server.get();
        // Answers each scope from a project tree built on every call. Focused returns the focused
        // table only when the filter accepts 5. FollowingDown and FollowingUp walk from the
        // focused node in either direction, TickedLeaves returns the test's own list, and any
        // other scope returns every node the filter accepts.
        host.ids = [this](BatchHost::Scope scope, const std::function<bool(int)> &filter) {
            const BatchScope tree = BatchScope::project(*server);
            switch (scope) {
            case BatchHost::Scope::Focused: return filter(5) ? QList<int>{focused} : QList<int>();
            case BatchHost::Scope::FollowingDown: return tree.from(focused, true, filter);
            case BatchHost::Scope::FollowingUp: return tree.from(focused, false, filter);
            case BatchHost::Scope::TickedLeaves: return ticked;
            default: return tree.all(filter);
            }
        };
        // Every call is counted, but a write happens only when a table is open and modified.
        // Clearing the flag afterwards makes a second save write nothing, and the callback always
        // reports success.
        host.saveOpenTable = [this] {
            ++saves;
            if (openId != 0 && open.IsModified()) {
                putTable(openId, open);
                open.SetModified(false);
            }
            return true;
        };
        host.openTableId = [this] { return openId; };
        host.openTable = [this] { return &open; };
        // The sheet is set before the cell, so the cursor lands on the right sheet.
        host.moveCursor = [this](const CellPos &p) {
            open.SetCurSheet(p.sheet);
            open.MoveToCell(p.col, p.row);
        };
        // Stores the current table first so its unsaved edit survives the switch. It then loads
        // the target, makes it both open and focused, and records it in `shown`. If loading fails
        // it returns false.
        host.showCell = [this](int id, const CellPos &p) {
            host.saveOpenTable();
            if (!readTable(id, &open))
                return false;
            openId = focused = id;
            host.moveCursor(p);
            shown << id;
            return true;
        };
        // Reloads the open table when the run changed it, so the editor copy matches what is
        // stored.
        host.afterRun = [this](const QList<int> &changed) {
            if (changed.contains(openId))
                readTable(openId, &open);
        };
        // The first table is open with the company name typed over, not stored yet.
        ASSERT_TRUE(readTable(-1101, &open));
        // The arguments are column 3, row 4, sheet 0. Later tests find and replace this text to
        // show that edits not yet saved take part.
        open.SetCellString(3, 4, 0, QStringLiteral("甲建筑公司分公司"));
        open.SetModified(true);
        openId = focused = -1101;
    }

    BatchHost host;
    cell::TCell open;
    int openId = 0, focused = 0, saves = 0;
    QList<int> ticked, shown;
};

// The find tests run in order on one dialog: an empty search, a search in the open table, a search
// that moves on to a stored table, and a search past the end that then turns upward.
TEST_F(BatchDialogs, FindEmptyOpenTableStoredTablesAndTheEnd)
{
    cell::TCell ninth;
    form(ninth, QStringLiteral("二号表1"));
    ninth.SetCellString(5, 6, 1, QStringLiteral("混凝土强度"));
    putTable(-2101, ninth);
    TFRFindetextinGridNode dialog(host);
    dialog.show();
    // An empty search text is refused with a message and moves nothing.
    dialog.CbFindText->setEditText(QString());
    EXPECT_FALSE(dialog.findNext());
    EXPECT_EQ(rec.last().text, QStringLiteral("请选填写查找内容."));

    // The unsaved edit of the open table is found, in the editor, without storing.
    dialog.CbFindText->setEditText(QStringLiteral("分公司"));
    EXPECT_TRUE(dialog.findNext());
    EXPECT_EQ(open.GetCurrentCol(), 3);
    EXPECT_EQ(open.GetCurrentRow(), 4);
    // A match inside the open table moves its cursor and never calls the save callback.
    EXPECT_EQ(saves, 0);

    // One press goes on to the ninth table and opens it on the cell.
    dialog.CbFindText->setEditText(QStringLiteral("强度"));
    EXPECT_TRUE(dialog.findNext());
    // Moving to another table goes through showCell, which stores the edited first table before
    // loading -2101.
    EXPECT_EQ(shown, QList<int>{-2101});
    EXPECT_EQ(open.GetCurSheet(), 1);
    EXPECT_EQ(open.GetCurrentCol(), 5);
    EXPECT_EQ(open.GetCurrentRow(), 6);
    // The text just searched for is put first in the dropdown's history.
    EXPECT_EQ(dialog.CbFindText->itemText(0), QStringLiteral("强度"));

    // Nothing further down; going up finds the company name above, in the same table first,
    // then in 表8.
    rec.clear();
    EXPECT_FALSE(dialog.findNext());
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("已到结尾,没有找到内容.")});
    dialog.RbUp->setChecked(true);
    dialog.CbFindText->setEditText(QStringLiteral("甲建筑公司"));
    EXPECT_TRUE(dialog.findNext());
    EXPECT_EQ(openId, -2101);
    EXPECT_EQ(open.GetCurSheet(), 0);
    EXPECT_EQ(open.GetCurrentRow(), 3);
    // The next press continues upward past -2101 and stops in -1108.
    EXPECT_TRUE(dialog.findNext());
    EXPECT_EQ(openId, -1108);
}

TEST_F(BatchDialogs, ReplaceAllAskedYesAndNoKeepsTheUnsavedEdit)
{
    TFRFindetextinGridNode dialog(host);
    dialog.show();
    // Row 0 of the replace grid starts with a placeholder in column 1. Column 1 holds the text to
    // find and column 2 its replacement.
    EXPECT_EQ(dialog.StringGrid1->item(0, 1)->text(), QStringLiteral("换什么？"));
    dialog.StringGrid1->item(0, 1)->setText(QStringLiteral("甲建筑公司"));
    dialog.StringGrid1->item(0, 2)->setText(QStringLiteral("乙建筑公司"));
    dialog.ReplaceScope->setCurrentIndex(1);  // ticked
    ticked = {-1101, -1102};
    // 表1: C3 yes, C4 (the unsaved edit) yes; 表2: C3 no.
    rec.answer(MsgButton::Yes);
    rec.answer(MsgButton::Yes);
    rec.answer(MsgButton::No);
    const BatchSummary s = dialog.startReplace();
    EXPECT_EQ(s.changed, QList<int>{-1101});
    // The unsaved edit in the open table was stored and then replaced, so the stored -1101 holds
    // the new company name followed by the rest of the edit.
    EXPECT_EQ(cellText(-1101, 3, 4), QStringLiteral("乙建筑公司分公司"));
    EXPECT_EQ(cellText(-1101, 3, 3), QStringLiteral("乙建筑公司"));
    EXPECT_EQ(cellText(-1102, 3, 3), QStringLiteral("甲建筑公司"));
    EXPECT_EQ(rec.messages().at(0).text, QStringLiteral("要替换这个单元格的内容吗? "));
    EXPECT_EQ(rec.messages().at(0).title, QStringLiteral("提示"));
    // Each question showed its table: the last one asked about is open.
    EXPECT_EQ(shown, (QList<int>{-1101, -1101, -1102}));
    EXPECT_EQ(openId, -1102);
    // After the run the start button is usable again and pause is not.
    EXPECT_TRUE(dialog.BtReplaceStart->isEnabled());
    EXPECT_FALSE(dialog.BtReplacePause->isEnabled());
}

TEST_F(BatchDialogs, SeriesFromTheSelectionAndARefusedPage)
{
    open.SetCurSheet(0);
    open.MergeCells(2, 3, 3, 3, 0);
    open.SetSelectRange(2, 3, 4, 3);
    TFRFindetextinGridNode dialog(host);
    // The selection covers columns 2 to 4 of row 3. The merged pair counts once, so the series
    // grid gets two rows, and column 6 starts as "00".
    dialog.show();  // fills StringGrid2 from the selection: B3 (merged over C3) and D3
    EXPECT_EQ(dialog.StringGrid2->item(0, 2)->text(), QStringLiteral("B3"));
    EXPECT_EQ(dialog.StringGrid2->item(1, 2)->text(), QStringLiteral("D3"));
    EXPECT_EQ(dialog.StringGrid2->item(0, 6)->text(), QStringLiteral("00"));

    dialog.StringGrid2->item(0, 1)->setText(QStringLiteral("x"));
    // A page that is not a number refuses the whole run before anything is written, so -1102 stays
    // empty.
    const BatchSummary refused = dialog.startSeries();
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(rec.last().text, QStringLiteral("页号错误:x"));
    EXPECT_EQ(cellText(-1102, 2, 3), QString());

    dialog.StringGrid2->item(0, 1)->setText(QStringLiteral("0"));
    dialog.StringGrid2->item(0, 3)->setText(QStringLiteral("第"));
    dialog.StringGrid2->item(0, 5)->setText(QStringLiteral("2"));
    dialog.StringGrid2->item(0, 7)->setText(QStringLiteral("层"));
    // The second row is cleared so that only the first cell is written.
    for (int c = 1; c < 8; ++c)
        dialog.StringGrid2->item(1, c)->setText(QString());
    dialog.SeriesScope->setCurrentIndex(1);
    ticked = {-1103, -1104, -1105};
    const BatchSummary s = dialog.startSeries();
    EXPECT_EQ(s.changed.size(), 3);
    EXPECT_EQ(cellText(-1103, 2, 3), QStringLiteral("第01层"));
    EXPECT_EQ(cellText(-1104, 2, 3), QStringLiteral("第03层"));
    // With "2" in column 5 and "00" in column 6, the three ticked tables get numbers two apart and
    // padded to two digits.
    EXPECT_EQ(cellText(-1105, 2, 3), QStringLiteral("第05层"));
}

TEST_F(BatchDialogs, RenameSheetSetupAndNumbersDialogs)
{
    TFRRenameAll rename(host);
    rename.EdName->setText(QStringLiteral("第"));
    rename.EdBase->setText(QStringLiteral("1"));
    rename.EdSuffix->setText(QStringLiteral("层"));
    rename.CbPattern->setCurrentIndex(1);
    rename.CbScope->setCurrentIndex(1);
    ticked = {-2101, -2102};
    QList<QPair<int, QString>> captions;
    host.captionChanged = [&](int id, const QString &name) { captions << qMakePair(id, name); };
    // start returns how many nodes were renamed, and captionChanged fires once for each. The
    // second ticked node gets base plus one, padded to "02".
    EXPECT_EQ(rename.start(), 2);
    EXPECT_EQ(nodeName(-2102), QStringLiteral("第02层"));
    EXPECT_EQ(captions.size(), 2);
    rename.EdStep->setText(QStringLiteral("一"));
    // A step that is not an integer makes start return -1 and report why.
    EXPECT_EQ(rename.start(), -1);
    EXPECT_EQ(rec.last().text, QStringLiteral("“增幅”必须是整数。"));

    TFRSheetSetup setup;
    EXPECT_EQ(setup.SEditLMargin->text(), QStringLiteral("25"));
    setup.SEditTMargin->setText(QString());
    PageSetupJob::Margins margins;
    int orientation = -1;
    // An empty top margin makes values fail, with a message naming the top side.
    EXPECT_FALSE(setup.values(&margins, &orientation));
    EXPECT_TRUE(rec.last().text.startsWith(QStringLiteral("上")));
    setup.SEditTMargin->setText(QStringLiteral("30"));
    setup.RbLandscape->setChecked(true);
    ASSERT_TRUE(setup.values(&margins, &orientation));
    EXPECT_EQ(margins.top, 30);
    // Choosing landscape gives orientation 1.
    EXPECT_EQ(orientation, 1);

    QList<TableRenumber::Row> rows{{-1101, 5, QStringLiteral("表1"), QStringLiteral("001"), {}, {0, 5, 1}},
                                   {-1102, 5, QStringLiteral("表2"), QStringLiteral("002"), {}, {0, 5, 1}}};
    TFRTableNO numbers(rows, QStringLiteral("C1-"));
    // Column 2 shows the prefix joined to each row's stored number.
    EXPECT_EQ(numbers.SG1->item(0, 2)->text(), QStringLiteral("C1-001"));
    numbers.LE2->setText(QStringLiteral("10"));
    numbers.LE3->setText(QStringLiteral("2"));
    numbers.CB1->setCurrentIndex(1);
    ASSERT_TRUE(numbers.generate());
    // With 10 and 2 typed and the second choice picked, generate gives the second row number 008.
    EXPECT_EQ(numbers.SG1->item(1, 2)->text(), QStringLiteral("C1-008"));
    numbers.SG1->item(1, 0)->setText(QStringLiteral("新名"));
    // A name typed into column 0 is read back by rows().
    EXPECT_EQ(numbers.rows().at(1).name, QStringLiteral("新名"));
}

} // namespace
} // namespace lumora::test
