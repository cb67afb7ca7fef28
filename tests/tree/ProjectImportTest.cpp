// Importing nodes of another project file end to end: the source opened and checked, the real
// dialog driven offscreen, the rows written in one transaction, refusals and failures leaving
// the open project exactly as it was.
#include "TreeFormFixture.h"

#include "cell/TCell.h"
#include "platform/db/Connection.h"
#include "store/ProjectCheck.h"
#include "store/ProjectPassword.h"
#include "store/ProjectSchema.h"
#include "store/ui/TTreeNode.h"
#include "tree/ui/ProjectImportCommand.h"
#include "tree/ui/TFRimporttoPJ.h"

#include <QAction>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>
#include <QTreeWidget>

#include <functional>

namespace lumora::test {
namespace {

using store::ProjectSchema;

// Drives ProjectImportCommand::importFrom end to end against the fixture's open project, to which
// SetUp adds a second item -1010 with folder -1011 and table -1012. makeSource writes a source
// project file through SQL. Each test replaces command->showDialog with a lambda that works the
// real TFRimporttoPJ through its actions and returns the dialog result. snapshot renders each
// table the import may touch as text, so comparing snapshots shows whether anything was written.
// ScriptedPrompt hands out queued password answers in order and reports a cancel once they run
// out, counting every request.
class ScriptedPrompt : public PasswordPrompt
{
public:
    bool askPassword(bool, QString &entry) override
    {
        // Each call counts, even one that then cancels; tests read asked to learn how often
        // importFrom requested a password.
        ++asked;
        if (answers.isEmpty())
            return false;
        entry = answers.takeFirst();
        return true;
    }
    // Always cancels; only askPassword gives answers.
    bool askNewPassword(QString &) override { return false; }
    QStringList answers;
    int asked = 0;
};

class ProjectImportTest : public TreeFormFixture
{
protected:
    void SetUp() override
    {
        TreeFormFixture::SetUp();
        // The open project's second item, with a folder the import goes into.
        addProjectRow(-1010, -1, 150, 2, QStringLiteral("工程二"), -1010, 0);
        addProjectRow(-1011, -1010, 4, 1, QStringLiteral("二号资料"), -1010, 1);
        addProjectRow(-1012, -1011, 5, 1, QStringLiteral("已有表"), -1010, 10);
        addDocument(-1012, storedTable(QStringLiteral("已有")));
        reload();
        // The command works on the fixture's form and server and asks for passwords through
        // prompt.
        command = std::make_unique<ProjectImportCommand>(*form, *server, &prompt);
        // Tables must load in the spreadsheet engine, as in the program.
        command->validateDocument = [](int, int, const QByteArray &document, QString *error) {
            cell::TCell table;
            // A positive result from ReadFromBuffer counts as loaded; anything else marks the
            // document damaged, which is how the source's -1007 ends up greyed.
            if (table.ReadFromBuffer(document) > 0)
                return true;
            *error = QStringLiteral("不是表格文档");
            return false;
        };
        // The same path is rewritten by makeSource and by the corrupting cases.
        sourceFile = tmp.file(QStringLiteral("来源工程.PST"));
    }

    void TearDown() override
    {
        // command was built over form and server, so it is released before the fixture's teardown.
        command.reset();
        TreeFormFixture::TearDown();
    }

    static void exec(db::Connection &c, const QString &sql, const db::Bindings &values = {})
    {
        // An ASSERT inside a helper ends only the helper, but the failure is still recorded
        // together with the SQL.
        ASSERT_TRUE(c.exec(sql, values)) << c.lastError().toStdString() << " " << sql.toStdString();
    }

    // A colleague's project: item -1001 "源工程" (with information) holding a folder with two
    // tables and a damaged one, and a sub-division folder with its D_FenBuNode row and a
    // hidden table; a second item -1020 with information of its own.
    void makeSource(const std::function<void(db::Connection &)> &change = {})
    {
        // Removed first so nothing of a previous case's file remains.
        QFile::remove(sourceFile);
        QString error;
        ASSERT_TRUE(ProjectSchema::createFile(sourceFile, ProjectSchema::Kind::Project, &error)) << error.toStdString();
        db::Connection c;
        ASSERT_TRUE(c.open(sourceFile, db::kDatabasePassword));
        // Every node gets the same ModelID 10, and all four volume parents Uid1 to Uid4 are set to
        // volume, which is -2 by default.
        const auto node = [&c](int id, int uid, int type, int sortNo, const QString &name, int pjid,
                               int ishide = 0, int volume = -2) {
            exec(c, QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, PJID, "
                                   "ModelID, ModelSign, ishide, Uid1, Uid2, Uid3, Uid4, shigong_zj) "
                                   "values (:id, :uid, :t, :s, :n, :p, 10, 'JZ-TEST', :h, :v, :v, :v, :v, '●')"),
                 {{"id", id}, {"uid", uid}, {"t", type}, {"s", sortNo}, {"n", name}, {"p", pjid},
                  {"h", ishide}, {"v", volume}});
        };
        // All documents share fixed metadata, so the test can check that creator and createtime
        // were copied.
        const auto document = [&c](int id, const QByteArray &bytes) {
            exec(c, QStringLiteral("insert into D_DataResources (ID, postfix, oletype, OLE, createtime, creator) "
                                   "values (:id, '.CLL', 6, :ole, '2023-05-06 07:08:09', '王工')"),
                 {{"id", id}, {"ole", bytes}});
        };
        node(-1001, -1, 150, 1, QStringLiteral("源工程"), -1001);
        node(-1002, -1001, 4, 1, QStringLiteral("来料资料"), -1001);
        node(-1003, -1002, 5, 1, QStringLiteral("表一"), -1001);
        node(-1004, -1002, 5, 2, QStringLiteral("表二"), -1001);
        // -1007's bytes are no stored table, so validateDocument fails for it.
        node(-1007, -1002, 5, 3, QStringLiteral("坏表"), -1001);
        // The sub-division node's volume parents name item -1001, and the hidden table's name
        // -1005; the latter must be remapped once -1005 is imported.
        node(-1005, -1001, 106, 2, QStringLiteral("主体分部"), -1001, 0, -1001);
        node(-1006, -1005, 108, 1, QStringLiteral("隐藏表"), -1001, 1, -1005);
        // A second item with its own PJID, holding only information rows.
        node(-1020, -1, 150, 2, QStringLiteral("另一工程"), -1020);
        document(-1003, tableOne);
        document(-1004, tableTwo);
        document(-1006, storedTable(QStringLiteral("隐藏")));
        document(-1007, QByteArray("not a stored table at all"));
        exec(c, QStringLiteral("insert into D_FenBuNode (ID, LeibieID, VID, NodeName) values (-1005, 3, -1001, '主体分部')"));
        // Two information rows belong to -1001 and one to -1020; only -1020's come along when
        // -1020 is imported.
        for (const auto &[id, uid, pjid, name] :
             {std::tuple{1, -1, -1001, "工程名称"}, std::tuple{2, 1, -1001, "工程名称地址"},
              std::tuple{3, -1, -1020, "建设单位"}})
            exec(c, QStringLiteral("insert into D_ItemInfo (ID, UID, NodeType, NodeName, Value, F_FILTER, SortNo, PJID) "
                                   "values (:id, :uid, 1, :n, '值', 'Project', 0, :p)"),
                 {{"id", id}, {"uid", uid}, {"n", QString::fromUtf8(name)}, {"p", pjid}});
        exec(c, QStringLiteral("insert into D_ItemInfoSub (ID, FBDWMC, ZYMC, QX, PJID) values (5, '某分包', '土建', 'yes', -1020)"));
        // Runs last, so a case can spoil an otherwise complete source.
        if (change)
            change(c);
    }

    // Every row the import may touch, as text: equal before and after means nothing changed.
    QString snapshot()
    {
        QString out;
        // OLE goes through hex() so blobs compare as text, and ordering by ID keeps the text
        // stable.
        for (const QString &sql :
             {QStringLiteral("select ID, UID, SortNo, PJID, NodeName, ishide from D_TreeStandard order by ID"),
              QStringLiteral("select ID, hex(OLE), createtime from D_DataResources order by ID"),
              QStringLiteral("select * from D_FenBuNode order by ID"),
              QStringLiteral("select ID, UID, PJID, NodeName from D_ItemInfo order by ID"),
              QStringLiteral("select * from D_ItemInfoSub order by ID")}) {
            db::Statement q = server->PJFileConn.prepare(sql);
            while (q.next()) {
                for (int i = 0; i < q.columnCount(); ++i)
                    out += q.text(i) + QLatin1Char('|');
                out += QLatin1Char('\n');
            }
        }
        return out;
    }

    // TV1 is the source tree on the left, and TV2 is the target tree on the right.
    QTreeWidgetItem *left(TFRimporttoPJ &d, int id) { return findById(d.TV1(), id); }

    // Selects `ids` in `tree` of the dialog.
    static void select(QTreeWidget *tree, const QList<int> &ids)
    {
        tree->clearSelection();
        for (int id : ids)
            if (QTreeWidgetItem *item = findById(tree, id))
                item->setSelected(true);
    }

    // Places the folder and the sub-division folder below -1011 and the second item below it
    // too, as the user would with ">".
    static void placeNodes(TFRimporttoPJ &d)
    {
        // Shown so that selections and action states behave as they do for the user.
        d.show();
        select(d.TV2(), {-1011});
        select(d.TV1(), {-1002, -1005});
        // Action1 is ">": it adds the selected source nodes below the selected target node.
        ASSERT_TRUE(d.action(QStringLiteral("Action1"))->isEnabled());
        d.action(QStringLiteral("Action1"))->trigger();
        select(d.TV2(), {-1011});
        select(d.TV1(), {-1020});
        // Same target, now with the other item; -1011 ends up with its table and three new nodes.
        d.action(QStringLiteral("Action1"))->trigger();
    }

    qint64 count(const QString &sql, const db::Bindings &values = {})
    {
        return server->PJFileConn.queryInt(sql, values, -1);
    }

    const QByteArray tableOne = storedTable(QStringLiteral("第一张源表"));
    const QByteArray tableTwo = storedTable(QStringLiteral("第二张源表"));
    ScriptedPrompt prompt;
    std::unique_ptr<ProjectImportCommand> command;
    QString sourceFile;
};

TEST_F(ProjectImportTest, ImportsChosenNodesUnderAFolderOfTheSecondItem)
{
    makeSource();
    bool sawDialog = false;
    command->showDialog = [&](TFRimporttoPJ &d) {
        sawDialog = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("导入工程项目文件"));
        // The target's smallest ID is -1012, so the threshold is one below it.
        EXPECT_EQ(d.aMinId(), -1013);
        // The damaged table is marked, greyed and never added; the hidden one is not shown.
        QTreeWidgetItem *bad = left(d, -1007);
        EXPECT_TRUE(bad && bad->text(0) == QStringLiteral("[损坏]坏表") && bad->isDisabled());
        EXPECT_EQ(left(d, -1006), nullptr);
        placeNodes(d);
        // Added source nodes are greyed; the new right nodes carry "[*]".
        EXPECT_TRUE(left(d, -1003)->isDisabled());
        QTreeWidgetItem *target = findById(d.TV2(), -1011);
        // The existing table plus the three placed nodes, with the table first.
        EXPECT_EQ(target->childCount(), 4);
        EXPECT_EQ(target->child(1)->text(0), QStringLiteral("[*]来料资料"));
        EXPECT_EQ(target->child(1)->childCount(), 2); // the damaged table stayed behind
        // A document node takes nothing below it.
        select(d.TV2(), {-1012});
        // With a document node selected as the target, ">" is disabled.
        EXPECT_FALSE(d.action(QStringLiteral("Action1"))->isEnabled());
        return int(QDialog::Accepted);
    };
    const QString before = snapshot();
    // Taken before the import, since every new ID must lie below it.
    const int smallestBefore = int(count(QStringLiteral("select min(ID) from D_TreeStandard")));
    // The recorded message texts are printed if the import fails.
    ASSERT_TRUE(command->importFrom(sourceFile)) << rec.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(snapshot(), before);
    EXPECT_TRUE(server->Modified);

    // The new rows: distinct IDs below every earlier one, parents right.
    const auto idOf = [this](const QString &name) {
        return int(count(QStringLiteral("select ID from D_TreeStandard where NodeName = :n"), {{"n", name}}));
    };
    const int folder = idOf(QStringLiteral("来料资料")), one = idOf(QStringLiteral("表一")),
              two = idOf(QStringLiteral("表二")), fenBu = idOf(QStringLiteral("主体分部")),
              hidden = idOf(QStringLiteral("隐藏表")), item = idOf(QStringLiteral("另一工程"));
    const QList<int> ids{folder, one, two, fenBu, hidden, item};
    // Turned into a set, the six IDs keep their count only if none repeats.
    EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), ids.size());
    for (int id : ids)
        EXPECT_LT(id, smallestBefore);
    // The damaged table was never added, so no row carries its name.
    EXPECT_EQ(count(QStringLiteral("select count(*) from D_TreeStandard where NodeName = '坏表'")), 0);
    const auto column = [this](const QString &name, int id) {
        return int(count(QStringLiteral("select %1 from D_TreeStandard where ID = :id").arg(name), {{"id", id}}));
    };
    EXPECT_EQ(column(QStringLiteral("UID"), folder), -1011);
    EXPECT_EQ(column(QStringLiteral("UID"), one), folder);
    EXPECT_EQ(column(QStringLiteral("UID"), two), folder);
    EXPECT_EQ(column(QStringLiteral("UID"), fenBu), -1011);
    // -1006 was never placed; being hidden, it follows its parent.
    EXPECT_EQ(column(QStringLiteral("UID"), hidden), fenBu);
    EXPECT_EQ(column(QStringLiteral("ishide"), hidden), 1);
    EXPECT_EQ(column(QStringLiteral("UID"), item), -1011);
    // Projects: the target's item, except the imported item, which is its own.
    for (int id : {folder, one, two, fenBu, hidden})
        EXPECT_EQ(column(QStringLiteral("PJID"), id), -1010) << id;
    EXPECT_EQ(column(QStringLiteral("PJID"), item), item);
    // Sort numbers by position: the existing table first, then the three new nodes.
    EXPECT_EQ(column(QStringLiteral("SortNo"), -1012), 0);
    EXPECT_EQ(column(QStringLiteral("SortNo"), folder), 1);
    EXPECT_EQ(column(QStringLiteral("SortNo"), fenBu), 2);
    EXPECT_EQ(column(QStringLiteral("SortNo"), item), 3);
    // Second within the new folder, so 1.
    EXPECT_EQ(column(QStringLiteral("SortNo"), two), 1);
    // Volume parents naming imported nodes follow them.
    EXPECT_EQ(column(QStringLiteral("Uid1"), hidden), fenBu);
    // Documents byte for byte, with the copied columns.
    QByteArray stored;
    // Read back through the server to compare with the source bytes.
    ASSERT_TRUE(server->LoadOLEFromDataResources(one, &stored));
    EXPECT_EQ(stored, tableOne);
    ASSERT_TRUE(server->LoadOLEFromDataResources(two, &stored));
    EXPECT_EQ(stored, tableTwo);
    EXPECT_EQ(projectText(QStringLiteral("select creator from D_DataResources where ID = :id"), one), QStringLiteral("王工"));
    EXPECT_EQ(projectText(QStringLiteral("select createtime from D_DataResources where ID = :id"), one),
              QStringLiteral("2023-05-06 07:08:09"));
    // The sub-division row under its new ID; the imported item's information under fresh IDs.
    EXPECT_EQ(projectInt(QStringLiteral("select LeibieID from D_FenBuNode where ID = :id"), fenBu), 3);
    // Only -1020's information arrives under the new item: one D_ItemInfo row and one
    // D_ItemInfoSub row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from D_ItemInfo where PJID = :p"), {{"p", item}}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from D_ItemInfoSub where PJID = :p"), {{"p", item}}), 1);
    // The new information IDs start at 1001 or above, clear of the source's IDs 1 to 3.
    EXPECT_GE(count(QStringLiteral("select min(ID) from D_ItemInfo where PJID = :p"), {{"p", item}}), 1001);

    // The tree window shows them.
    EXPECT_NE(findById(form->TV3, one), nullptr);

    // Saved and opened again, the project is sound.
    const QString file = server->PJFileConn.path();
    // Closed so checkProjectFile opens the file on its own and sees what was committed.
    server->PJFileConn.close();
    QString report;
    QTextStream out(&report);
    // checkProjectFile writes its findings to report, which is printed on failure.
    EXPECT_TRUE(checkProjectFile(file, out)) << report.toStdString();
}

TEST_F(ProjectImportTest, RemovingAgainAndCancellingWriteNoNodes)
{
    makeSource();
    const QString before = snapshot();
    // "取消" writes nothing.
    command->showDialog = [](TFRimporttoPJ &d) {
        // Nodes are placed, then the dialog is rejected.
        placeNodes(d);
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(command->importFrom(sourceFile));
    EXPECT_EQ(snapshot(), before);

    // Added and taken back with "<", the existing table moved down: only sort numbers change.
    command->showDialog = [](TFRimporttoPJ &d) {
        placeNodes(d);
        QTreeWidgetItem *target = findById(d.TV2(), -1011);
        d.TV2()->clearSelection();
        QList<int> added;
        // Children from index 1 are the new ones, as the existing table comes first.
        for (int i = 1; i < target->childCount(); ++i)
            added << TTreeNode::dataOf(target->child(i))->ModelID;
        for (int id : added) {
            for (int i = 0; i < target->childCount(); ++i)
                target->child(i)->setSelected(TTreeNode::dataOf(target->child(i))->ModelID == id
                                              && TTreeNode::dataOf(target->child(i))->id <= d.aMinId());
            d.action(QStringLiteral("Action2"))->trigger();
        }
        EXPECT_FALSE(findById(d.TV1(), -1003)->isDisabled()); // usable again
        // The second item moves above the first in the view.
        select(d.TV2(), {-1010});
        // The move acts on the tree set as current, so TV2 is made current first; Action5 moves
        // the selected node up.
        d.setCurtv(d.TV2());
        d.action(QStringLiteral("Action5"))->trigger();
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(command->importFrom(sourceFile));
    // Seven rows, as before, because every addition was taken back.
    EXPECT_EQ(count(QStringLiteral("select count(*) from D_TreeStandard")), 7); // as before
    // Moving -1010 above -1001 swaps their sort numbers.
    EXPECT_EQ(projectInt(QStringLiteral("select SortNo from D_TreeStandard where ID = :id"), -1010), 0);
    EXPECT_EQ(projectInt(QStringLiteral("select SortNo from D_TreeStandard where ID = :id"), -1001), 1);

    // At the top, the move says so and changes nothing.
    command->showDialog = [this](TFRimporttoPJ &d) {
        d.show();
        select(d.TV2(), {-1010});
        d.setCurtv(d.TV2());
        // Cleared so rec.last() holds the move's own message.
        rec.clear();
        d.action(QStringLiteral("Action5"))->trigger();
        EXPECT_EQ(rec.last().text, QStringLiteral("没有上一级节点,不能上移."));
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(command->importFrom(sourceFile));
}

TEST_F(ProjectImportTest, MovingNodesAcrossAndBackInTheDialogOnly)
{
    makeSource();
    const QString before = snapshot();
    command->showDialog = [](TFRimporttoPJ &d) {
        d.show();
        // ">>": the added source folder leaves the left view.
        select(d.TV2(), {-1011});
        select(d.TV1(), {-1002});
        // Action3 is ">>": the added node leaves the left tree instead of being greyed.
        d.action(QStringLiteral("Action3"))->trigger();
        EXPECT_EQ(findById(d.TV1(), -1002), nullptr);
        // The existing table and the moved folder.
        EXPECT_EQ(findById(d.TV2(), -1011)->childCount(), 2);
        // "<<": the new folder and the existing table go below the left item; the folder can
        // be added again, the project's table cannot (it is no source row).
        QTreeWidgetItem *target = findById(d.TV2(), -1011);
        select(d.TV1(), {-1001});
        d.TV2()->clearSelection();
        target->child(0)->setSelected(true);
        target->child(1)->setSelected(true);
        // Action4 is "<<": the selected target nodes go below the selected source item.
        d.action(QStringLiteral("Action4"))->trigger();
        EXPECT_EQ(findById(d.TV2(), -1011)->childCount(), 0);
        EXPECT_EQ(findById(d.TV2(), -1012), nullptr);
        QTreeWidgetItem *back = findById(d.TV1(), -1002);
        EXPECT_TRUE(back && !back->isDisabled() && back->text(0) == QStringLiteral("来料资料"));
        QTreeWidgetItem *table = findById(d.TV1(), -1012);
        // The project's table shows on the left but stays disabled, since it has no source row to
        // import.
        EXPECT_TRUE(table && table->isDisabled());
        EXPECT_FALSE(d.placedNodes().isEmpty());
        // Nothing new remains in the placement once both nodes are back.
        for (const ImportPlacedNode &node : d.placedNodes())
            EXPECT_FALSE(node.isNew);
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(command->importFrom(sourceFile));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ProjectImportTest, AFailureHalfWayLeavesEveryRowAsItWas)
{
    makeSource();
    const QString before = snapshot();
    command->showDialog = [](TFRimporttoPJ &d) {
        placeNodes(d);
        return int(QDialog::Accepted);
    };
    // beforeRow is asked before each row with the count written so far; returning false at 3 stops
    // the import after three rows.
    command->beforeRow = [](int written) { return written < 3; };
    EXPECT_FALSE(command->importFrom(sourceFile));
    // An equal snapshot means the three written rows were rolled back with the rest.
    EXPECT_EQ(snapshot(), before);
    ASSERT_FALSE(rec.texts().isEmpty());
    EXPECT_TRUE(rec.last().text.startsWith(QStringLiteral("导入工程项目文件时发生错误"))) << rec.last().text.toStdString();
}

TEST_F(ProjectImportTest, AFailedSmallestIdQueryStopsBeforeTheDialog)
{
    makeSource();
    // Renamed away so the query for the open project's smallest ID fails.
    exec(server->PJFileConn, QStringLiteral("alter table D_TreeStandard rename to D_TreeStandard_away"));
    bool shown = false;
    command->showDialog = [&shown](TFRimporttoPJ &) {
        shown = true;
        return int(QDialog::Accepted);
    };
    EXPECT_FALSE(command->importFrom(sourceFile));
    EXPECT_FALSE(shown);
    EXPECT_EQ(rec.last().title, QStringLiteral("错误"));
    // The exact message text, including its two spaces.
    EXPECT_EQ(rec.last().text, QStringLiteral("Error in  getMaxid"));
    // Renamed back so the fixture's teardown finds the table.
    exec(server->PJFileConn, QStringLiteral("alter table D_TreeStandard_away rename to D_TreeStandard"));
}

TEST_F(ProjectImportTest, UnsoundSourcesAreRefusedAndTheProjectStaysAsItWas)
{
    // Writes a sound source, then rewrites the file with damage applied to its bytes.
    const auto corrupt = [this](const std::function<void(QByteArray &)> &damage) {
        makeSource();
        QFile f(sourceFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        damage(bytes);
        // Truncate so the damaged bytes replace the whole file, even when they are shorter.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // A database opened with key and holding only a two-column D_TreeStandard, not a project file.
    const auto other = [this](const QString &key) {
        QFile::remove(sourceFile);
        db::Connection c;
        ASSERT_TRUE(c.open(sourceFile, key, db::Connection::OpenMode::Create));
        exec(c, QStringLiteral("create table D_TreeStandard (ID integer primary key, UID integer)"));
    };
    // Every open failure starts with this text, followed by details that include the file path.
    const QString opening = QStringLiteral("打开文件时发生错误: ");
    const struct {
        const char *name;
        std::function<void()> make;
        QString message; // empty: nothing shown
    } cases[] = {
        {"truncated", [&] { corrupt([](QByteArray &b) { b.truncate(b.size() / 2 + 100); }); }, opening},
        {"random bytes",
         [&] {
             corrupt([](QByteArray &b) {
                 for (char &c : b)
                     c = char(QRandomGenerator::global()->generate());
             });
         },
         opening},
        {"plain SQLite", [&] { other(QString()); }, opening},
        {"wrong key", [&] { other(QStringLiteral("another key")); }, opening},
        {"V3.5",
         [&] {
             // A version the command refuses with its own message.
             makeSource([](db::Connection &c) { exec(c, QStringLiteral("update D_VerInfo set VersionName = 'V3.5'")); });
         },
         QStringLiteral("打开的文件不是V4.0版本生成的文件!")},
        {"tree loop",
         [&] {
             makeSource([](db::Connection &c) {
                 // -1002's parent becomes its own child -1004, which closes a loop in the tree.
                 exec(c, QStringLiteral("update D_TreeStandard set UID = -1004 where ID = -1002"));
             });
         },
         opening},
        {"password cancelled",
         [&] {
             makeSource([](db::Connection &c) {
                 // isUsePassword 'T' makes the import ask for a password; prompt has no answers
                 // queued, so the request is cancelled and no message is shown.
                 exec(c, QStringLiteral("insert into T_User (ID, UserName, userPassword, isUsePassword) values (0, 'Admin', :pw, 'T')"),
                      {{"pw", ProjectPassword::hash(QStringLiteral("secret"))}});
             });
         },
         QString()},
    };
    for (const auto &c : cases) {
        // Each case rewrites sourceFile, and the open project is snapshotted right after, just
        // before the import.
        c.make();
        const QString before = snapshot();
        rec.clear();
        prompt.asked = 0;
        bool shown = false;
        command->showDialog = [&shown](TFRimporttoPJ &) {
            shown = true;
            return int(QDialog::Accepted);
        };
        EXPECT_FALSE(command->importFrom(sourceFile)) << c.name;
        EXPECT_FALSE(shown) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(rec.texts().isEmpty()) << c.name;
            // Exactly one password request, which was cancelled.
            EXPECT_EQ(prompt.asked, 1) << c.name;
        } else {
            ASSERT_EQ(rec.texts().size(), 1) << c.name;
            EXPECT_TRUE(rec.last().text.startsWith(c.message)) << c.name << rec.last().text.toStdString();
            if (c.message == opening)
                EXPECT_TRUE(rec.last().text.contains(sourceFile)) << c.name;
            // Messages are kept to six lines at most.
            EXPECT_LE(rec.last().text.count(QLatin1Char('\n')), 5) << c.name;
        }
    }
    // The right password opens it.
    prompt.answers = {QStringLiteral("wrong"), QStringLiteral("secret")};
    prompt.asked = 0;
    command->showDialog = [](TFRimporttoPJ &) { return int(QDialog::Rejected); };
    rec.clear();
    EXPECT_FALSE(command->importFrom(sourceFile));
    // Two requests: a wrong password shows no message and asks again.
    EXPECT_EQ(prompt.asked, 2);
    EXPECT_TRUE(rec.texts().isEmpty());
}

} // namespace
} // namespace lumora::test
