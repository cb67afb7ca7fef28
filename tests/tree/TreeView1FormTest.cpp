/*
 * Drives the document tree window through its main flow: the library list and template tree, the
 * project tree, opening tables into the grid, and storing edits. Each test starts from the
 * fixture's window `form`, store `server` and message recorder `rec`. `focusNode` moves the focus
 * in a tree, and that focus change opens the node in `Grid_Frame()`. Later tests check the guarded
 * cases: a store that fails keeps the table dirty and stops the focus from moving. Template
 * tables, unreadable documents and oversized values open read-only and are never written over.
 */
#include "cell/TCell.h"
#include "cell/view/CellEditor.h"
#include "cell/view/CellView.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "platform/MessageRecorder.h"
#include "platform/db/DatabaseHelpers.h"
#include "base/TDirServer.h"
#include "store/ProjectSchema.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"
#include "store/TTemplateFileInfo.h"
#include "store/ui/TTreeNode.h"
#include "support/TestSupport.h"
#include "tree/ui/TTreeView1Form.h"

#include "TreeFormFixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include <sqlite3.h>

using namespace lumora;
using store::ProjectSchema;

namespace {

// The document tree window over a library with one template and a project with two tables.
class TreeView1FormTest : public test::TreeFormFixture
{
};

using test::firstCellOf;
using test::storedTable;

} // namespace

TEST_F(TreeView1FormTest, LoadsTheLibraryListAndBothTrees)
{
    // The window starts on library index 0, the only library the combo box lists.
    EXPECT_EQ(form->WorkingTemplate(), 0);
    ASSERT_EQ(form->ComboBox1->count(), 1);
    EXPECT_TRUE(form->ComboBox1->currentText().contains(QStringLiteral("建筑工程资料")));

    // The template tree holds one folder with one template below it; the template's node kind is
    // 2.
    ASSERT_EQ(form->TV1->topLevelItemCount(), 1);
    QTreeWidgetItem *folder = form->TV1->topLevelItem(0);
    EXPECT_EQ(folder->text(0), QStringLiteral("施工管理"));
    ASSERT_EQ(folder->childCount(), 1);
    EXPECT_EQ(folder->child(0)->text(0), QStringLiteral("开工报告模板"));
    EXPECT_EQ(TTreeNode::dataOf(folder->child(0))->NodeType, 2);

    // Project nodes hang below their parents across the two passes.
    ASSERT_EQ(form->TV3->topLevelItemCount(), 1);
    // The project tree runs project, then one folder, then the two tables -1003 and -1004, in sort
    // order.
    QTreeWidgetItem *item = form->TV3->topLevelItem(0);
    EXPECT_EQ(item->text(0), QStringLiteral("工程一"));
    ASSERT_EQ(item->childCount(), 1);
    ASSERT_EQ(item->child(0)->childCount(), 2);
    EXPECT_EQ(item->child(0)->child(0)->text(0), QStringLiteral("开工报告"));
    EXPECT_EQ(item->child(0)->child(1)->text(0), QStringLiteral("开工报审表"));
    // Nothing opened while loading: the tips page shows.
    EXPECT_EQ(form->Grid_Frame().gridForm()->activePageIndex(), int(TGridForm::TipsTabSheet1));
    // Any unexpected dialog fails the test, and every recorded text is printed to show which one
    // it was.
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TreeView1FormTest, OpeningATableShowsItsCells)
{
    // Focusing a table node switches the grid to the cell page and loads that node's ID, caption
    // and document.
    focusNode(form->TV3, -1003);
    EXPECT_EQ(form->Grid_Frame().gridForm()->activePageIndex(), int(TGridForm::Cell_TabSheet));
    EXPECT_EQ(form->Grid_Frame().ID(), -1003);
    EXPECT_EQ(form->Grid_Frame().nodeName, QStringLiteral("开工报告"));
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("原值"));
    EXPECT_FALSE(form->Grid_Frame().SheetReadOnly());
    EXPECT_FALSE(form->Grid_Frame().Modified());

    // Moving to another table replaces the grid's content, so the first cell now comes from -1004.
    focusNode(form->TV3, -1004);
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("第二张"));
    // A folder shows the tips page again.
    focusNode(form->TV3, -1002);
    EXPECT_EQ(form->Grid_Frame().gridForm()->activePageIndex(), int(TGridForm::TipsTabSheet1));
    // A folder has no document, so the grid drops back to ID -1 and the tips page.
    EXPECT_EQ(form->Grid_Frame().ID(), -1);
}

TEST_F(TreeView1FormTest, TypedValuesAreStoredWhenTheUserMovesOn)
{
    focusNode(form->TV3, -1003);
    // The text is typed but not confirmed, so the cell editor is still open when the focus moves.
    typeIntoCurrentCell(QStringLiteral("A新值"));
    // Still in the cell editor: moving on commits the edit and stores the table.
    focusNode(form->TV3, -1004);
    // The commit happens on the focus change, before -1004 opens, so -1003's stored document
    // already holds the typed text.
    EXPECT_EQ(storedFirstCell(-1003), QStringLiteral("A新值"));
    EXPECT_EQ(storedFirstCell(-1004), QStringLiteral("第二张")); // opened, not changed, not written
    // A successful store marks the whole project store as modified.
    EXPECT_TRUE(server->Modified);

    // Back on the first table, the typed value is what the editor shows.
    focusNode(form->TV3, -1003);
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("A新值"));
    // A table that was just reloaded from the store starts clean, even though it was edited
    // earlier.
    EXPECT_FALSE(form->Grid_Frame().Modified());
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TreeView1FormTest, FinishAndSaveEditStoresAndClearsModified)
{
    focusNode(form->TV3, -1004);
    // Setting a cell directly is enough to mark the grid modified, as the next assertion relies
    // on.
    table()->SetCellString(2, 2, 0, QStringLiteral("乙"));
    ASSERT_TRUE(form->Grid_Frame().Modified());
    EXPECT_TRUE(form->FinishAndSaveEdit());
    EXPECT_FALSE(form->Grid_Frame().Modified());
    QByteArray stored, plain;
    // The stored value is read back the way it is written: a compressed blob, which is
    // uncompressed and then parsed into a fresh `TCell`.
    ASSERT_TRUE(server->LoadNodeDocument(-1004, 5, &stored));
    ASSERT_EQ(TStreamZip::UnCompressStream(stored, &plain), TStreamZip::Result::Ok);
    cell::TCell back;
    // `ReadFromBuffer` returns a positive value here; the edited cell and the untouched cell must
    // both survive the round trip.
    ASSERT_GT(back.ReadFromBuffer(plain), 0);
    EXPECT_EQ(back.GetCellString(2, 2, 0), QStringLiteral("乙"));
    EXPECT_EQ(back.GetCellString(1, 1, 0), QStringLiteral("第二张"));
}

TEST_F(TreeView1FormTest, AFailedStoreKeepsTheTableDirtyAndOpen)
{
    focusNode(form->TV3, -1003);
    // Edit first, then remove the table's data row, so that the next store has nowhere to write.
    table()->SetCellString(1, 1, 0, QStringLiteral("不能丢"));
    // The table's stored row is gone: the store cannot write it.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("delete from D_DataResources where ID = -1003")));

    // The failed store returns false, leaves the grid dirty and shows exactly one message.
    EXPECT_FALSE(form->FinishAndSaveEdit());
    EXPECT_TRUE(form->Grid_Frame().Modified());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.contains(QStringLiteral("没有保存成功")));

    // Moving on is refused: the user stays on the table with the typed value.
    focusNode(form->TV3, -1004);
    // The focus change is refused: both the grid and the tree's current item stay on -1003, and
    // the typed value is still there.
    EXPECT_EQ(form->Grid_Frame().ID(), -1003);
    EXPECT_EQ(TTreeNode::dataOf(form->TV3->currentItem())->id, -1003);
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("不能丢"));
    EXPECT_TRUE(form->Grid_Frame().Modified());

    // Once the row is back the same table is stored.
    addDocument(-1003, storedTable(QStringLiteral("旧")));
    // With the row added back holding other content, the same unsaved edit is stored and
    // overwrites it.
    EXPECT_TRUE(form->FinishAndSaveEdit());
    EXPECT_FALSE(form->Grid_Frame().Modified());
    EXPECT_EQ(storedFirstCell(-1003), QStringLiteral("不能丢"));
}

TEST_F(TreeView1FormTest, TemplateTablesAreReadOnly)
{
    // A node from the template tree opens in the same grid, but read-only.
    focusNode(form->TV1, 10);
    EXPECT_EQ(form->Grid_Frame().ID(), 10);
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("模板内容"));
    EXPECT_TRUE(form->Grid_Frame().SheetReadOnly());

    // Typing is refused by the editor.
    QTest::keyClick(form->Grid_Frame().GetCellView(), 'z');
    // The key press does not start the cell editor, so the cell keeps its text.
    EXPECT_FALSE(form->Grid_Frame().GetCellView()->isEditing());
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("模板内容"));

    // Even a change made behind the editor's back is never written into the library.
    table()->SetCellString(1, 1, 0, QStringLiteral("改"));
    // `FinishAndSaveEdit` still reports true for a read-only table, yet the stored template
    // document keeps its original text.
    EXPECT_TRUE(form->FinishAndSaveEdit());
    EXPECT_EQ(storedFirstCell(10, 2), QStringLiteral("模板内容"));

    // A project table opened next is editable again.
    focusNode(form->TV3, -1004);
    EXPECT_FALSE(form->Grid_Frame().SheetReadOnly());
}

TEST_F(TreeView1FormTest, AnUnreadableDocumentOpensEmptyReadOnlyAndIsNeverOverwritten)
{
    QByteArray damaged = storedTable(QStringLiteral("损坏"));
    // Half of a valid stored table is written over -1004's data, so its document can no longer be
    // parsed.
    damaged.truncate(damaged.size() / 2);
    ASSERT_TRUE(server->PJFileConn.exec(
        QStringLiteral("update D_DataResources set OLE = :ole where ID = -1004"), {{"ole", damaged}}));

    focusNode(form->TV3, -1004);
    EXPECT_EQ(form->Grid_Frame().ID(), -1004);
    // The damaged table opens empty and read-only, with one message that names the table by its
    // caption.
    EXPECT_TRUE(form->Grid_Frame().SheetReadOnly());
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QString());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.contains(QStringLiteral("开工报审表")));

    // The grid is forced dirty, so moving on would normally store it; the damaged bytes must still
    // be left untouched.
    table()->SetModified(true);
    focusNode(form->TV3, -1003);
    QByteArray stored;
    ASSERT_TRUE(server->LoadNodeDocument(-1004, 5, &stored));
    // The stored blob is compared byte for byte with the damaged value written above.
    EXPECT_EQ(stored, damaged);
}

TEST_F(TreeView1FormTest, ClosingTheProjectEmptiesItsTree)
{
    focusNode(form->TV3, -1003);
    // Closing the project empties only the project tree; the grid returns to ID -1 and the
    // template tree stays loaded.
    form->projectClosed();
    EXPECT_EQ(form->TV3->topLevelItemCount(), 0);
    EXPECT_EQ(form->Grid_Frame().ID(), -1);
    EXPECT_EQ(form->Grid_Frame().gridForm()->activePageIndex(), int(TGridForm::TipsTabSheet1));
    EXPECT_EQ(form->TV1->topLevelItemCount(), 1);
}

TEST_F(TreeView1FormTest, WithoutAProjectTheTreesAreNotLoaded)
{
    form->projectClosed();
    // With no project file name set, loading the trees is refused with a single prompt. The
    // recorder is cleared first so that prompt is the only message counted.
    dirs->ProjectFileName.clear();
    rec.clear();
    form->setWorkingTemplate(0);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.contains(QStringLiteral("请先新建或打开一个工程文件")));
}

TEST_F(TreeView1FormTest, WithoutAnInstalledLibraryTheProjectTreeStillLoads)
{
    // The library's connection is closed before its file is removed, and the rescan then finds no
    // library at all.
    server->TemplateFileConn.close();
    ASSERT_TRUE(QFile::remove(dirs->Template() + QStringLiteral("/北京/core2003.mdb")));
    server->TemplateFileInfo().rescan();
    ASSERT_EQ(server->TemplateFileInfo().TemplateCount(), 0);
    // The list and the trees are reloaded with no library: the template tree stays empty while the
    // project tree still loads and opens tables.
    form->fillLibraryList();
    form->setWorkingTemplate(0);
    EXPECT_EQ(form->TV1->topLevelItemCount(), 0);
    ASSERT_EQ(form->TV3->topLevelItemCount(), 1);
    focusNode(form->TV3, -1003);
    EXPECT_EQ(table()->GetCellString(1, 1, 0), QStringLiteral("原值"));
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TreeView1FormTest, AValueTooLongForTheEngineOpensReadOnlyNamedAndIsNeverStoredOver)
{
    // A file made elsewhere may hold a value longer than the engine's limit: the limit is
    // raised for this one write only.
    sqlite3 *handle = server->PJFileConn.handle();
    // `sqlite3_limit` returns the previous length limit. The limit is raised only so the
    // 200000000-byte zeroblob can be written, and it is restored right after.
    const int limit = sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, 256 * 1024 * 1024);
    ASSERT_TRUE(server->PJFileConn.exec(
        QStringLiteral("update D_DataResources set OLE = zeroblob(200000000) where ID = -1004")))
        << server->PJFileConn.lastError().toStdString();
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, limit);
    const QString path = server->PJFileConn.path();
    // The digest is the SHA-256 of the whole project file. It is empty only if the file cannot be
    // read, which the assertion below rules out.
    const auto digest = [&path] {
        QFile f(path);
        QCryptographicHash h(QCryptographicHash::Sha256);
        return f.open(QIODevice::ReadOnly) && h.addData(&f) ? h.result() : QByteArray();
    };
    const QByteArray before = digest();
    ASSERT_FALSE(before.isEmpty());

    // The oversized table opens read-only, with one message naming both the table and the length
    // limit.
    focusNode(form->TV3, -1004);
    EXPECT_EQ(form->Grid_Frame().ID(), -1004);
    EXPECT_TRUE(form->Grid_Frame().SheetReadOnly());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.contains(QStringLiteral("开工报审表"))) << rec.last().text.toStdString();
    EXPECT_TRUE(rec.last().text.contains(QStringLiteral("表格数据超出本程序的长度限制")))
        << rec.last().text.toStdString();

    // A change made behind the editor's back, then moving on, then a store asked for outright:
    // nothing is written over the value.
    table()->SetCellString(1, 1, 0, QStringLiteral("覆盖"));
    // The grid is forced dirty, then the focus moves on, so the window has its usual chance to
    // store the table.
    table()->SetModified(true);
    focusNode(form->TV3, -1003);
    // Even a direct store request for the table is refused.
    EXPECT_FALSE(server->SaveNodeDocument(-1004, 5, storedTable(QStringLiteral("覆盖")), false));
    // The stored value keeps its 200000000 bytes, and the unchanged file digest shows that no byte
    // of the file was written.
    EXPECT_EQ(projectInt(QStringLiteral("select octet_length(OLE) from D_DataResources where ID = :id"), -1004),
              200000000);
    EXPECT_EQ(digest(), before);
}
