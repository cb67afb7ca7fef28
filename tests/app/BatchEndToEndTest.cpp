// Find and replace across tables in the program's window: tables made from the library, an
// edit not yet stored in the open table, F3's window finding a text two tables away, replace-all
// with the open table reloaded, and the page setup of a whole branch read back. Then a project
// of two project items: the information refresh of the second item only, a folder renumbered
// through its window, a replace-all stopped with the window's pause button, and the project
// saved, closed and opened again.
#include "ProgramFixture.h"

#include "batch/BatchRunner.h"
#include "batch/BatchScope.h"
#include "batch/PageSetupJob.h"
#include "batch/ui/BatchHost.h"
#include "batch/ui/TFRFindetextinGridNode.h"
#include "batch/ui/TFRSheetSetup.h"
#include "batch/ui/TFRTableNO.h"
#include "batch/ui/TFRresBase.h"
#include "cell/TCell.h"
#include "editor/CellDefinitions.h"
#include "info/TInfoServer.h"
#include "editor/ui/TGrid.h"
#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"
#include "store/ui/TTreeNode.h"
#include "tree/ui/TTreeView1Form.h"

#include <QAction>
#include <QDir>
#include <QPoint>
#include <QTabWidget>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>

namespace lumora::test {
namespace {

class BatchEndToEnd : public ProgramFixture
{
protected:
    // Adds a formwork lot named `name` after the project's tables.
    void addLot(const QString &name)
    {
        QTreeWidgetItem *formwork = findItem(tree().TV1, QStringLiteral("模板安装检验批质量验收记录"));
        ASSERT_NE(formwork, nullptr);
        tree().TV1->setCurrentItem(formwork);
        nextName = name;
        tree().Tree_addFileByTemplateNode();
        ASSERT_NE(findItem(tree().TV3, name), nullptr);
    }
    void show(const QString &name)
    {
        QTreeWidgetItem *item = findItem(tree().TV3, name);
        ASSERT_NE(item, nullptr);
        tree().setCurTV(tree().TV3);
        tree().TV3->clearSelection();
        tree().TV3->setCurrentItem(item);
        item->setSelected(true);
        QApplication::processEvents();
    }
    // An empty, editable cell of the shown table outside any merged area, from row 10 on.
    QPoint freeCell(int skip = 0)
    {
        cell::TCell *c = grid().GetCell();
        for (int r = 10; r < c->GetRows(0); ++r)
            for (int col = 1; col < c->GetCols(0); ++col) {
                int c1, r1, c2, r2;
                if (c->GetMergeRange(col, r, 0, c1, r1, c2, r2) == 0 && c->GetCellInput(col, r, 0) != 5
                    && c->GetCellString(col, r, 0).isEmpty() && skip-- == 0)
                    return {col, r};
            }
        return {};
    }
    int idOf(const QString &name)
    {
        QTreeWidgetItem *item = findItem(tree().TV3, name);
        return item ? TTreeNode::dataOf(item)->id : 0;
    }
    bool readStored(const QString &name, cell::TCell *cell)
    {
        QByteArray stream, document;
        const int id = idOf(name);
        return program->files().LoadNodeDocument(id, 156, &stream) && TStreamZip::storedDocument(stream, &document)
            && cell->ReadFromBuffer(document) > 0;
    }
    // The stored stream of node `id` as it lies in the project file.
    QByteArray storedStream(int id)
    {
        for (QTreeWidgetItemIterator it(tree().TV3); *it; ++it)
            if (const TNodeData *d = TTreeNode::dataOf(*it); d && d->id == id) {
                QByteArray stream;
                program->files().LoadNodeDocument(id, d->NodeType, &stream);
                return stream;
            }
        return {};
    }
    bool decodeStored(int id, cell::TCell *cell)
    {
        QByteArray document;
        return TStreamZip::storedDocument(storedStream(id), &document) && cell->ReadFromBuffer(document) > 0;
    }
    // True when a cell of sheet 0 of the stored table `id` holds `text`.
    bool storedHolds(int id, const QString &text)
    {
        cell::TCell c;
        if (!decodeStored(id, &c))
            return false;
        for (int r = 0; r < c.GetRows(0); ++r)
            for (int col = 0; col < c.GetCols(0); ++col)
                if (c.GetCellString(col, r, 0).contains(text))
                    return true;
        return false;
    }
};

TEST_F(BatchEndToEnd, FindReplaceAndPageSetupOverTheProject)
{
    newProjectWithFormworkLot(QStringLiteral("1层"));
    for (int k = 2; k <= 4; ++k)
        addLot(QStringLiteral("%1层").arg(k));
    // A text in the third table, stored by leaving it.
    show(QStringLiteral("3层"));
    const QPoint at = freeCell(), edit = freeCell(1);
    ASSERT_FALSE(at.isNull());
    typeInto(at.x(), at.y(), QStringLiteral("独特的检查结论"));
    show(QStringLiteral("1层"));
    // An edit of the open table not yet stored.
    typeInto(edit.x(), edit.y(), QStringLiteral("未存的独特编辑"));
    ASSERT_TRUE(grid().Modified());

    // F3 opens the find window; one press finds the text in the third table and opens it.
    QAction *f3 = tree().action(QStringLiteral("FindtextbyGrid"));
    ASSERT_NE(f3, nullptr);
    EXPECT_EQ(f3->shortcut(), QKeySequence(Qt::Key_F3));
    f3->trigger();
    batch::TFRFindetextinGridNode *find = tree().findForm();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->windowTitle(), QStringLiteral("查找"));
    find->CbFindText->setEditText(QStringLiteral("检查结论"));
    const QString shots = qEnvironmentVariable("LUMORA_SHOTS");
    if (!shots.isEmpty())
        for (int tab = 0; tab < 3; ++tab) {
            find->PageControl1->setCurrentIndex(tab);
            QApplication::processEvents();
            find->grab().save(QDir(shots).filePath(QStringLiteral("e2e-find-tab%1.png").arg(tab + 1)));
        }
    find->PageControl1->setCurrentIndex(0);
    ASSERT_TRUE(find->findNext());
    EXPECT_EQ(grid().ID(), idOf(QStringLiteral("3层")));
    EXPECT_EQ(grid().GetCell()->GetCurrentRow(), at.y());
    EXPECT_EQ(grid().GetCell()->GetCurrentCol(), at.x());

    // Back in the first table, with another edit not yet stored; replace-all over every table.
    find->hide();
    show(QStringLiteral("1层"));
    grid().GetCell()->SetCellString(edit.x(), edit.y(), 0, QStringLiteral("又一个独特编辑"));
    grid().setModified(true);
    find->show();
    find->StringGrid1->item(0, 1)->setText(QStringLiteral("独特"));
    find->StringGrid1->item(0, 2)->setText(QStringLiteral("唯一"));
    find->StringGrid1->item(0, 3)->setText(QString());
    find->ReplaceScope->setCurrentIndex(2);
    // The main window's bar during the run, with its stop button.
    const auto bar = tree().stoppableProgress;
    tree().stoppableProgress = [&](int done, int total) {
        const bool go = bar ? bar(done, total) : true;
        if (!shots.isEmpty() && done == 2)
            program->mainForm().grab().save(QDir(shots).filePath(QStringLiteral("e2e-replace-progress.png")));
        return go;
    };
    const batch::BatchSummary s = find->startReplace();
    tree().stoppableProgress = bar;
    if (!shots.isEmpty())
        std::fprintf(stderr, "summary: %s\n", qPrintable(rec.last().text));
    EXPECT_EQ(s.changed.size(), 2) << s.text().toStdString();
    // The open table was stored first, then reloaded with the replacement.
    EXPECT_EQ(grid().GetCell()->GetCellString(edit.x(), edit.y(), 0), QStringLiteral("又一个唯一编辑"));
    EXPECT_FALSE(grid().Modified());
    cell::TCell third;
    ASSERT_TRUE(readStored(QStringLiteral("3层"), &third));
    EXPECT_EQ(third.GetCellString(at.x(), at.y(), 0), QStringLiteral("唯一的检查结论"));
    EXPECT_TRUE(tree().isEnabled());

    // Page setup of the whole project branch, read back from the stored tables.
    tree().TV3->clearSelection();
    tree().TV3->topLevelItem(0)->setSelected(true);
    tree().askSheetSetup = [](batch::TFRSheetSetup &dialog) {
        dialog.SEditLMargin->setText(QStringLiteral("30"));
        dialog.RbLandscape->setChecked(true);
        return true;
    };
    tree().ALLSheetSetup();
    for (const char *name : {"2层", "4层"}) {
        cell::TCell t;
        ASSERT_TRUE(readStored(QString::fromUtf8(name), &t));
        t.SetCurSheet(0);
        EXPECT_EQ(t.PrintGetMargin(0), 300) << name;
        EXPECT_EQ(t.PrintGetOrient(), 1) << name;
    }
}

TEST_F(BatchEndToEnd, TwoProjectItemsRefreshRenumberStopAndReopen)
{
    // The first project item's contractor, brought into its first lot by a refresh of the
    // current table; five more lots take it when they are made.
    newProjectWithFormworkLot(QStringLiteral("1层"));
    QTreeWidgetItem *first = tree().TV3->topLevelItem(0);
    ASSERT_NE(first, nullptr);
    const int item1 = TTreeNode::dataOf(first)->PJid;
    const QString key = QStringLiteral("施工单位名称");
    QPoint keyCell;
    {
        cell::TCell *c = grid().GetCell();
        for (int r = 0; r < c->GetRows(0) && keyCell.isNull(); ++r)
            for (int col = 0; col < c->GetCols(0) && keyCell.isNull(); ++col)
                if (CellDefinitions::cellKey(*c, col, r, 0) == key)
                    keyCell = {col, r};
    }
    ASSERT_FALSE(keyCell.isNull()) << "the lot's form has no contractor cell";
    TInfoServer info;
    QString error;
    ASSERT_TRUE(info.SetVar(key, QStringLiteral("Value"), QStringLiteral("某建设集团"), item1, &error)) << qPrintable(error);
    tree().askRefresh = [](batch::TFRresBase &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("刷新工程信息到表格"));
        EXPECT_TRUE(dialog.RbCurrent->isChecked());
        dialog.accept();
    };
    tree().action(QStringLiteral("File_Updata_ProjectBaseMessage"))->trigger();
    EXPECT_EQ(grid().GetCell()->GetCellString(keyCell.x(), keyCell.y(), 0), QStringLiteral("某建设集团"));
    for (int k = 2; k <= 6; ++k)
        addLot(QStringLiteral("%1层").arg(k));

    // A second project item made from the first (which copies its information), six lots in it.
    tree().setCurTV(tree().TV3);
    tree().TV3->setCurrentItem(first);
    nextName = QStringLiteral("二号楼");
    tree().Tree_AddNewPJ();
    QTreeWidgetItem *second = findItem(tree().TV3, QStringLiteral("二号楼"));
    ASSERT_NE(second, nullptr);
    tree().TV3->setCurrentItem(second);
    QApplication::processEvents();
    for (int k = 1; k <= 6; ++k)
        addLot(QStringLiteral("二号楼%1层").arg(k));
    const int item2 = TTreeNode::dataOf(second)->PJid;
    ASSERT_NE(item1, item2);
    QList<int> tables1, tables2;
    for (int k = 1; k <= 6; ++k) {
        tables1 << idOf(QStringLiteral("%1层").arg(k));
        tables2 << idOf(QStringLiteral("二号楼%1层").arg(k));
    }
    for (int id : std::as_const(tables2)) {
        cell::TCell t;
        ASSERT_TRUE(decodeStored(id, &t));
        EXPECT_EQ(t.GetCellString(keyCell.x(), keyCell.y(), 0), QStringLiteral("某建设集团")) << id;
    }
    // F3's window: one press from the first table finds a text in the ninth lot and opens it on
    // the cell; going up from the last lot finds it too; node names are searched in the tree;
    // nothing above the first table says so.
    show(QStringLiteral("二号楼3层"));
    const QPoint farCell = freeCell(2);
    ASSERT_FALSE(farCell.isNull());
    typeInto(farCell.x(), farCell.y(), QStringLiteral("第九张表里的结论"));
    show(QStringLiteral("1层"));
    tree().action(QStringLiteral("FindtextbyGrid"))->trigger();
    batch::TFRFindetextinGridNode *finder = tree().findForm();
    ASSERT_NE(finder, nullptr);
    finder->CbFindText->setEditText(QStringLiteral("九张表"));
    ASSERT_TRUE(finder->findNext());
    EXPECT_EQ(grid().ID(), idOf(QStringLiteral("二号楼3层")));
    EXPECT_EQ(grid().GetCell()->GetCurrentCol(), farCell.x());
    EXPECT_EQ(grid().GetCell()->GetCurrentRow(), farCell.y());
    show(QStringLiteral("二号楼6层"));
    finder->RbUp->setChecked(true);
    ASSERT_TRUE(finder->findNext());
    EXPECT_EQ(grid().ID(), idOf(QStringLiteral("二号楼3层")));
    EXPECT_EQ(grid().GetCell()->GetCurrentRow(), farCell.y());
    finder->RbInNodes->setChecked(true);
    finder->RbDown->setChecked(true);
    finder->CbFindText->setEditText(QStringLiteral("二号楼5"));
    ASSERT_TRUE(finder->findNext());
    EXPECT_EQ(tree().TV3->currentItem(), findItem(tree().TV3, QStringLiteral("二号楼5层")));
    finder->RbInCells->setChecked(true);
    finder->RbUp->setChecked(true);
    show(QStringLiteral("1层"));
    finder->CbFindText->setEditText(QStringLiteral("九张表"));
    rec.clear();
    EXPECT_FALSE(finder->findNext());
    EXPECT_EQ(rec.last().text, QStringLiteral("已到开头,没有找到内容."));
    finder->RbDown->setChecked(true);
    finder->hide();
    // The clerk goes back to the main window to type.
    QApplication::setActiveWindow(&program->mainForm());

    const QString newValue = QStringLiteral("二号楼的新施工单位");
    ASSERT_TRUE(info.SetVar(key, QStringLiteral("Value"), newValue, item2, &error)) << qPrintable(error);

    // "刷新已填表格工程基本信息" over every table, overwriting: only the second item's tables
    // change; the first item's stay byte for byte as they were stored.
    QHash<int, QByteArray> before;
    for (int id : std::as_const(tables1))
        before.insert(id, storedStream(id));
    tree().askRefresh = [](batch::TFRresBase &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("刷新工程信息到表格"));
        dialog.RbAll->setChecked(true);
        dialog.RbOverwrite->setChecked(true);
        dialog.accept();
    };
    tree().action(QStringLiteral("File_Updata_ProjectBaseMessage"))->trigger();
    for (int id : std::as_const(tables1))
        EXPECT_EQ(storedStream(id), before.value(id)) << "a table of the first item changed: " << id;
    for (int id : std::as_const(tables2)) {
        cell::TCell t;
        ASSERT_TRUE(decodeStored(id, &t));
        EXPECT_EQ(t.GetCellString(keyCell.x(), keyCell.y(), 0), newValue) << id;
    }

    // Renumbering the first item's folder through "顺序号生成", its open table modified.
    show(QStringLiteral("3层"));
    const QPoint free = freeCell();
    ASSERT_FALSE(free.isNull());
    typeInto(free.x(), free.y(), QStringLiteral("编号前的编辑"));
    ASSERT_TRUE(grid().Modified());
    QTreeWidgetItem *folder = findItem(tree().TV3, QStringLiteral("3层"))->parent();
    ASSERT_NE(folder, nullptr);
    {
        QSignalBlocker block(tree().TV3); // the folder focused, the table still open and modified
        tree().TV3->setCurrentItem(folder);
    }
    int numbered = 0;
    tree().askTableNumbers = [&](batch::TFRTableNO &dialog) {
        numbered = dialog.SG1->rowCount();
        dialog.LE1->setText(QStringLiteral("M-"));
        dialog.LE2->setText(QStringLiteral("7"));
        for (QPushButton *b : dialog.findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("&R生成"))
                b->click();
        for (QPushButton *b : dialog.findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("&O确认"))
                b->click();
        return dialog.result() == QDialog::Accepted;
    };
    tree().Tree_UpdataNodeNO();
    ASSERT_GE(numbered, 6) << "the lots carry no number cell";
    EXPECT_EQ(rec.last().text, QStringLiteral("操作完成。"));
    // The edit was stored before the numbers were read; the reloaded table shows both.
    EXPECT_EQ(grid().GetCell()->GetCellString(free.x(), free.y(), 0), QStringLiteral("编号前的编辑"));
    EXPECT_TRUE(storedHolds(idOf(QStringLiteral("1层")), QStringLiteral("M-007")));
    EXPECT_TRUE(storedHolds(idOf(QStringLiteral("3层")), QStringLiteral("M-009")));
    EXPECT_TRUE(storedHolds(idOf(QStringLiteral("3层")), QStringLiteral("编号前的编辑")));

    // Replace-all over every table, stopped with the window's "暂停(&P)" before the fifth.
    show(QStringLiteral("1层"));
    QAction *f3 = tree().action(QStringLiteral("FindtextbyGrid"));
    f3->trigger();
    batch::TFRFindetextinGridNode *find = tree().findForm();
    ASSERT_NE(find, nullptr);
    find->StringGrid1->item(0, 1)->setText(QStringLiteral("模板"));
    find->StringGrid1->item(0, 2)->setText(QStringLiteral("模版"));
    find->StringGrid1->item(0, 3)->setText(QString());
    find->ReplaceScope->setCurrentIndex(2);
    const QList<int> order = tree().batchHost().ids(batch::BatchHost::Scope::All, batch::BatchScope::isProjectTable);
    ASSERT_GE(order.size(), 12);
    QHash<int, QByteArray> streams;
    QList<int> holding;
    for (int id : order) {
        streams.insert(id, storedStream(id));
        if (storedHolds(id, QStringLiteral("模板")))
            holding << id;
    }
    ASSERT_GE(holding.size(), 4);
    const int stopBefore = int(order.indexOf(holding.at(3))) + 1; // progress counts from 1
    TMainForm &window = program->mainForm();
    bool greyed = false, pausedLive = false;
    const auto bar = tree().stoppableProgress;
    tree().stoppableProgress = [&](int done, int total) {
        const bool go = bar(done, total);
        if (done == 2) {
            // Meanwhile the project and tree commands show greyed.
            greyed = !window.action(QStringLiteral("File_SaveProject"))->isEnabled()
                     && !window.action(QStringLiteral("File_OpenProject"))->isEnabled()
                     && !tree().action(QStringLiteral("Tree_del"))->isEnabled()
                     && !tree().action(QStringLiteral("FindtextbyGrid"))->isEnabled() && !tree().isEnabled();
        }
        if (done == stopBefore) {
            // A click as the clerk makes it, through the main window's input hold.
            pausedLive = find->BtReplacePause->isEnabled();
            QTest::mouseClick(find->BtReplacePause, Qt::LeftButton);
        }
        return go;
    };
    const batch::BatchSummary s = find->startReplace();
    tree().stoppableProgress = bar;
    EXPECT_TRUE(greyed);
    EXPECT_TRUE(pausedLive);
    EXPECT_TRUE(s.stopped);
    EXPECT_EQ(s.changed, holding.mid(0, 3));
    EXPECT_TRUE(rec.last().text.contains(QStringLiteral("操作已停止,未完成的表格保持原样。"))) << qPrintable(rec.last().text);
    EXPECT_TRUE(rec.last().text.contains(QStringLiteral("共修改3个表格。"))) << qPrintable(rec.last().text);
    for (int i = 0; i < order.size(); ++i) {
        const int id = order.at(i);
        if (i + 1 < stopBefore && holding.contains(id))
            EXPECT_FALSE(storedHolds(id, QStringLiteral("模板"))) << "not replaced: " << i;
        else
            EXPECT_EQ(storedStream(id), streams.value(id)) << "changed after the stop: " << i;
    }
    // After the run the commands are back.
    EXPECT_TRUE(window.action(QStringLiteral("File_SaveProject"))->isEnabled());
    EXPECT_TRUE(tree().action(QStringLiteral("FindtextbyGrid"))->isEnabled());
    EXPECT_TRUE(tree().isEnabled());
    find->hide();

    // Save, close and open again: every change is in the file.
    const QString project = tmp.file(QStringLiteral("User/批量往返.PST"));
    rec.answerFile(project);
    window.File_SaveASProject();
    window.File_CloseProject();
    ASSERT_TRUE(window.OpenProject(project));
    QApplication::processEvents();
    for (int id : std::as_const(tables2)) {
        cell::TCell t;
        ASSERT_TRUE(decodeStored(id, &t)) << id;
        EXPECT_EQ(t.GetCellString(keyCell.x(), keyCell.y(), 0), newValue) << id;
    }
    EXPECT_TRUE(storedHolds(idOf(QStringLiteral("1层")), QStringLiteral("M-007")));
    EXPECT_TRUE(storedHolds(idOf(QStringLiteral("3层")), QStringLiteral("编号前的编辑")));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(storedHolds(holding.at(i), QStringLiteral("模板"))) << i;
    EXPECT_TRUE(storedHolds(holding.at(3), QStringLiteral("模板")));
    for (const MsgRequest &m : rec.messages())
        EXPECT_NE(m.icon, MsgIcon::Error) << qPrintable(m.text);
}

} // namespace
} // namespace lumora::test
