#include "cell/TCell.h"
#include "cell/view/CellEditor.h"
#include "cell/view/CellView.h"
#include "editor/TGrid.h"
#include "editor/TGridForm.h"
#include "platform/MessageRecorder.h"
#include "platform/db/DatabaseHelpers.h"
#include "shell/TDirServer.h"
#include "store/ProjectSchema.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"
#include "store/TTemplateFileInfo.h"
#include "store/ui/TTreeNode.h"
#include "support/TestSupport.h"
#include "tree/TTreeView1Form.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace lumora;
using store::ProjectSchema;

namespace {

QByteArray storedTable(const QString &text)
{
    cell::TCell table;
    table.SetCellString(1, 1, 0, text);
    return TStreamZip::CompressStream(table.SaveToBuffer());
}

QString firstCellOf(const QByteArray &stored)
{
    QByteArray plain;
    if (TStreamZip::UnCompressStream(stored, &plain) != TStreamZip::Result::Ok)
        return QStringLiteral("<not stored>");
    cell::TCell table;
    if (table.ReadFromBuffer(plain) <= 0)
        return QStringLiteral("<not a table>");
    return table.GetCellString(1, 1, 0);
}

QTreeWidgetItem *findById(QTreeWidget *tree, int id)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if (const TNodeData *d = TTreeNode::dataOf(*it); d && d->id == id)
            return *it;
    return nullptr;
}

// A template library installed where the program looks for libraries (one folder with a
// template folder and one table template) and a project with one project item, a folder and
// two tables, both holding stored documents; the document tree window over both.
class TreeView1FormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(tmp.path()).mkpath(QStringLiteral("root/support"));
        dirs = std::make_unique<TDirServer>(tmp.file(QStringLiteral("root/support")));
        QDir().mkpath(dirs->Template() + QStringLiteral("/北京"));
        const QString library = dirs->Template() + QStringLiteral("/北京/core2003.mdb");
        QString error;
        ASSERT_TRUE(ProjectSchema::createFile(library, ProjectSchema::Kind::TemplateLibrary, &error))
            << error.toStdString();
        {
            db::Connection c;
            ASSERT_TRUE(c.open(library, db::kDatabasePassword));
            ASSERT_TRUE(ProjectSchema::writeModelInfo(c, QStringLiteral("建筑工程资料"),
                                                      QStringLiteral("北京"),
                                                      QStringLiteral("2003"),
                                                      QStringLiteral("JZ-TEST")));
            insertTree(c, 1, -1, 1, QStringLiteral("施工管理"), QByteArray());
            insertTree(c, 10, 1, 2, QStringLiteral("开工报告模板"), storedTable(QStringLiteral("模板内容")));
        }
        server = std::make_unique<TNodeServer>(*dirs, nullptr);
        ASSERT_EQ(server->TemplateFileInfo().TemplateCount(), 1);

        const QString project = tmp.file(QStringLiteral("工程.PST"));
        ASSERT_TRUE(ProjectSchema::createFile(project, ProjectSchema::Kind::Project, &error))
            << error.toStdString();
        ASSERT_TRUE(server->PJFileConn.open(project, db::kDatabasePassword));
        dirs->ProjectFileName = project;
        addProjectRow(-1001, -1, 150, 1, QStringLiteral("工程一"), -1001, 0);
        addProjectRow(-1002, -1001, 4, 1, QStringLiteral("开工资料"), -1001, 1);
        addProjectRow(-1003, -1002, 5, 1, QStringLiteral("开工报告"), -1001, 10);
        addProjectRow(-1004, -1002, 5, 2, QStringLiteral("开工报审表"), -1001, 10);
        addDocument(-1003, storedTable(QStringLiteral("原值")));
        addDocument(-1004, storedTable(QStringLiteral("第二张")));

        form = std::make_unique<TTreeView1Form>(*server);
        form->resize(300, 500);
        form->show();
        form->Grid_Frame().GetGridForm()->resize(600, 400);
        form->Grid_Frame().GetGridForm()->show();
        form->setWorkingTemplate(0);
    }

    void TearDown() override
    {
        form.reset();
        server.reset();
    }

    void insertTree(db::Connection &c, int id, int uid, int type, const QString &name,
                    const QByteArray &ole)
    {
        ASSERT_TRUE(c.exec(QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, "
                                          "NodeName, OLE) values (:id, :uid, :t, :id, :n, :ole)"),
                           {{"id", id}, {"uid", uid}, {"t", type}, {"n", name},
                            {"ole", ole.isNull() ? QVariant() : QVariant(ole)}}))
            << c.lastError().toStdString();
    }

    void addProjectRow(int id, int uid, int type, int sortNo, const QString &name, int pjid,
                       int modelId)
    {
        ASSERT_TRUE(server->PJFileConn.exec(
            QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, PJID, "
                           "ModelID) values (:id, :uid, :t, :s, :n, :p, :m)"),
            {{"id", id}, {"uid", uid}, {"t", type}, {"s", sortNo}, {"n", name}, {"p", pjid},
             {"m", modelId}}))
            << server->PJFileConn.lastError().toStdString();
    }

    void addDocument(int id, const QByteArray &ole)
    {
        ASSERT_TRUE(server->PJFileConn.exec(
            QStringLiteral("insert into D_DataResources (ID, postfix, oletype, OLE) "
                           "values (:id, '.CLL', 6, :ole)"),
            {{"id", id}, {"ole", ole}}))
            << server->PJFileConn.lastError().toStdString();
    }

    // Focuses a node as a click would.
    void focusNode(QTreeWidget *tree, int id)
    {
        QTreeWidgetItem *item = findById(tree, id);
        ASSERT_NE(item, nullptr) << id;
        tree->setCurrentItem(item);
    }

    // Types into the current cell as the user would: the first key opens the in-cell editor,
    // the rest go to it (as key events carrying their text, like an input method's). The cell
    // stays in editing.
    void typeIntoCurrentCell(const QString &text)
    {
        cell::CellView *view = form->Grid_Frame().GetCellView();
        for (int i = 0; i < text.size(); ++i) {
            QWidget *target = i == 0 ? static_cast<QWidget *>(view) : view->editor();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, 1));
            QCoreApplication::sendEvent(target, &press);
            ASSERT_TRUE(view->isEditing()) << i;
        }
    }

    QString storedFirstCell(int id, int nodeType = 5)
    {
        QByteArray stored;
        if (!server->LoadNodeDocument(id, nodeType, &stored))
            return QStringLiteral("<no document>");
        return firstCellOf(stored);
    }

    cell::TCell *table() { return form->Grid_Frame().GetCell(); }

    test::TempDir tmp;
    MessageRecorder rec;
    ScopedMessageService scope{&rec};
    std::unique_ptr<TDirServer> dirs;
    std::unique_ptr<TNodeServer> server;
    std::unique_ptr<TTreeView1Form> form;
};

} // namespace

TEST_F(TreeView1FormTest, LoadsTheLibraryListAndBothTrees)
{
    EXPECT_EQ(form->WorkingTemplate(), 0);
    ASSERT_EQ(form->ComboBox1->count(), 1);
    EXPECT_TRUE(form->ComboBox1->currentText().contains(QStringLiteral("建筑工程资料")));

    ASSERT_EQ(form->TV1->topLevelItemCount(), 1);
    QTreeWidgetItem *folder = form->TV1->topLevelItem(0);
    EXPECT_EQ(folder->text(0), QStringLiteral("施工管理"));
    ASSERT_EQ(folder->childCount(), 1);
    EXPECT_EQ(folder->child(0)->text(0), QStringLiteral("开工报告模板"));
    EXPECT_EQ(TTreeNode::dataOf(folder->child(0))->NodeType, 2);

    // Project nodes hang below their parents across the two passes.
    ASSERT_EQ(form->TV3->topLevelItemCount(), 1);
    QTreeWidgetItem *item = form->TV3->topLevelItem(0);
    EXPECT_EQ(item->text(0), QStringLiteral("工程一"));
    ASSERT_EQ(item->childCount(), 1);
    ASSERT_EQ(item->child(0)->childCount(), 2);
    EXPECT_EQ(item->child(0)->child(0)->text(0), QStringLiteral("开工报告"));
    EXPECT_EQ(item->child(0)->child(1)->text(0), QStringLiteral("开工报审表"));
    // Nothing opened while loading: the tips page shows.
    EXPECT_EQ(form->Grid_Frame().gridForm()->activePageIndex(), int(TGridForm::TipsTabSheet1));
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TreeView1FormTest, OpeningATableShowsItsCells)
{
    focusNode(form->TV3, -1003);
    EXPECT_EQ(form->Grid_Frame().gridForm()->activePageIndex(), int(TGridForm::Cell_TabSheet));
    EXPECT_EQ(form->Grid_Frame().ID(), -1003);
    EXPECT_EQ(form->Grid_Frame().nodeName, QStringLiteral("开工报告"));
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("原值"));
    EXPECT_FALSE(form->Grid_Frame().SheetReadOnly());
    EXPECT_FALSE(form->Grid_Frame().Modified());

    focusNode(form->TV3, -1004);
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("第二张"));
    // A folder shows the tips page again.
    focusNode(form->TV3, -1002);
    EXPECT_EQ(form->Grid_Frame().gridForm()->activePageIndex(), int(TGridForm::TipsTabSheet1));
    EXPECT_EQ(form->Grid_Frame().ID(), -1);
}

TEST_F(TreeView1FormTest, TypedValuesAreStoredWhenTheUserMovesOn)
{
    focusNode(form->TV3, -1003);
    typeIntoCurrentCell(QStringLiteral("A新值"));
    // Still in the cell editor: moving on commits the edit and stores the table.
    focusNode(form->TV3, -1004);
    EXPECT_EQ(storedFirstCell(-1003), QStringLiteral("A新值"));
    EXPECT_EQ(storedFirstCell(-1004), QStringLiteral("第二张")); // opened, not changed, not written
    EXPECT_TRUE(server->Modified);

    // Back on the first table, the typed value is what the editor shows.
    focusNode(form->TV3, -1003);
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("A新值"));
    EXPECT_FALSE(form->Grid_Frame().Modified());
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TreeView1FormTest, FinishAndSaveEditStoresAndClearsModified)
{
    focusNode(form->TV3, -1004);
    table()->SetCellString(2, 2, 0, QStringLiteral("乙"));
    ASSERT_TRUE(form->Grid_Frame().Modified());
    EXPECT_TRUE(form->FinishAndSaveEdit());
    EXPECT_FALSE(form->Grid_Frame().Modified());
    QByteArray stored, plain;
    ASSERT_TRUE(server->LoadNodeDocument(-1004, 5, &stored));
    ASSERT_EQ(TStreamZip::UnCompressStream(stored, &plain), TStreamZip::Result::Ok);
    cell::TCell back;
    ASSERT_GT(back.ReadFromBuffer(plain), 0);
    EXPECT_EQ(back.GetCellString(2, 2, 0), QStringLiteral("乙"));
    EXPECT_EQ(back.GetCellString(1, 1, 0), QStringLiteral("第二张"));
}

TEST_F(TreeView1FormTest, AFailedStoreKeepsTheTableDirtyAndOpen)
{
    focusNode(form->TV3, -1003);
    table()->SetCellString(1, 1, 0, QStringLiteral("不能丢"));
    // The table's stored row is gone: the store cannot write it.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("delete from D_DataResources where ID = -1003")));

    EXPECT_FALSE(form->FinishAndSaveEdit());
    EXPECT_TRUE(form->Grid_Frame().Modified());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.contains(QStringLiteral("没有保存成功")));

    // Moving on is refused: the user stays on the table with the typed value.
    focusNode(form->TV3, -1004);
    EXPECT_EQ(form->Grid_Frame().ID(), -1003);
    EXPECT_EQ(TTreeNode::dataOf(form->TV3->currentItem())->id, -1003);
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("不能丢"));
    EXPECT_TRUE(form->Grid_Frame().Modified());

    // Once the row is back the same table is stored.
    addDocument(-1003, storedTable(QStringLiteral("旧")));
    EXPECT_TRUE(form->FinishAndSaveEdit());
    EXPECT_FALSE(form->Grid_Frame().Modified());
    EXPECT_EQ(storedFirstCell(-1003), QStringLiteral("不能丢"));
}

TEST_F(TreeView1FormTest, TemplateTablesAreReadOnly)
{
    focusNode(form->TV1, 10);
    EXPECT_EQ(form->Grid_Frame().ID(), 10);
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("模板内容"));
    EXPECT_TRUE(form->Grid_Frame().SheetReadOnly());

    // Typing is refused by the editor.
    QTest::keyClick(form->Grid_Frame().GetCellView(), 'z');
    EXPECT_FALSE(form->Grid_Frame().GetCellView()->isEditing());
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("模板内容"));

    // Even a change made behind the editor's back is never written into the library.
    table()->SetCellString(1, 1, 0, QStringLiteral("改"));
    EXPECT_TRUE(form->FinishAndSaveEdit());
    EXPECT_EQ(storedFirstCell(10, 2), QStringLiteral("模板内容"));

    // A project table opened next is editable again.
    focusNode(form->TV3, -1004);
    EXPECT_FALSE(form->Grid_Frame().SheetReadOnly());
}

TEST_F(TreeView1FormTest, AnUnreadableDocumentOpensEmptyReadOnlyAndIsNeverOverwritten)
{
    QByteArray damaged = storedTable(QStringLiteral("损坏"));
    damaged.truncate(damaged.size() / 2);
    ASSERT_TRUE(server->PJFileConn.exec(
        QStringLiteral("update D_DataResources set OLE = :ole where ID = -1004"), {{"ole", damaged}}));

    focusNode(form->TV3, -1004);
    EXPECT_EQ(form->Grid_Frame().ID(), -1004);
    EXPECT_TRUE(form->Grid_Frame().SheetReadOnly());
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QString());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.contains(QStringLiteral("开工报审表")));

    table()->SetModified(true);
    focusNode(form->TV3, -1003);
    QByteArray stored;
    ASSERT_TRUE(server->LoadNodeDocument(-1004, 5, &stored));
    EXPECT_EQ(stored, damaged);
}

TEST_F(TreeView1FormTest, ClosingTheProjectEmptiesItsTree)
{
    focusNode(form->TV3, -1003);
    form->projectClosed();
    EXPECT_EQ(form->TV3->topLevelItemCount(), 0);
    EXPECT_EQ(form->Grid_Frame().ID(), -1);
    EXPECT_EQ(form->Grid_Frame().gridForm()->activePageIndex(), int(TGridForm::TipsTabSheet1));
    EXPECT_EQ(form->TV1->topLevelItemCount(), 1);
}

TEST_F(TreeView1FormTest, WithoutAProjectTheTreesAreNotLoaded)
{
    form->projectClosed();
    dirs->ProjectFileName.clear();
    rec.clear();
    form->setWorkingTemplate(0);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.contains(QStringLiteral("请先新建或打开一个工程文件")));
}

TEST_F(TreeView1FormTest, WithoutAnInstalledLibraryTheProjectTreeStillLoads)
{
    server->TemplateFileConn.close();
    ASSERT_TRUE(QFile::remove(dirs->Template() + QStringLiteral("/北京/core2003.mdb")));
    server->TemplateFileInfo().rescan();
    ASSERT_EQ(server->TemplateFileInfo().TemplateCount(), 0);
    form->fillLibraryList();
    form->setWorkingTemplate(0);
    EXPECT_EQ(form->TV1->topLevelItemCount(), 0);
    ASSERT_EQ(form->TV3->topLevelItemCount(), 1);
    focusNode(form->TV3, -1003);
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("原值"));
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('\n')).toStdString();
}
