// The participant chooser window, driven offscreen: the grid, the default mark, moving rows,
// choosing into a table, and storing whenever edits could otherwise be lost.
#include "InfoFixture.h"

#include "cell/TCell.h"
#include "info/ui/TFRSelectBaseMessage.h"
#include "platform/MessageRecorder.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace lumora::test {
namespace {

// An electric-discipline subcontractor key used by several tests.
const QString kElectric = QStringLiteral("不同专业信息设置电气分包单位");

// SetUp gives the table cells keyed to the electric discipline at (1,1), (2,1) and (3,1), and a
// "给排水" key at (1,2), so choosing can be checked cell by cell.
class ParticipantChooserTest : public InfoFixture
{
protected:
    void SetUp() override
    {
        InfoFixture::SetUp();
        mChooser = std::make_unique<TFRSelectBaseMessage>(mConnections);
        mCell.SetCols(4, 0);
        mCell.SetRows(3, 0); // rows count the label row 0
        mCell.SetCellNote(1, 1, 0, QStringLiteral("不同专业信息设置电气分包单位"));
        mCell.SetCellNote(2, 1, 0, QStringLiteral("不同专业信息设置电气分包项目经理"));
        mCell.SetCellNote(1, 2, 0, QStringLiteral("不同专业信息设置给排水分包单位"));
        mCell.SetCellNote(3, 1, 0, QStringLiteral("不同专业信息设置电气施工班组长"));
    }

    void TearDown() override
    {
        // The chooser is destroyed before the fixture's own teardown runs, while the fixture's
        // connections still exist.
        mChooser.reset();
        InfoFixture::TearDown();
    }

    void type(int row, int column, const QString &text)
    {
        // The item must already exist; this does not create one.
        mChooser->StringGrid1->item(row, column)->setText(text);
    }

    QString text(int row, int column) const
    {
        const QTableWidgetItem *item = mChooser->StringGrid1->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }

    int storedRows(const QString &table)
    {
        return int(mProject.queryInt(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)));
    }

    MessageRecorder mMessages;
    ScopedMessageService mService{&mMessages};
    std::unique_ptr<TFRSelectBaseMessage> mChooser;
    cell::TCell mCell;
};

TEST_F(ParticipantChooserTest, ShowsTheGridOfTheKeysDiscipline)
{
    QWidget termChooser;
    termChooser.show();
    // Opening the chooser hides any registered companion window, as the check on termChooser
    // shows.
    TFRSelectBaseMessage::registerCompanionWindow(&termChooser);
    // Mode 1 with an electric subcontractor key gives discipline "电气", the D_ItemInfoSub table and
    // six columns. The mark column is last, 30 wide, and the window sits at (0, 100).
    ASSERT_TRUE(mChooser->open(1, QStringLiteral("不同专业信息设置电气分包单位负责人"), &mCell));
    EXPECT_FALSE(termChooser.isVisible());
    EXPECT_TRUE(mChooser->isVisible());
    EXPECT_EQ(mChooser->windowTitle(), QStringLiteral("选择项目基本信息"));
    EXPECT_EQ(mChooser->pos(), QPoint(0, 100));
    EXPECT_EQ(mChooser->ZYMC, QStringLiteral("电气"));
    EXPECT_EQ(mChooser->tablename, QStringLiteral("D_ItemInfoSub"));
    QTableWidget *grid = mChooser->StringGrid1;
    ASSERT_EQ(grid->columnCount(), 6);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("分包单位名称"));
    EXPECT_EQ(grid->horizontalHeaderItem(5)->text(), QStringLiteral("默认"));
    EXPECT_EQ(grid->columnWidth(0), 30);
    EXPECT_EQ(grid->columnWidth(3), 100);
    EXPECT_EQ(grid->columnWidth(5), 30);
    // No stored row: one empty row marked as the default.
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(text(0, 5), QStringLiteral("yes"));
    // The mark column can only be toggled by clicking, never typed into; the name columns stay
    // editable.
    EXPECT_FALSE(grid->item(0, 5)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);

    // Mode 2 with a "给排水" crew key switches the same grid to four columns, with the mark column
    // now at index 3.
    ASSERT_TRUE(mChooser->open(2, QStringLiteral("不同专业信息设置给排水施工班组长"), &mCell));
    EXPECT_EQ(mChooser->ZYMC, QStringLiteral("给排水"));
    ASSERT_EQ(grid->columnCount(), 4);
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QStringLiteral("专业工长"));
    EXPECT_EQ(grid->columnWidth(3), 30);
    // Nothing typed: nothing stored.
    EXPECT_EQ(storedRows(QStringLiteral("D_ItemInfoSub")), 0);
    // Hiding with nothing typed stores nothing.
    mChooser->hide();
}

TEST_F(ParticipantChooserTest, MarksOneDefaultAndMovesRowsButNotTheirIds)
{
    ASSERT_TRUE(mChooser->open(1, kElectric, &mCell));
    type(0, 1, QStringLiteral("甲"));
    mChooser->addButton->click();
    type(1, 1, QStringLiteral("乙"));
    mChooser->addButton->click();
    type(2, 1, QStringLiteral("丙"));
    // Rows added after the first start unmarked.
    EXPECT_EQ(text(2, 5), QStringLiteral("no"));
    // A click on the mark column of the third row.
    QTableWidget *grid = mChooser->StringGrid1;
    const QRect cell = grid->visualRect(grid->model()->index(2, 5));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // Clicking the mark cell of one row moves the single "yes" there and clears the others.
    EXPECT_EQ(text(0, 5), QStringLiteral("no"));
    EXPECT_EQ(text(1, 5), QStringLiteral("no"));
    EXPECT_EQ(text(2, 5), QStringLiteral("yes"));

    grid->setCurrentCell(2, 1);
    // Down is disabled on the last row.
    EXPECT_FALSE(mChooser->downButton->isEnabled());
    // Moving a row carries its text and its mark along, and the selection follows it.
    mChooser->upButton->click();
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(text(1, 1), QStringLiteral("丙"));
    EXPECT_EQ(text(1, 5), QStringLiteral("yes"));
    EXPECT_EQ(text(2, 1), QStringLiteral("乙"));
    mChooser->upButton->click();
    // Up is disabled on the first row.
    EXPECT_FALSE(mChooser->upButton->isEnabled());
    mChooser->downButton->click();
    EXPECT_EQ(grid->currentRow(), 1);

    // Closing stores: the ticked row is the discipline's default.
    mChooser->quitButton->click();
    EXPECT_FALSE(mChooser->isVisible());
    // Storing clears the modified flag, and the ticked row "丙" becomes the discipline's default
    // value.
    EXPECT_FALSE(mChooser->isModified());
    QString value;
    ASSERT_TRUE(mInfo->DefaultSubcontractorValue(kElectric, 0, &value));
    EXPECT_EQ(value, QStringLiteral("丙"));
    EXPECT_EQ(storedRows(QStringLiteral("D_ItemInfoSub")), 3);
    // After storing, the first column of the first row is filled.
    EXPECT_FALSE(text(0, 0).isEmpty());
}

TEST_F(ParticipantChooserTest, ChoosingFillsTheDisciplinesCellsAndReopeningKeepsTheEdits)
{
    ASSERT_TRUE(mChooser->open(1, kElectric, &mCell));
    type(0, 1, QStringLiteral("电气公司"));
    type(0, 2, QStringLiteral("经理"));
    // Opened for a crew key before anything was chosen: the first edits are stored first.
    ASSERT_TRUE(mChooser->open(2, QStringLiteral("不同专业信息设置电气施工班组长"), &mCell));
    // Opening for another key stores the pending edits first, so the electric row exists before
    // anything was chosen.
    EXPECT_EQ(storedRows(QStringLiteral("D_ItemInfoSub")), 1);
    type(0, 1, QStringLiteral("班组长"));
    mChooser->StringGrid1->setCurrentCell(0, 1);
    // Choosing writes the current row into the cell carrying the crew key, stores the crew row in
    // D_ItemInfoGZ and hides the chooser.
    mChooser->chooseButton->click();
    EXPECT_FALSE(mChooser->isVisible());
    EXPECT_EQ(storedRows(QStringLiteral("D_ItemInfoGZ")), 1);
    EXPECT_EQ(mCell.GetCellString(3, 1, 0), QStringLiteral("班组长"));

    ASSERT_TRUE(mChooser->open(1, kElectric, &mCell));
    EXPECT_EQ(text(0, 1), QStringLiteral("电气公司"));
    mChooser->StringGrid1->setCurrentCell(0, 2);
    // The current column is 2, yet both electric cells get filled from the row. The "给排水" cell
    // (1,2) stays empty.
    mChooser->chooseButton->click();
    EXPECT_EQ(mCell.GetCellString(1, 1, 0), QStringLiteral("电气公司"));
    EXPECT_EQ(mCell.GetCellString(2, 1, 0), QStringLiteral("经理"));
    EXPECT_EQ(mCell.GetCellString(1, 2, 0), QString());

    // A read-only table gets nothing; a table replaced meanwhile neither.
    mCell.Undo();
    mCell.WorkbookReadonly = true;
    ASSERT_TRUE(mChooser->open(1, kElectric, &mCell));
    mChooser->chooseButton->click();
    EXPECT_EQ(mCell.GetCellString(1, 1, 0), QString());
    mCell.WorkbookReadonly = false;
    ASSERT_TRUE(mChooser->open(1, kElectric, &mCell));
    // Replacing the table's content drops the chooser's link to it (Cell1() becomes null), so the
    // choose writes nothing and raises no message.
    mCell.ReadFromBuffer(cell::TCell().SaveToBuffer());
    EXPECT_EQ(mChooser->Cell1(), nullptr);
    mChooser->chooseButton->click();
    EXPECT_EQ(mCell.GetCellString(1, 1, 0), QString());
    EXPECT_TRUE(mMessages.texts().isEmpty()) << mMessages.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(ParticipantChooserTest, HidingStoresAndAFailedStoreKeepsTheGrid)
{
    ASSERT_TRUE(mChooser->open(1, kElectric, &mCell));
    type(0, 1, QStringLiteral("甲"));
    // Hiding stores the typed row just as quitting does.
    mChooser->hide();
    EXPECT_EQ(storedRows(QStringLiteral("D_ItemInfoSub")), 1);

    ASSERT_TRUE(mChooser->open(1, kElectric, &mCell));
    type(0, 1, QStringLiteral("乙"));
    // Renaming a column the store uses makes the next store fail.
    ASSERT_TRUE(mProject.exec(QStringLiteral("ALTER TABLE D_ItemInfoSub RENAME COLUMN JSFJR TO JSFJR_OLD")));
    // Closing is refused, the message says why, the typing stays.
    mChooser->quitButton->click();
    EXPECT_TRUE(mChooser->isVisible());
    EXPECT_TRUE(mChooser->isModified());
    ASSERT_FALSE(mMessages.texts().isEmpty());
    EXPECT_TRUE(mMessages.last().text.startsWith(QStringLiteral("Error in save")));
    EXPECT_EQ(text(0, 1), QStringLiteral("乙"));
    // Opening for another key keeps the grid on screen too.
    ASSERT_TRUE(mChooser->open(2, QStringLiteral("不同专业信息设置电气施工班组长"), &mCell));
    // The failed store keeps the chooser on mode 1 with the typed text, even though it was opened
    // for a crew key.
    EXPECT_EQ(mChooser->Fworkmode, 1);
    EXPECT_EQ(text(0, 1), QStringLiteral("乙"));

    ASSERT_TRUE(mProject.exec(QStringLiteral("ALTER TABLE D_ItemInfoSub RENAME COLUMN JSFJR_OLD TO JSFJR")));
    mChooser->quitButton->click();
    EXPECT_FALSE(mChooser->isVisible());
    // After the column is restored, quitting stores. The table holds one row, now "乙", so the
    // earlier "甲" row was replaced rather than joined by a second.
    EXPECT_EQ(mProject.queryInt(QStringLiteral("SELECT COUNT(*) FROM D_ItemInfoSub WHERE FBDWMC = '乙'")), 1);
    EXPECT_EQ(storedRows(QStringLiteral("D_ItemInfoSub")), 1);
}

} // namespace
} // namespace lumora::test
