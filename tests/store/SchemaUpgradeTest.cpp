#include "DbFixtures.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"
#include "store/SchemaUpgrade.h"
#include "store/TreeReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;
using namespace lumora::store;
using db::Connection;

namespace {

// The tables of a project file as an older version wrote them: no hasAre, shiji_zj, guanli_zj
// or PJID in the tree, no NodeName in D_FenBuNode, no FileName in D_DataResources, no PJID in
// D_ItemInfo, and none of D_BuWeiInfo, D_ItemInfoSub, D_ItemInfoGZ.
QStringList oldSchema(bool withVolumeColumns)
{
    const QString volume = withVolumeColumns
                               ? QStringLiteral(", ishide INTEGER, Uid1 INTEGER, Uid2 INTEGER, "
                                                "Uid3 INTEGER, Uid4 INTEGER")
                               : QString();
    return {
        QStringLiteral("CREATE TABLE D_TreeStandard (ID INTEGER, UID INTEGER, NodeType INTEGER, "
                       "SortNo INTEGER, ModelID INTEGER, NodeName TEXT, ModelSign TEXT%1, "
                       "shigong_zj TEXT, jianli_zj TEXT, danganguan_zj TEXT, jianshe_zj TEXT)")
            .arg(volume),
        QStringLiteral("CREATE TABLE D_DataResources (ID INTEGER, postfix TEXT, oletype INTEGER, "
                       "OLE BLOB, createtime TEXT, modifytime TEXT)"),
        QStringLiteral("CREATE TABLE D_FenBuNode (ID INTEGER, LeibieID INTEGER, VID INTEGER)"),
        QStringLiteral("CREATE TABLE D_ItemInfo (ID INTEGER, UID INTEGER, NodeType INTEGER, "
                       "NodeName TEXT, Value TEXT, F_FILTER TEXT, SortNo INTEGER)"),
        QStringLiteral("CREATE TABLE D_NearGrid (Id INTEGER, NaerFileID TEXT)"),
        QStringLiteral("CREATE TABLE D_VerInfo (VersionName TEXT)"),
        QStringLiteral("INSERT INTO D_VerInfo VALUES ('V4.01')"),
        QStringLiteral("CREATE TABLE T_User (ID INTEGER, UserName TEXT, userPassword TEXT, "
                       "isUsePassword TEXT)"),
        QStringLiteral("INSERT INTO D_ItemInfo (ID, UID, NodeName, Value) VALUES "
                       "(5, -1, '工程名称', 'x'), (1500, -1, '其他', 'y')"),
    };
}

// The whole schema as text, and SQLite's count of schema changes.
QString schemaText(Connection &c)
{
    QStringList out;
    db::Statement s = c.prepare(QStringLiteral("select type, name, sql from sqlite_master "
                                               "order by name"));
    while (s.next())
        out << s.text(0) + QLatin1Char('|') + s.text(1) + QLatin1Char('|') + s.text(2);
    return out.join(QLatin1Char('\n'));
}

qint64 schemaVersion(Connection &c)
{
    return c.queryInt(QStringLiteral("PRAGMA schema_version"));
}

} // namespace

TEST(SchemaUpgrade, OldFileGetsItsColumnsTablesAndOneWholeRoot)
{
    for (bool withVolumeColumns : {true, false}) {
        TempDir dir;
        const QString path = dir.file(QStringLiteral("old.PS$"));
        ASSERT_TRUE(makeDatabase(path, db::kDatabasePassword, oldSchema(withVolumeColumns)));
        Connection c;
        ASSERT_TRUE(c.open(path, db::kDatabasePassword));

        QString error;
        ASSERT_TRUE(SchemaUpgrade::run(c, &error)) << error.toStdString();

        for (const char *column : {"hasAre", "shiji_zj", "guanli_zj", "PJID", "ishide", "Uid1",
                                   "Uid4"})
            EXPECT_TRUE(c.columnExists(tbl::D_TreeStandard, QString::fromLatin1(column)))
                << column;
        EXPECT_TRUE(c.columnExists(tbl::D_FenBuNode, col::NodeName));
        EXPECT_TRUE(c.columnExists(tbl::D_DataResources, col::FileName));
        EXPECT_TRUE(c.columnExists(tbl::D_ItemInfo, col::PJID));
        EXPECT_EQ(c.columnNames(tbl::D_BuWeiInfo),
                  (QStringList{QStringLiteral("ID"), QStringLiteral("UID"),
                               QStringLiteral("NodeName"), QStringLiteral("NodeType"),
                               QStringLiteral("SortNo")}));
        EXPECT_EQ(c.columnNames(tbl::D_ItemInfoSub),
                  (QStringList{QStringLiteral("ID"), QStringLiteral("FBDWMC"),
                               QStringLiteral("FBXMJL"), QStringLiteral("FBDWFJR"),
                               QStringLiteral("JSFJR"), QStringLiteral("ZYMC"),
                               QStringLiteral("QX"), QStringLiteral("PJID")}));
        EXPECT_EQ(c.columnNames(tbl::D_ItemInfoGZ),
                  (QStringList{QStringLiteral("ID"), QStringLiteral("ZYGZ"),
                               QStringLiteral("SGBZZ"), QStringLiteral("ZYMC"),
                               QStringLiteral("QX"), QStringLiteral("PJID")}));

        // The root is whole: shown, and placed in no volume view.
        db::Statement root = c.prepare(QStringLiteral("select * from D_TreeStandard"));
        ASSERT_TRUE(root.next());
        EXPECT_EQ(root.integer(QStringLiteral("ID")), -1001);
        EXPECT_EQ(root.integer(QStringLiteral("UID")), -1);
        EXPECT_EQ(root.integer(QStringLiteral("PJID")), 0);
        EXPECT_EQ(root.integer(QStringLiteral("NodeType")), 150);
        EXPECT_EQ(root.text(QStringLiteral("NodeName")), QStringLiteral("工程1"));
        EXPECT_EQ(root.text(QStringLiteral("ModelSign")), QStringLiteral("Default"));
        EXPECT_EQ(root.integer(QStringLiteral("SortNo")), 1);
        for (const char *column : {"ishide", "Uid1", "Uid2", "Uid3", "Uid4"})
            EXPECT_FALSE(root.isNull(QString::fromLatin1(column))) << column;
        EXPECT_EQ(root.integer(QStringLiteral("ishide")), 0);
        for (const char *column : {"Uid1", "Uid2", "Uid3", "Uid4"})
            EXPECT_EQ(root.integer(QString::fromLatin1(column)), -2) << column;
        EXPECT_FALSE(root.next());
        root.finalize();

        // It shows in the project tree.
        QList<TreeRow> rows;
        ASSERT_TRUE(TreeReader::readProjectTree(c, &rows));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().ID, -1001);

        // The next open changes nothing more and adds no second root.
        const QString schema = schemaText(c);
        const qint64 version = schemaVersion(c);
        ASSERT_TRUE(SchemaUpgrade::run(c, &error)) << error.toStdString();
        EXPECT_EQ(schemaText(c), schema);
        EXPECT_EQ(schemaVersion(c), version);
        EXPECT_EQ(c.queryInt(QStringLiteral("select count(*) from D_TreeStandard")), 1);
    }
}

TEST(SchemaUpgrade, CurrentFileKeepsItsSchemaAndTreeButResetsDefaultItems)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("new.PS$"));
    ASSERT_TRUE(makeProjectFile(path));
    Connection c;
    ASSERT_TRUE(c.open(path, db::kDatabasePassword));
    ASSERT_TRUE(insertNode(c, 0, -1, 150, 1, QStringLiteral("示例工程")));
    ASSERT_TRUE(insertNode(c, -1001, 0, 4, 1, QStringLiteral("资料")));
    const struct {
        int id, pjid, after;
    } items[] = {{1, 7, 0}, {999, 7, 0}, {1000, 7, 7}, {1500, 8, 8}, {-3, 9, 0}};
    for (const auto &i : items)
        ASSERT_TRUE(c.exec(QStringLiteral("insert into D_ItemInfo (ID, PJID) values (:id, :p)"),
                           {{"id", i.id}, {"p", i.pjid}}));
    const QString schema = schemaText(c);
    const qint64 version = schemaVersion(c);

    ASSERT_TRUE(SchemaUpgrade::run(c));
    EXPECT_EQ(schemaText(c), schema);
    EXPECT_EQ(schemaVersion(c), version); // no ALTER or CREATE ran
    EXPECT_EQ(c.queryInt(QStringLiteral("select count(*) from D_TreeStandard")), 2);
    for (const auto &i : items) {
        EXPECT_EQ(c.queryInt(QStringLiteral("select PJID from D_ItemInfo where ID = :id"),
                             {{"id", i.id}}),
                  i.after)
            << i.id;
    }
}

// A file the upgrade cannot handle is refused whole: nothing of the upgrade stays in it.
TEST(SchemaUpgrade, FailsWithoutChangingTheFile)
{
    const struct {
        const char *what;
        QString drop;
    } cases[] = {
        {"no tree", QStringLiteral("DROP TABLE D_TreeStandard")},
        {"no sub-division table", QStringLiteral("DROP TABLE D_FenBuNode")},
        {"no document table", QStringLiteral("DROP TABLE D_DataResources")},
        {"no information items", QStringLiteral("DROP TABLE D_ItemInfo")},
    };
    for (const auto &k : cases) {
        TempDir dir;
        const QString path = dir.file(QStringLiteral("bad.PS$"));
        ASSERT_TRUE(makeDatabase(path, db::kDatabasePassword, oldSchema(true) + QStringList{k.drop}));
        Connection c;
        ASSERT_TRUE(c.open(path, db::kDatabasePassword));
        const QString schema = schemaText(c);
        QString error;
        EXPECT_FALSE(SchemaUpgrade::run(c, &error)) << k.what;
        EXPECT_FALSE(error.isEmpty()) << k.what;
        EXPECT_FALSE(c.inTransaction()) << k.what;
        EXPECT_EQ(schemaText(c), schema) << k.what;
    }

    // Read-only: refused.
    TempDir dir;
    const QString old = dir.file(QStringLiteral("ro.PS$"));
    ASSERT_TRUE(makeDatabase(old, db::kDatabasePassword, oldSchema(true)));
    const QByteArray before = readAll(old);
    Connection ro;
    ASSERT_TRUE(ro.open(old, db::kDatabasePassword, Connection::OpenMode::ReadOnly));
    EXPECT_FALSE(SchemaUpgrade::run(ro));
    ro.close();
    EXPECT_EQ(readAll(old), before);
}

// The dry run tells, on a file opened immutable, whether the upgrade would change it: files of
// the older schemas and an empty tree need it, a current file with a tree does not, and a file
// the upgrade would refuse is refused the same way. Nothing is written.
TEST(SchemaUpgrade, CheckTellsWithoutWriting)
{
    TempDir dir;
    const QString current = dir.file(QStringLiteral("current.PST"));
    ASSERT_TRUE(makeProjectFile(current));
    const QString currentWithTree = dir.file(QStringLiteral("tree.PST"));
    ASSERT_TRUE(makeProjectFile(currentWithTree));
    {
        Connection c;
        ASSERT_TRUE(c.open(currentWithTree, db::kDatabasePassword));
        ASSERT_TRUE(insertNode(c, -1001, -1, 150, 1, QStringLiteral("工程1")));
    }
    const QString oldWithVolumes = dir.file(QStringLiteral("old1.PST"));
    ASSERT_TRUE(makeDatabase(oldWithVolumes, db::kDatabasePassword, oldSchema(true)));
    const QString oldWithout = dir.file(QStringLiteral("old2.PST"));
    ASSERT_TRUE(makeDatabase(oldWithout, db::kDatabasePassword, oldSchema(false)));
    const QString noTree = dir.file(QStringLiteral("bad.PST"));
    ASSERT_TRUE(makeDatabase(noTree, db::kDatabasePassword,
                             oldSchema(true) + QStringList{QStringLiteral("DROP TABLE D_TreeStandard")}));
    const struct {
        QString path;
        bool ok;
        bool needed;
    } cases[] = {
        {current, true, true}, // an empty tree gets its root
        {currentWithTree, true, false},
        {oldWithVolumes, true, true},
        {oldWithout, true, true},
        {noTree, false, true},
    };
    for (const auto &k : cases) {
        const QByteArray before = readAll(k.path);
        Connection c;
        ASSERT_TRUE(c.open(k.path, db::kDatabasePassword, Connection::OpenMode::Immutable));
        bool needed = false;
        QString error;
        EXPECT_EQ(SchemaUpgrade::check(c, &needed, &error), k.ok) << k.path.toStdString();
        if (k.ok)
            EXPECT_EQ(needed, k.needed) << k.path.toStdString();
        else
            EXPECT_TRUE(error.contains(QStringLiteral("D_TreeStandard"))) << error.toStdString();
        c.close();
        EXPECT_EQ(readAll(k.path), before) << k.path.toStdString();
    }
}
