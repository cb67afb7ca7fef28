// Inspection lots through the whole program: values typed into a new formwork lot through the
// editor are marked as they are entered, the page evaluation (F12) writes its verdict, the
// statistics of the lot's folder (F10) make a 分项 list that carries the lot, the default print
// margins and the project's information, and all of it is there after save and reopen. A
// read-only table refuses the evaluation; the inspection request form is prepared as every new
// table is. Real windows on the offscreen platform; the message recorder answers the dialogs.
#include "ProgramFixture.h"

#include "base/TAppIni.h"
#include "cell/TCell.h"
#include "cell/model/PrintSetup.h"
#include "cell/render/CellExport.h"
#include "editor/ui/TGrid.h"
#include "info/TInfoServer.h"
#include "lots/LotEvaluation.h"
#include "lots/LotMarks.h"
#include "lots/ui/TFRJYPFiLLCeLL.h"
#include "shell/ui/TMainForm.h"
#include "store/ui/TTreeNode.h"
#include "tree/ui/TTreeView1Form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace lumora::test {
namespace {

// The formwork lot's first measured row of 模板安装允许偏差 (轴线位置, at most 5): values in
// M25..V25, its definition in H25; the lot's position in T4 and its verdicts in E34 and E36.
constexpr int kRow = 25, kFirstValue = 13, kPositionCol = 20, kPositionRow = 4;
constexpr int kVerdictCol = 5, kVerdictRow = 34, kConclusionRow = 36;
// The 分项 list: 工程名称 in C2, the first lot's 部位 in G7 and its 结果 in I7.
constexpr int kListNameCol = 3, kListNameRow = 2, kListRow = 7, kListPosCol = 7, kListResultCol = 9;

const QString kProjectName = QStringLiteral("第一中学教学楼");

class LotsEndToEnd : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_NE(TAppIni::instance(), nullptr);
        // Margins no form has of its own, to see that new tables take them.
        TAppIni::instance()->setMargins(123, 111, 77, 99);
    }

    cell::TCell &table() { return *grid().GetCell(); }
    QString text(int col, int row) { return table().GetCellString(col, row, 0); }
    int mark(int col, int row) { return lots::LotMarks::markOf(table(), col, row, 0); }

    void evaluatePage()
    {
        QAction *f12 = gridAction("PianchaPingDing");
        ASSERT_NE(f12, nullptr);
        EXPECT_EQ(f12->shortcut(), QKeySequence(Qt::Key_F12));
        f12->trigger();
        QApplication::processEvents();
    }

    // The project's name in its information, as the new-project dialog would have stored it.
    void nameTheProject()
    {
        TInfoServer info;
        QString error;
        ASSERT_TRUE(info.SetVar(QStringLiteral("工程信息工程名称"), QStringLiteral("Value"), kProjectName,
                                TInfoServer::currentItem(), &error))
            << qPrintable(error);
    }

    // Whether a cell of the shown table's first sheet holds `value`.
    bool holds(const QString &value)
    {
        for (int row = 1; row < table().GetRows(0); ++row)
            for (int col = 1; col < table().GetCols(0); ++col)
                if (text(col, row) == value)
                    return true;
        return false;
    }

    void expectDefaultMargins(const QString &what)
    {
        const cell::PrintSetup *p = table().printSetup(0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->margins[int(cell::MarginSide::Left)], 123) << qPrintable(what);
        EXPECT_EQ(p->margins[int(cell::MarginSide::Top)], 111) << qPrintable(what);
        EXPECT_EQ(p->margins[int(cell::MarginSide::Right)], 77) << qPrintable(what);
        EXPECT_EQ(p->margins[int(cell::MarginSide::Bottom)], 99) << qPrintable(what);
    }

    void expectNoErrors()
    {
        for (const MsgRequest &m : rec.messages())
            EXPECT_NE(m.icon, MsgIcon::Error) << qPrintable(m.text);
    }
};

TEST_F(LotsEndToEnd, TypedValuesAreMarkedEvaluatedCountedAndKeptAcrossReopening)
{
    newProjectWithFormworkLot();
    if (HasFatalFailure())
        return;
    nameTheProject();
    QTreeWidgetItem *lot = tree().TV3->currentItem();
    ASSERT_NE(lot, nullptr);
    ASSERT_NE(TTreeNode::dataOf(lot), nullptr);
    const int lotId = TTreeNode::dataOf(lot)->id; // new nodes count down from -1001
    typeInto(kPositionCol, kPositionRow, QStringLiteral("3层顶板"));
    EXPECT_EQ(text(kPositionCol, kPositionRow), QStringLiteral("3层顶板"));

    // Each value is evaluated as it is entered (ZDPingDing is on): 7 is beyond 5, 3 is not.
    ASSERT_TRUE(TAppIni::instance()->ZDPingDing);
    typeInto(kFirstValue, kRow, QStringLiteral("3"));
    typeInto(kFirstValue + 1, kRow, QStringLiteral("7"));
    EXPECT_EQ(text(kFirstValue + 1, kRow), QStringLiteral("7"));
    EXPECT_EQ(mark(kFirstValue, kRow), 0);
    EXPECT_EQ(mark(kFirstValue + 1, kRow), 1) << "the failing value was not marked as it was entered";

    // F12: one of two passes, below the pass rate: the lot fails.
    evaluatePage();
    EXPECT_EQ(rec.last().text, QStringLiteral("这一页评定: 不合格"));
    EXPECT_EQ(text(kVerdictCol, kVerdictRow), QStringLiteral("不合格"));
    EXPECT_EQ(text(kVerdictCol, kConclusionRow), QStringLiteral("不同意验收"));
    EXPECT_EQ(mark(kFirstValue + 1, kRow), 1);

    // The value corrected: its mark goes as it is entered, and the page passes.
    typeInto(kFirstValue + 1, kRow, QStringLiteral("4"));
    EXPECT_EQ(mark(kFirstValue + 1, kRow), 0) << "the corrected value kept its mark";
    evaluatePage();
    EXPECT_EQ(rec.last().text, QStringLiteral("这一页评定: 合格"));
    EXPECT_EQ(text(kVerdictCol, kVerdictRow), lots::LotEvaluation::kVerdictPass);
    EXPECT_EQ(text(kVerdictCol, kConclusionRow), QStringLiteral("同意验收"));
    for (int col = kFirstValue; col < kFirstValue + 10; ++col)
        EXPECT_EQ(mark(col, kRow), 0) << col;
    // A failing value again, to see the mark survive storing.
    typeInto(kFirstValue + 2, kRow, QStringLiteral("-9"));
    EXPECT_EQ(mark(kFirstValue + 2, kRow), 1);

    // F10 on the lot's folder, answering Yes: the open table is stored first and counted.
    QTreeWidgetItem *folder = lot->parent();
    ASSERT_NE(folder, nullptr);
    tree().setCurTV(tree().TV3);
    tree().TV3->setCurrentItem(folder);
    tree().TV3->clearSelection();
    folder->setSelected(true);
    QApplication::processEvents();
    QAction *f10 = tree().action(QStringLiteral("Tree_AddFengXiangJianYanPeiFile"));
    ASSERT_NE(f10, nullptr);
    EXPECT_EQ(f10->shortcut(), QKeySequence(Qt::Key_F10));
    const int before = int(rec.messages().size());
    rec.answer(MsgButton::Yes);
    f10->trigger();
    QApplication::processEvents();
    bool asked = false;
    for (int i = before; i < int(rec.messages().size()); ++i)
        asked = asked || (rec.messages().at(i).title == QStringLiteral("分部(子分部)统计")
                          && rec.messages().at(i).buttons.testFlag(MsgButton::Yes));
    EXPECT_TRUE(asked) << "the statistics did not ask";
    // The 分部 and 子分部 summaries and the 分项 list (the project's own summary tables are
    // older); the first made is shown. Each new table has the default margins and the
    // project's name.
    const QStringList made{QStringLiteral("主体结构分部工程质量验收记录"), QStringLiteral("混凝土结构子分部工程质量验收记录"),
                           QStringLiteral("模板分项工程质量验收记录")};
    const int types[] = {109, 108, 107};
    ASSERT_NE(tree().TV3->currentItem(), nullptr);
    EXPECT_EQ(tree().TV3->currentItem()->text(0), made.first());
    for (int i = 0; i < made.size(); ++i) {
        QTreeWidgetItem *summary = findItem(tree().TV3, made.at(i));
        ASSERT_NE(summary, nullptr) << "no " << qPrintable(made.at(i)) << " was made";
        const TNodeData *d = TTreeNode::dataOf(summary);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->NodeType, types[i]);
        EXPECT_LT(d->id, lotId) << "not made by this run";
        tree().TV3->setCurrentItem(summary);
        QApplication::processEvents();
        ASSERT_EQ(grid().ID(), d->id);
        expectDefaultMargins(made.at(i));
        EXPECT_TRUE(holds(kProjectName)) << qPrintable(made.at(i)) << " lacks the project's name";
    }
    const QString listName = made.last();
    EXPECT_EQ(text(kListPosCol, kListRow), QStringLiteral("3层顶板"));
    EXPECT_FALSE(text(kListResultCol, kListRow).isEmpty());
    EXPECT_EQ(text(kListNameCol, kListNameRow), kProjectName) << "the new list lacks the project's information";
    expectDefaultMargins(QStringLiteral("the new 分项 list"));
    const QString listResult = text(kListResultCol, kListRow);

    // Save, close, reopen: the lot and the list are as they were.
    const QString project = tmp.file(QStringLiteral("User/检验批往返.PST"));
    rec.answerFile(project);
    program->mainForm().File_SaveASProject();
    program->mainForm().File_CloseProject();
    ASSERT_TRUE(program->mainForm().OpenProject(project));
    QTreeWidgetItem *again = findItem(tree().TV3, listName);
    ASSERT_NE(again, nullptr) << "the list is gone after reopening";
    tree().TV3->setCurrentItem(again);
    QApplication::processEvents();
    EXPECT_EQ(text(kListPosCol, kListRow), QStringLiteral("3层顶板"));
    EXPECT_EQ(text(kListResultCol, kListRow), listResult);
    EXPECT_EQ(text(kListNameCol, kListNameRow), kProjectName);
    expectDefaultMargins(QStringLiteral("the reopened 分项 list"));
    QTreeWidgetItem *lotAgain = findItem(tree().TV3, QStringLiteral("3层顶板模板安装"));
    ASSERT_NE(lotAgain, nullptr);
    tree().TV3->setCurrentItem(lotAgain);
    QApplication::processEvents();
    EXPECT_EQ(text(kFirstValue + 1, kRow), QStringLiteral("4"));
    EXPECT_EQ(text(kVerdictCol, kVerdictRow), lots::LotEvaluation::kVerdictPass);
    EXPECT_EQ(mark(kFirstValue + 2, kRow), 1) << "the mark was not stored";
    expectNoErrors();
}

TEST_F(LotsEndToEnd, AnEnteredValueIsMarkedByTheSettings)
{
    newProjectWithFormworkLot();
    if (HasFatalFailure())
        return;
    TAppIni &ini = *TAppIni::instance();
    struct Case {
        bool automatic, national;
        int mark;
    };
    // Off: nothing until F12; on: the triangle of the national or the circle of the
    // enterprise standard.
    const Case cases[] = {{false, true, 0}, {true, true, 1}, {true, false, 2}};
    int col = kFirstValue;
    for (const Case &c : cases) {
        ini.ZDPingDing = c.automatic;
        ini.JYPanGB = c.national;
        typeInto(col, kRow, QStringLiteral("7"));
        EXPECT_EQ(text(col, kRow), QStringLiteral("7"));
        EXPECT_EQ(mark(col, kRow), c.mark) << "ZDPingDing " << c.automatic << ", JYPanGB " << c.national;
        ++col;
    }
    ini.ZDPingDing = true;
    ini.JYPanGB = true;
}

TEST_F(LotsEndToEnd, AReadOnlyTableRefusesTheEvaluation)
{
    newProjectWithFormworkLot();
    if (HasFatalFailure())
        return;
    typeInto(kFirstValue, kRow, QStringLiteral("7"));
    grid().setReadOnly(true);
    evaluatePage();
    EXPECT_EQ(rec.last().text, QStringLiteral("不能修改只读表格!"));
    EXPECT_EQ(rec.last().icon, MsgIcon::Error);
    EXPECT_TRUE(text(kVerdictCol, kVerdictRow).isEmpty());
    EXPECT_TRUE(text(kVerdictCol, kConclusionRow).isEmpty());
    // Writable again, the same command runs.
    grid().setReadOnly(false);
    evaluatePage();
    EXPECT_EQ(rec.last().text, QStringLiteral("这一页评定: 不合格"));
    EXPECT_EQ(text(kVerdictCol, kVerdictRow), QStringLiteral("不合格"));
}

TEST_F(LotsEndToEnd, TheRequestFormIsPreparedAsEveryNewTable)
{
    newProjectWithFormworkLot();
    if (HasFatalFailure())
        return;
    nameTheProject();
    QTreeWidgetItem *lot = tree().TV3->currentItem();
    ASSERT_NE(lot, nullptr);
    tree().setCurTV(tree().TV3);
    QAction *request = tree().action(QStringLiteral("JianYuanPBaoYiandan"));
    ASSERT_NE(request, nullptr);
    request->trigger();
    QApplication::processEvents();
    QTreeWidgetItem *made = tree().TV3->currentItem();
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, lot) << "no request form was made";
    const TNodeData *data = TTreeNode::dataOf(made);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(grid().ID(), data->id) << "the new request form is not shown";
    expectDefaultMargins(QStringLiteral("the new request form"));
    EXPECT_TRUE(holds(kProjectName)) << "the new request form lacks the project's name";
    // Stored: shown again, it is the same.
    showAgain(made);
    expectDefaultMargins(QStringLiteral("the stored request form"));
    expectNoErrors();
}

// The brick lot: 轴线位移 (at most 10, the cap 1.5 × 10 = 15) measured in N16:W16, its 检查结果
// in X16. 随机数据 fills it within the limits and writes 合格; a value typed beyond the cap turns
// the item's 检查结果 to 不合格 as it is entered and again on F12, on the screen and on the printed
// page; corrected, the item passes again. The pages are kept for a person to look at when
// LUMORA_SHOTS names a folder.
TEST_F(LotsEndToEnd, TheItemResultFollowsItsValuesOnScreenAndOnThePrintedPage)
{
    constexpr int kAxisRow = 16, kFirst = 14, kResult = 24;
    program->mainForm().File_NewProject();
    QTreeWidgetItem *brick = findItem(tree().TV1, QStringLiteral("砖砌体检验批质量验收记录"));
    ASSERT_NE(brick, nullptr);
    tree().TV1->setCurrentItem(brick);
    nextName = QStringLiteral("2层砖砌体");
    tree().Tree_addFileByTemplateNode();
    QTreeWidgetItem *lot = findItem(tree().TV3, nextName);
    ASSERT_NE(lot, nullptr);
    tree().TV3->setCurrentItem(lot);
    QApplication::processEvents();
    ASSERT_FALSE(grid().SheetReadOnly());

    QAction *random = gridAction("RandomData");
    ASSERT_NE(random, nullptr);
    random->trigger();
    QApplication::processEvents();
    auto *fill = program->mainForm().findChild<lots::TFRJYPFiLLCeLL *>();
    ASSERT_NE(fill, nullptr);
    fill->fill();
    fill->close();
    // The clerk goes back to the table.
    program->mainForm().activateWindow();
    QApplication::processEvents();
    EXPECT_FALSE(text(kFirst, kAxisRow).isEmpty());
    EXPECT_EQ(text(kResult, kAxisRow), QStringLiteral("合格"));

    const QString shots = qEnvironmentVariable("LUMORA_SHOTS");
    const auto printPage = [&](const QString &name) {
        const QString cll = tmp.file(name + QStringLiteral(".CLL"));
        const QString pdf = tmp.file(name + QStringLiteral(".pdf"));
        ASSERT_GT(table().SaveFile(cll), 0);
        QString error;
        ASSERT_TRUE(cell::exportDocumentToPdf(cll, pdf, &error)) << qPrintable(error);
        EXPECT_GT(QFileInfo(pdf).size(), 1000);
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QFile::remove(shots + u'/' + name + QStringLiteral(".pdf"));
            QFile::copy(pdf, shots + u'/' + name + QStringLiteral(".pdf"));
        }
    };

    // 16 is beyond the cap: the item fails as the value is entered, and one undo takes the
    // value, its mark and the item's result back together.
    const QString drawn = text(kFirst, kAxisRow);
    typeInto(kFirst, kAxisRow, QStringLiteral("16"));
    EXPECT_EQ(text(kResult, kAxisRow), QStringLiteral("不合格"));
    table().Undo();
    EXPECT_EQ(text(kFirst, kAxisRow), drawn);
    EXPECT_EQ(mark(kFirst, kAxisRow), 0);
    EXPECT_EQ(text(kResult, kAxisRow), QStringLiteral("合格"));
    // Typed again, and F12.
    typeInto(kFirst, kAxisRow, QStringLiteral("16"));
    ASSERT_EQ(text(kFirst, kAxisRow), QStringLiteral("16")) << "the typed value did not land";
    EXPECT_EQ(mark(kFirst, kAxisRow), 1);
    EXPECT_EQ(text(kResult, kAxisRow), QStringLiteral("不合格")) << "the single evaluation left the result";
    evaluatePage();
    EXPECT_EQ(rec.last().text, QStringLiteral("这一页评定: 不合格"));
    EXPECT_EQ(text(kResult, kAxisRow), QStringLiteral("不合格"));
    EXPECT_EQ(text(kVerdictCol, 28), QStringLiteral("不合格"));
    printPage(QStringLiteral("brick-lot-failing"));

    // Corrected: 合格 again, the page too.
    typeInto(kFirst, kAxisRow, QStringLiteral("4"));
    EXPECT_EQ(text(kResult, kAxisRow), QStringLiteral("合格"));
    evaluatePage();
    EXPECT_EQ(rec.last().text, QStringLiteral("这一页评定: 合格"));
    EXPECT_EQ(text(kResult, kAxisRow), QStringLiteral("合格"));
    EXPECT_EQ(text(kVerdictCol, 28), lots::LotEvaluation::kVerdictPass);
    printPage(QStringLiteral("brick-lot-corrected"));
    // A text that is no value is not counted, and F12 says which cell it left out.
    typeInto(kFirst + 1, kAxisRow, QStringLiteral("10点9"));
    evaluatePage();
    EXPECT_EQ(rec.last().text, QStringLiteral("这一页评定: 合格\n未计入的单元格: O16 '10点9'"));
    EXPECT_EQ(mark(kFirst + 1, kAxisRow), 0);
    expectNoErrors();
}

} // namespace
} // namespace lumora::test
