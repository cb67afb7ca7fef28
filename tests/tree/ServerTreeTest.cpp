// The document tree window on a server project: the lock of the table being edited, the locks
// of subtrees that are deleted or moved, and other programs' changes followed without reading
// the tree again. The locks are stand-ins here (the server's own are tested with the store);
// the changes are made in the project database as another program would and then announced.
#include "TreeFormFixture.h"

#include "cell/TCell.h"
#include "editor/ui/TGrid.h"
#include "store/server/ProjectChangeWatcher.h"
#include "support/FakeTableLocks.h"

#include <QScrollBar>
#include <QTreeWidget>

using namespace lumora;
using store::server::NodeChange;
using test::childIds;
using test::findById;
using test::firstCellOf;
using test::storedTable;

namespace {

class ServerTreeTest : public test::TreeFormFixture
{
protected:
    void SetUp() override
    {
        TreeFormFixture::SetUp();
        if (HasFatalFailure())
            return;
        form->tableLocks = [this] { return &locks; };
        form->statusText = [this](int panel, const QString &text) { status[panel] = text; };
        locks.others.insert(-1004, {QStringLiteral("李四"), QStringLiteral("pc-2"), since});
    }

    static NodeChange change(NodeChange::Table table, NodeChange::Kind kind, int id)
    {
        return NodeChange{table, kind, id};
    }
    QString shownFirstCell() { return table()->GetCellString(1, 1, 0); }

    const QDateTime since{QDate(2026, 5, 4), QTime(8, 15)};
    test::FakeTableLocks locks;
    QHash<int, QString> status;
};

} // namespace

TEST_F(ServerTreeTest, ATableSomeoneElseEditsOpensReadOnlyFollowsTheirStoresAndIsOursOnceTheyLeave)
{
    focusNode(form->TV3, -1003);
    EXPECT_EQ(locks.mine, (QSet<qint64>{-1003}));
    EXPECT_FALSE(form->Grid_Frame().SheetReadOnly());

    // Moving on gives the first table's lock back; the second is someone else's.
    focusNode(form->TV3, -1004);
    EXPECT_TRUE(locks.mine.isEmpty());
    EXPECT_TRUE(form->Grid_Frame().SheetReadOnly());
    EXPECT_EQ(status.value(4), QStringLiteral("正在被 李四 编辑（2026-05-04 08:15 起）"));
    EXPECT_EQ(form->lockWaitId(), -1004);
    EXPECT_EQ(shownFirstCell(), QStringLiteral("第二张"));

    // Their store reaches us: the view shows what they stored, still read-only.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("update D_DataResources set OLE = :b where ID = -1004"),
                                        {{"b", storedTable(QStringLiteral("李四写的"))}}));
    form->applyServerChanges({change(NodeChange::Table::Document, NodeChange::Kind::Updated, -1004)});
    EXPECT_EQ(shownFirstCell(), QStringLiteral("李四写的"));
    EXPECT_TRUE(form->Grid_Frame().SheetReadOnly());
    // A store of another table changes nothing here.
    form->applyServerChanges({change(NodeChange::Table::Document, NodeChange::Kind::Updated, -1003)});
    EXPECT_EQ(shownFirstCell(), QStringLiteral("李四写的"));

    // A retry while they still hold it changes nothing.
    form->retryTableLock();
    EXPECT_TRUE(form->Grid_Frame().SheetReadOnly());

    // Their lock falls: the table is ours, editable, with their last text.
    locks.others.clear();
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("update D_DataResources set OLE = :b where ID = -1004"),
                                        {{"b", storedTable(QStringLiteral("李四最后写的"))}}));
    form->applyServerChanges({change(NodeChange::Table::Lock, NodeChange::Kind::Deleted, -1004)});
    EXPECT_FALSE(form->Grid_Frame().SheetReadOnly());
    EXPECT_EQ(locks.mine, (QSet<qint64>{-1004}));
    EXPECT_EQ(form->lockWaitId(), -1);
    EXPECT_EQ(status.value(4), QString());
    EXPECT_EQ(shownFirstCell(), QStringLiteral("李四最后写的"));

    // Leaving for a folder, and closing the project, give the lock back.
    focusNode(form->TV3, -1002);
    EXPECT_TRUE(locks.mine.isEmpty());
    focusNode(form->TV3, -1003);
    EXPECT_EQ(locks.mine, (QSet<qint64>{-1003}));
    form->projectClosed();
    EXPECT_TRUE(locks.mine.isEmpty());
}

TEST_F(ServerTreeTest, ADeadHoldersLockIsTakenByTheRetryAndAFileProjectTakesNoLocks)
{
    focusNode(form->TV3, -1004);
    ASSERT_TRUE(form->Grid_Frame().SheetReadOnly());
    // A holder that was killed sends nothing; the retry finds the lock free.
    locks.others.clear();
    form->retryTableLock();
    EXPECT_FALSE(form->Grid_Frame().SheetReadOnly());
    EXPECT_EQ(locks.mine, (QSet<qint64>{-1004}));

    form->tableLocks = nullptr;
    locks.mine.clear();
    locks.others.insert(-1003, {QStringLiteral("李四"), QString(), since});
    focusNode(form->TV3, -1003);
    EXPECT_FALSE(form->Grid_Frame().SheetReadOnly());
    EXPECT_EQ(status.value(4), QString());
    EXPECT_TRUE(locks.mine.isEmpty());
}

TEST_F(ServerTreeTest, DeletingOrMovingASubtreeTakesEveryTableLockBelowInIdOrderOrRefusesNamingTheHolder)
{
    addProjectRow(-1010, -1001, 4, 5, QStringLiteral("归档"), -1001, 0);
    reload();
    form->TV3CankDragDrop = true;

    selectNodes(form->TV3, {-1002});
    form->TV3DragDrop(findById(form->TV3, -1010));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, QStringLiteral("表格\"开工报审表\"正在被 李四 编辑，不能移动。"));
    EXPECT_EQ(projectInt(QStringLiteral("select UID from D_TreeStandard where ID = :id"), -1003), -1002);

    rec.clear();
    selectNodes(form->TV3, {-1002});
    rec.answer(MsgButton::Ok);
    form->Tree_del();
    EXPECT_EQ(rec.last().text, QStringLiteral("表格\"开工报审表\"正在被 李四 编辑，不能删除。"));
    EXPECT_EQ(projectInt(QStringLiteral("select count(*) from D_TreeStandard where ID = :id"), -1003), 1);
    EXPECT_TRUE(locks.mine.isEmpty());

    // Free: the locks are taken in ID order before the rows go and given back after.
    locks.others.clear();
    locks.log.clear();
    rec.clear();
    selectNodes(form->TV3, {-1002});
    rec.answer(MsgButton::Ok);
    form->Tree_del();
    EXPECT_EQ(projectInt(QStringLiteral("select count(*) from D_TreeStandard where ID = :id"), -1003), 0);
    EXPECT_EQ(locks.log, (QStringList{QStringLiteral("+-1004"), QStringLiteral("+-1003"),
                                      QStringLiteral("--1004"), QStringLiteral("--1003")}));
    EXPECT_TRUE(locks.mine.isEmpty());
}

TEST_F(ServerTreeTest, AMovedOpenTableKeepsItsLockUnderItsNewId)
{
    addProjectRow(-1010, -1001, 4, 5, QStringLiteral("归档"), -1001, 0);
    reload();
    locks.others.clear();
    form->TV3CankDragDrop = true;
    focusNode(form->TV3, -1003);
    ASSERT_EQ(locks.mine, (QSet<qint64>{-1003}));
    // The table itself is dragged: it stays open while it moves.
    selectNodes(form->TV3, {-1003});
    form->TV3DragDrop(findById(form->TV3, -1010));
    const int now = form->Grid_Frame().ID();
    ASSERT_NE(now, -1003);
    ASSERT_NE(now, -1);
    EXPECT_EQ(locks.mine, (QSet<qint64>{now}));
}

TEST_F(ServerTreeTest, OtherProgramsTreeChangesAreFollowedInPlaceKeepingSelectionAndScroll)
{
    focusNode(form->TV3, -1003);
    selectNodes(form->TV3, {-1003});
    QTreeWidgetItem *project = findById(form->TV3, -1001);
    QTreeWidgetItem *report = findById(form->TV3, -1003);
    QTreeWidgetItem *folder = findById(form->TV3, -1002);
    folder->setExpanded(true);
    const int scroll = form->TV3->verticalScrollBar()->value();

    // Another program made a folder with a table in it, renamed one table and moved another
    // into the new folder; the notifications name the child before its parent.
    addProjectRow(-1010, -1001, 4, 5, QStringLiteral("归档"), -1001, 0);
    addProjectRow(-1011, -1010, 5, 2, QStringLiteral("归档表"), -1001, 10);
    addDocument(-1011, storedTable(QStringLiteral("归档内容")));
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("update D_TreeStandard set NodeName = '开工报告(改)' where ID = -1003")));
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("update D_TreeStandard set UID = -1010, SortNo = 1 where ID = -1004")));
    using K = NodeChange::Kind;
    const auto tree = NodeChange::Table::Tree;
    form->applyServerChanges({change(tree, K::Inserted, -1011), change(tree, K::Inserted, -1010),
                              change(tree, K::Updated, -1003), change(tree, K::Updated, -1004),
                              change(NodeChange::Table::Information, K::Updated, -1001)});

    // The same items: nothing was read again.
    EXPECT_EQ(findById(form->TV3, -1001), project);
    EXPECT_EQ(findById(form->TV3, -1003), report);
    EXPECT_EQ(report->text(0), QStringLiteral("开工报告(改)"));
    EXPECT_EQ(childIds(form->TV3, project), (QList<int>{-1002, -1010}));
    EXPECT_EQ(childIds(form->TV3, folder), (QList<int>{-1003}));
    EXPECT_EQ(childIds(form->TV3, findById(form->TV3, -1010)), (QList<int>{-1004, -1011}));
    EXPECT_TRUE(folder->isExpanded());
    EXPECT_TRUE(report->isSelected());
    EXPECT_EQ(form->TV3->currentItem(), report);
    EXPECT_EQ(form->TV3->verticalScrollBar()->value(), scroll);
    // The table shown is untouched.
    EXPECT_EQ(form->Grid_Frame().ID(), -1003);
    EXPECT_EQ(rec.messages().size(), 0) << rec.texts().join(QLatin1Char('|')).toStdString();

    // Deleted (or hidden) rows leave the tree; a row that came and went leaves no trace.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("delete from D_TreeStandard where ID = -1011")));
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("update D_TreeStandard set ishide = 1 where ID = -1004")));
    form->applyServerChanges({change(tree, K::Deleted, -1011), change(tree, K::Updated, -1004),
                              change(tree, K::Inserted, -1099)});
    EXPECT_EQ(findById(form->TV3, -1011), nullptr);
    EXPECT_EQ(findById(form->TV3, -1004), nullptr);
    EXPECT_EQ(findById(form->TV3, -1099), nullptr);
    EXPECT_EQ(findById(form->TV3, -1003), report);
    EXPECT_TRUE(report->isSelected());
}

TEST_F(ServerTreeTest, TheTableShownIsClosedWhenAnotherProgramDeletesIt)
{
    focusNode(form->TV3, -1004); // read-only: 李四 edits it
    ASSERT_EQ(form->Grid_Frame().ID(), -1004);
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("delete from D_TreeStandard where ID = -1004")));
    form->applyServerChanges({change(NodeChange::Table::Tree, NodeChange::Kind::Deleted, -1004)});
    EXPECT_EQ(form->Grid_Frame().ID(), -1);
    EXPECT_EQ(findById(form->TV3, -1004), nullptr);
    EXPECT_EQ(form->lockWaitId(), -1);
}
