// The statistics commands of the document tree window: a 分项 list made over a folder of lots
// with the recorder answering, an open lot's unsaved edit counted, "No" making nothing, the
// refresh of the list, and the menus that carry the commands.
#include "TreeFormFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "lots/ui/LotEditorCommands.h"
#include "store/TStreamZip.h"

#include <QAction>
#include <QTreeWidget>

using namespace lumora;
using namespace lumora::test;

namespace {

// A 6x6 lot table in which notes mark (3,2) as the position cell and (2,4) as the result cell, and
// each marked cell holds the given text, compressed the same way as storedTable.
QByteArray lotTable(const QString &position, const QString &verdict)
{
    cell::TCell c;
    c.SetCols(6, 0);
    c.SetRows(6, 0);
    c.SetCellNote(3, 2, 0, QStringLiteral("检验批部位"));
    c.SetCellString(3, 2, 0, position);
    c.SetCellNote(2, 4, 0, QStringLiteral("检验批质量验收记录施工单位检查评定结果"));
    c.SetCellString(2, 4, 0, verdict);
    return TStreamZip::CompressStream(c.SaveToBuffer());
}

// A 分项 list template: 表头 A1, 数量 D1, 序号 A2, 部位 C2, 结果 D2, 结尾 B4 (three rows a page).
QByteArray listTemplate()
{
    cell::TCell c;
    c.SetCols(6, 0);
    c.SetRows(8, 0);
    c.SetCellNote(1, 1, 0, QStringLiteral("表头"));
    c.SetCellNote(4, 1, 0, QStringLiteral("数量"));
    c.SetCellNote(1, 2, 0, QStringLiteral("序号"));
    c.SetCellNote(3, 2, 0, QStringLiteral("部位"));
    c.SetCellNote(4, 2, 0, QStringLiteral("结果"));
    c.SetCellNote(2, 4, 0, QStringLiteral("结尾"));
    // Plain text outside every named area; the first test checks that it survives into the
    // finished list.
    c.SetCellString(3, 6, 0, QStringLiteral("签字"));
    return TStreamZip::CompressStream(c.SaveToBuffer());
}

class TreeStatistics : public TreeFormFixture
{
protected:
    void SetUp() override
    {
        TreeFormFixture::SetUp();
        db::Connection c;
        ASSERT_TRUE(c.open(libraryFile, db::kDatabasePassword));
        // Library row 20 is the lot template and row 30 the list template, both below root folder
        // 1; the update links row 20 to the sub-item name 钢筋 and to list template 30 through
        // F_SUBENTRYCELLID.
        insertTree(c, 20, 1, 31, QStringLiteral("020102_钢筋安装工程检验批"), storedTable(QStringLiteral("批")));
        insertTree(c, 30, 1, 34, QStringLiteral("分项工程质量验收记录"), listTemplate());
        ASSERT_TRUE(c.exec(QStringLiteral("update D_TreeStandard set F_SUBENTRYNAME = '钢筋', F_SUBENTRYCELLID = 30, "
                                          "F_SUBSECTIONCELLNAME = '', F_CHILDSUBSECTIONNAME = '' where ID = 20")));
        // Closed before the form reloads the library.
        c.close();
        // The folder -1005 holds four lots, -1010 to -1013, with sort numbers 1 to 4 and positions
        // 1层 to 4层; only lot index 2 (-1012) gets the result 不合格.
        addProjectRow(-1005, -1001, 106, 2, QStringLiteral("混凝土结构"), -1001, 0);
        for (int i = 0; i < 4; ++i) {
            addProjectRow(-1010 - i, -1005, 156, i + 1, QStringLiteral("钢筋安装检验批%1").arg(i), -1001, 20);
            addDocument(-1010 - i, lotTable(QStringLiteral("%1层").arg(i + 1), i == 2 ? QStringLiteral("不合格") : QStringLiteral("本检验批合格")));
        }
        // The rows were written after the form loaded its trees, so the trees are loaded again.
        reload();
    }

    // Matches by caption: the sub-item name 钢筋 followed by the list template's name.
    QTreeWidgetItem *listNode()
    {
        QTreeWidgetItem *folder = findById(form->TV3, -1005);
        for (int i = 0; folder && i < folder->childCount(); ++i)
            if (folder->child(i)->text(0) == QStringLiteral("钢筋分项工程质量验收记录"))
                return folder->child(i);
        return nullptr;
    }

    int listId()
    {
        // 0 means no type-107 row exists below the folder.
        return int(projectInt(QStringLiteral("select ID from D_TreeStandard where NodeType = 107 and UID = :id"), -1005, 0));
    }

    std::unique_ptr<cell::TCell> stored(int id, int type)
    {
        QByteArray s, doc;
        auto c = std::make_unique<cell::TCell>();
        // An empty table is returned when loading or unpacking fails, so later checks fail on
        // content instead of crashing.
        if (server->LoadNodeDocument(id, type, &s) && TStreamZip::storedDocument(s, &doc))
            c->ReadFromBuffer(doc);
        return c;
    }
};

} // namespace

TEST_F(TreeStatistics, TheListIsMadeOverTheFolderAndCountsTheOpenLotsEdit)
{
    // The lot -1010 is open with an unsaved edit of its position.
    focusNode(form->TV3, -1010);
    // Cell (3,2) is the lot's position cell, so the unsaved text replaces 1层.
    table()->MoveToCell(3, 2);
    typeIntoCurrentCell(QStringLiteral("地下一层"));

    QString question;
    form->statisticsConfirm = [&](const QString &q) {
        question = q;
        return true;
    };
    form->setCurTV(form->TV3);
    selectNodes(form->TV3, {-1005});
    form->action(QStringLiteral("Tree_FenXianJianYanPeiFile"))->trigger();
    // The question counts one sub-item and four positions, one for each lot in the folder.
    EXPECT_EQ(question, QStringLiteral("所选节点下共有:1个分项,4个部位,\r\r<是>开始统计 \r\r<否>不统计退出"));
    QTreeWidgetItem *node = listNode();
    ASSERT_NE(node, nullptr);
    // The new list becomes the current node.
    EXPECT_EQ(form->TV3->currentItem(), node);
    const int id = listId();
    ASSERT_NE(id, 0);
    auto list = stored(id, 107);
    // Three rows a page and four lots give two sheets: three lots on sheet 0 and one on sheet 1.
    EXPECT_EQ(list->GetTotalSheets(), 2);
    // The first row shows the open editor's unsaved 地下一层 instead of the stored 1层.
    EXPECT_EQ(list->GetCellString(3, 2, 0), QStringLiteral("地下一层"));
    // Rows 2 to 4 of sheet 0 hold the first three lots, so row 4 is lot -1012 with its 不合格.
    EXPECT_EQ(list->GetCellString(4, 4, 0), QStringLiteral("不合格"));
    // The fourth lot's serial number starts sheet 1.
    EXPECT_EQ(list->GetCellString(1, 2, 1), QStringLiteral("4"));
    EXPECT_EQ(list->GetCellString(4, 1, 0), QStringLiteral("4"));
    // The header of every sheet carries the sub-item name, sheet 1 included.
    EXPECT_EQ(list->GetCellString(1, 1, 1), QStringLiteral("钢筋"));
    EXPECT_EQ(list->GetCellString(3, 6, 0), QStringLiteral("签字"));

    // Two lots fewer: the refresh of the list leaves one sheet.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("delete from D_TreeStandard where ID in (-1012, -1013)")));
    form->setCurTV(form->TV3);
    selectNodes(form->TV3, {id});
    form->action(QStringLiteral("FenBuFenXiangTotal"))->trigger();
    list = stored(id, 107);
    EXPECT_EQ(list->GetTotalSheets(), 1);
    EXPECT_EQ(list->GetCellString(4, 1, 0), QStringLiteral("2"));
    // The refreshed list is what the editor shows.
    EXPECT_EQ(table()->GetCellString(4, 1, 0), QStringLiteral("2"));
}

TEST_F(TreeStatistics, ProgressGoesToTheBarAndStoppingEndsTheReadingWithNothingMade)
{
    using Steps = QList<std::pair<int, int>>;
    Steps seen;
    bool asked = false;
    form->statisticsConfirm = [&](const QString &) {
        asked = true;
        return true;
    };
    // The user presses 停止 while the second lot is read.
    form->stoppableProgress = [&](int done, int total) {
        seen.append({done, total});
        return done < 2;
    };
    for (const char *command : {"Tree_FenXianJianYanPeiFile", "Tree_AddFengXiangJianYanPeiFile"}) {
        SCOPED_TRACE(command);
        seen.clear();
        rec.clear();
        form->setCurTV(form->TV3);
        selectNodes(form->TV3, {-1005});
        form->action(QString::fromLatin1(command))->trigger();
        // The question comes only after all lots are read, so a stop means it is never asked.
        EXPECT_FALSE(asked);
        EXPECT_EQ(listId(), 0);
        EXPECT_EQ(seen, Steps({{1, 4}, {2, 4}, {0, 0}}));
        EXPECT_TRUE(rec.texts().contains(QStringLiteral("统计已停止,没有修改任何表格。")))
            << qPrintable(rec.texts().join(u'|'));
        // The window is enabled again after a stopped run.
        EXPECT_TRUE(form->isEnabled());
    }

    // Not stopped: every lot read shows on the bar, which ends with the run.
    form->stoppableProgress = [&](int done, int total) {
        seen.append({done, total});
        return true;
    };
    seen.clear();
    form->setCurTV(form->TV3);
    selectNodes(form->TV3, {-1005});
    form->action(QStringLiteral("Tree_FenXianJianYanPeiFile"))->trigger();
    EXPECT_TRUE(asked);
    EXPECT_EQ(seen, Steps({{1, 4}, {2, 4}, {3, 4}, {4, 4}, {0, 0}}));
    const int id = listId();
    ASSERT_NE(id, 0);

    // 刷新统计 reads the lots again the same way, and a stop leaves the list as it was.
    const QByteArray before = stored(id, 107)->SaveToBuffer();
    // With -1013 gone the refresh reads three lots, and it stops after the first one.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("delete from D_TreeStandard where ID = -1013")));
    form->stoppableProgress = [&](int done, int total) {
        seen.append({done, total});
        return done < 1;
    };
    seen.clear();
    rec.clear();
    form->setCurTV(form->TV3);
    selectNodes(form->TV3, {id});
    form->action(QStringLiteral("FenBuFenXiangTotal"))->trigger();
    EXPECT_EQ(seen, Steps({{1, 3}, {0, 0}}));
    EXPECT_EQ(stored(id, 107)->SaveToBuffer(), before);
    EXPECT_TRUE(rec.texts().contains(QStringLiteral("统计已停止,没有修改任何表格。")));
}

// Stopped in the second of two selected folders: the first folder's list is made, and the
// message says so instead of claiming that nothing changed.
TEST_F(TreeStatistics, AStopAfterAFolderWasDoneSaysWhatWasWritten)
{
    addProjectRow(-1006, -1001, 106, 3, QStringLiteral("砌体结构"), -1001, 0);
    for (int i = 0; i < 2; ++i) {
        addProjectRow(-1020 - i, -1006, 156, i + 1, QStringLiteral("砌体检验批%1").arg(i), -1001, 20);
        addDocument(-1020 - i, lotTable(QStringLiteral("%1层").arg(i + 1), QStringLiteral("本检验批合格")));
    }
    reload();
    form->statisticsConfirm = [](const QString &) { return true; };
    int runs = 0;
    // runs counts the calls with done 1, that is, the start of each folder's read; the second
    // folder's first lot (total 2) returns false, while the closing (0,0) calls still return true.
    form->stoppableProgress = [&](int done, int total) {
        if (done == 1)
            ++runs;
        return !(runs == 2 && total > 0);
    };
    form->setCurTV(form->TV3);
    selectNodes(form->TV3, {-1005, -1006});
    form->action(QStringLiteral("Tree_FenXianJianYanPeiFile"))->trigger();
    EXPECT_NE(listId(), 0);
    // No list was made under the second folder, -1006.
    EXPECT_EQ(projectInt(QStringLiteral("select count(*) from D_TreeStandard where NodeType = 107 and UID = :id"), -1006, -1), 0);
    EXPECT_FALSE(rec.texts().contains(QStringLiteral("统计已停止,没有修改任何表格。")))
        << qPrintable(rec.texts().join(u'|'));
    EXPECT_TRUE(rec.texts().join(u'\n').contains(QStringLiteral("统计已停止,此前已经写入 1 个统计表。")))
        << qPrintable(rec.texts().join(u'|'));
}

TEST_F(TreeStatistics, NoMakesNothingAndTheMenusCarryTheCommands)
{
    // Answering No must leave neither a tree node nor a database row.
    form->statisticsConfirm = [](const QString &) { return false; };
    form->setCurTV(form->TV3);
    selectNodes(form->TV3, {-1005});
    form->action(QStringLiteral("Tree_AddFengXiangJianYanPeiFile"))->trigger();
    EXPECT_EQ(listNode(), nullptr);
    EXPECT_EQ(listId(), 0);

    // Found by object name; its first action is a disabled hint line, not a command.
    QMenu *statistics = form->ProjectMenu()->findChild<QMenu *>(QStringLiteral("StatisticsMenu"));
    ASSERT_NE(statistics, nullptr);
    EXPECT_EQ(statistics->actions().first()->text(), QStringLiteral("勾选检验批节点后执行下面的统计命令"));
    EXPECT_FALSE(statistics->actions().first()->isEnabled());
    EXPECT_EQ(form->action(QStringLiteral("Tree_AddFengXiangJianYanPeiFile"))->shortcut(), QKeySequence(Qt::Key_F10));
    for (const char *name : {"SetTreeJYP_Fenbu", "SetTreeJYP_ZIFenbu", "SetTreeJYP_FengXiang", "SetTreeJYP_FengXiang_OnlyName",
                             "UpdateBaoYuanDanID", "JianYuanPBaoYiandan"})
        EXPECT_NE(form->action(QString::fromLatin1(name)), nullptr) << name;

    // Without a selection: "当前没有选择节点".
    form->TV3->clearSelection();
    // With no selection and no current item the command only reports.
    form->TV3->setCurrentItem(nullptr);
    form->action(QStringLiteral("Tree_FenXianJianYanPeiFile"))->trigger();
    EXPECT_TRUE(rec.texts().contains(QStringLiteral("当前没有选择节点"))) << qPrintable(rec.texts().join(u'|'));
}

TEST_F(TreeStatistics, SubItemNamesFromCaptionsAndTheRequestForm)
{
    form->setCurTV(form->TV1);
    selectNodes(form->TV1, {1});
    // Run on the library root, it sets row 20's sub-item name from its caption: 020102_钢筋安装工程检验批
    // is expected to give 钢筋安装.
    form->action(QStringLiteral("SetTreeJYP_FengXiang_OnlyName"))->trigger();
    db::Connection c;
    ASSERT_TRUE(c.open(libraryFile, db::kDatabasePassword));
    db::Statement q = c.prepare(QStringLiteral("select F_SUBENTRYNAME from D_TreeStandard where ID = 20"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("钢筋安装"));
    c.close();

    // No request form in the library: the message; then one is set and made.
    form->setCurTV(form->TV3);
    selectNodes(form->TV3, {-1005});
    // No request form has been set in the library yet, so this only reports.
    form->action(QStringLiteral("JianYuanPBaoYiandan"))->trigger();
    EXPECT_TRUE(rec.texts().contains(QStringLiteral("当前模板库中没有报验单,请更其它模板库再试!")));
    form->setCurTV(form->TV1);
    selectNodes(form->TV1, {10});
    // Template 10 becomes the request form, stored as NodeID in the SystemTable row with ID 0.
    form->action(QStringLiteral("UpdateBaoYuanDanID"))->trigger();
    EXPECT_EQ(libraryInt(QStringLiteral("select NodeID from SystemTable where ID = :id"), 0), 10);
    form->setCurTV(form->TV3);
    selectNodes(form->TV3, {-1005});
    form->action(QStringLiteral("JianYuanPBaoYiandan"))->trigger();
    // The request form is now made once, as a node named 工程报验单 below the folder.
    EXPECT_EQ(projectInt(QStringLiteral("select count(*) from D_TreeStandard where UID = :id and NodeName = '工程报验单' and NodeType = 156"), -1005), 1);
}

TEST_F(TreeStatistics, SubDivisionalFoldersFromTheNumberingEntries)
{
    {
        db::Connection c;
        ASSERT_TRUE(c.open(libraryFile, db::kDatabasePassword));
        // Entries 1 and 2 have UID -400 and form the top level; 21 and 22 are children of 2.
        ASSERT_TRUE(c.exec(QStringLiteral("insert into T_BianHao (ID, UID, VID, NodeName, NodeType) values "
                                          "(1, -400, 0, '地基与基础', 3), (2, -400, 0, '主体结构', 3), "
                                          "(21, 2, 7, '混凝土结构', 4), (22, 2, 8, '砌体结构', 4)")));
    }
    // Below the project item: lower-level items from the root, highest ID first.
    form->setCurTV(form->TV3);
    selectNodes(form->TV3, {-1002});
    QMenu *lower = nullptr;
    for (QAction *a : form->ProjectMenu()->actions())
        if (a->menu() && a->menu()->title() == QStringLiteral("新建下级目录"))
            lower = a->menu();
    ASSERT_NE(lower, nullptr);
    // Emitting aboutToShow rebuilds the submenu as opening it would.
    emit lower->aboutToShow();
    QStringList captions;
    for (QAction *a : lower->actions())
        if (!a->isSeparator())
            captions << a->text();
    // Top-level entries come in descending ID order: 主体结构 (2) before 地基与基础 (1).
    EXPECT_EQ(captions, (QStringList{QStringLiteral("普通目录(&F)"), QStringLiteral("主体结构"), QStringLiteral("地基与基础")}));
    // The index counts separators too; the LeibieID check of 2 below confirms that this picks
    // 主体结构.
    lower->actions().at(2)->trigger(); // 主体结构 below 开工资料
    const int made = int(projectInt(QStringLiteral("select ID from D_TreeStandard where UID = :id and NodeType = 105"), -1002, 0));
    ASSERT_NE(made, 0);
    EXPECT_EQ(projectInt(QStringLiteral("select LeibieID from D_FenBuNode where ID = :id"), made), 2);
    // Below that 分部: its 子分部.
    selectNodes(form->TV3, {made});
    emit lower->aboutToShow();
    captions.clear();
    for (QAction *a : lower->actions())
        if (!a->isSeparator())
            captions << a->text();
    // The children of entry 2, in descending ID order: 22 before 21.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("普通目录(&F)"), QStringLiteral("砌体结构"), QStringLiteral("混凝土结构")}));

    // A project the user may only read (a server project without edit rights) offers none.
    form->setProjectReadOnly(true);
    emit lower->aboutToShow();
    QStringList offered;
    for (QAction *a : lower->actions())
        if (!a->isSeparator() && a->isEnabled())
            offered << a->text();
    EXPECT_TRUE(offered.isEmpty()) << offered.join(QLatin1Char(' ')).toStdString();
}

TEST_F(TreeStatistics, TheEditorsPageEvaluationTellsItsVerdict)
{
    cell::TCell c;
    c.SetCols(16, 0);
    c.SetRows(8, 0);
    // A note of 31 lines, most of them empty, placed next to cell (3,3), which holds the value 6.
    QStringList lines(31);
    lines[0] = QStringLiteral("AssesCell");
    lines[1] = QStringLiteral("(VC<=5*GBScale)");
    lines[2] = QStringLiteral("0.80");
    lines[4] = QStringLiteral("(VC<=5*QBScale)");
    lines[20] = QStringLiteral("10");
    lines[21] = QStringLiteral("C,3,C,3,C,3,C,3");
    c.SetCellNote(2, 3, 0, lines.join(u'\n'));
    c.SetCellString(3, 3, 0, QStringLiteral("6"));
    // With the value 6 the page is judged 不合格 and the verdict is reported as a message.
    lots::LotEditorCommands::PianchaPingDingExecute(c, nullptr);
    EXPECT_EQ(rec.last().text, QStringLiteral("这一页评定: 不合格"));
    // A read-only workbook gets the refusal message instead of an evaluation.
    c.WorkbookReadonly = true;
    lots::LotEditorCommands::PianchaPingDingExecute(c, nullptr);
    EXPECT_EQ(rec.last().text, QStringLiteral("不能修改只读表格!"));
}
