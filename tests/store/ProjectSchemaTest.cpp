/*
 * Tests ProjectSchema, which creates the three kinds of database file (project, template library,
 * public database) with fixed tables and columns, encrypted with db::kDatabasePassword. createFile
 * refuses a path that already exists, and create on an open connection either makes every table or
 * none. The project kind also gets its version row and one user row. Further tests check that node
 * names with quotes or SQL-like text are stored and found through bound parameters, and that
 * writeModelInfo keeps a single descriptor row.
 */
#include "DbFixtures.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace lumora;
using namespace lumora::test;
using db::Connection;
using store::ProjectSchema;

namespace {

// Column names of a table descriptor, in descriptor order.
QStringList columnsOf(const ProjectSchema::Table &t)
{
    QStringList out;
    for (const auto &c : t.columns)
        out << c.name;
    return out;
}

} // namespace

// Each kind of database gets exactly its tables and columns, encrypted with the program's
// password, and the project kind its version and password rows.
TEST(ProjectSchema, CreatesEveryTableOfEachKind)
{
    TempDir dir;
    const struct {
        ProjectSchema::Kind kind;
        const char *file;
        QStringList mustHave;
    } kinds[] = {
        {ProjectSchema::Kind::Project, "projectmodule.psm",
         {QStringLiteral("D_TreeStandard"), QStringLiteral("D_DataResources"),
          QStringLiteral("D_FenBuNode"), QStringLiteral("D_BuWeiInfo"),
          QStringLiteral("D_ItemInfo"), QStringLiteral("D_ItemInfoSub"),
          QStringLiteral("D_ItemInfoGZ"), QStringLiteral("D_NearGrid"),
          QStringLiteral("D_VerInfo"), QStringLiteral("T_User")}},
        {ProjectSchema::Kind::TemplateLibrary, "core2013.mdb",
         {QStringLiteral("D_TreeStandard"), QStringLiteral("D_ModelInfo"),
          QStringLiteral("T_Example"), QStringLiteral("D_RGCharacteristic"),
          QStringLiteral("T_Volume"), QStringLiteral("T_FBFXVolume"),
          QStringLiteral("SystemTable"), QStringLiteral("T_BianHao")}},
        {ProjectSchema::Kind::PublicDatabase, "public.mdb",
         {QStringLiteral("D_EXPERTREMARK"), QStringLiteral("D_ARTICLE")}},
    };
    for (const auto &k : kinds) {
        const QString path = dir.file(QString::fromLatin1(k.file));
        QString error;
        ASSERT_TRUE(ProjectSchema::createFile(path, k.kind, &error)) << error.toStdString();
        // A second create on the same path must fail and leave an error message.
        EXPECT_FALSE(ProjectSchema::createFile(path, k.kind, &error)); // never over a file
        EXPECT_FALSE(error.isEmpty());

        Connection c;
        ASSERT_TRUE(c.open(path, db::kDatabasePassword)) << c.lastError().toStdString();
        // The list comparison also fixes the order of the table names, not just the set.
        EXPECT_EQ(c.tableNames(), k.mustHave) << k.file;
        for (const ProjectSchema::Table &t : ProjectSchema::tables(k.kind))
            EXPECT_EQ(c.columnNames(t.name), columnsOf(t)) << t.name.toStdString();
        if (k.kind == ProjectSchema::Kind::Project) {
            db::Statement v = c.prepare(QStringLiteral("select * from D_VerInfo"));
            ASSERT_TRUE(v.next());
            EXPECT_EQ(v.text(QStringLiteral("VersionName")), QStringLiteral("V4.06"));
            db::Statement u = c.prepare(QStringLiteral("select * from T_User"));
            ASSERT_TRUE(u.next());
            // The project kind starts with exactly one user row, ID 0, with isUsePassword "F".
            EXPECT_EQ(u.integer(QStringLiteral("ID")), 0);
            EXPECT_EQ(u.text(QStringLiteral("isUsePassword")), QStringLiteral("F"));
            EXPECT_FALSE(u.next());
        }
    }

    // The columns the rest of the program relies on, in the project's tree table.
    Connection c;
    ASSERT_TRUE(c.open(dir.file(QStringLiteral("projectmodule.psm")), db::kDatabasePassword));
    // Checked by name against the file, independent of the descriptors above.
    for (const char *name : {"ID", "UID", "NodeType", "SortNo", "ModelID", "NodeName",
                             "ModelSign", "ishide", "PJID", "Uid1", "Uid2", "Uid3", "Uid4",
                             "shigong_zj", "jianli_zj", "guanli_zj", "danganguan_zj",
                             "jianshe_zj", "shiji_zj", "hasAre", "Description", "TypeOrd"})
        EXPECT_TRUE(c.columnExists(QStringLiteral("D_TreeStandard"), QString::fromLatin1(name)))
            << name;
    for (const char *name : {"ID", "postfix", "oletype", "OLE", "createtime", "modifytime",
                             "FileName", "authority", "totalpages", "Accessories", "creator",
                             "modifyer"})
        EXPECT_TRUE(c.columnExists(QStringLiteral("D_DataResources"), QString::fromLatin1(name)))
            << name;
}

TEST(ProjectSchema, CreateFailsWholeAndLeavesNoFile)
{
    TempDir dir;
    QString error;
    EXPECT_FALSE(ProjectSchema::createFile(dir.file(QStringLiteral("no/such/dir/x.PST")),
                                           ProjectSchema::Kind::Project, &error));
    EXPECT_FALSE(error.isEmpty());

    // A database that already has one of the tables: nothing at all is created.
    const QString path = dir.file(QStringLiteral("half.PST"));
    // The pre-existing database uses kTestKey and already holds a D_VerInfo table of its own.
    ASSERT_TRUE(makeDatabase(path, kTestKey, {QStringLiteral("CREATE TABLE D_VerInfo (x)")}));
    Connection c;
    ASSERT_TRUE(c.open(path, kTestKey));
    EXPECT_FALSE(ProjectSchema::create(c, ProjectSchema::Kind::Project));
    EXPECT_FALSE(c.lastError().isEmpty());
    // The failed create adds no tables, so D_VerInfo is still the only one.
    EXPECT_EQ(c.tableNames(), QStringList{QStringLiteral("D_VerInfo")});
}

// Names go in and are found as they were typed: quotes, column names, SQL-looking text.
TEST(ProjectSchema, NodeNamesAreStoredAndFoundExactly)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("q.PST"));
    ASSERT_TRUE(makeProjectFile(path));
    Connection c;
    ASSERT_TRUE(c.open(path, db::kDatabasePassword));

    const QStringList names = {
        QStringLiteral("3#楼\"主体\"结构"), QStringLiteral("Value"), QStringLiteral("ID"),
        QStringLiteral("NodeName"), QStringLiteral("\""), QStringLiteral("a\"\"b"),
        QStringLiteral("x\" where 1=1 --"), QStringLiteral("it's"), QStringLiteral("工程1")};
    // Ids count down from -1001, so name i gets id -1001 - i; the last name, 工程1, gets -1009,
    // which the rename below targets.
    int id = -1001;
    for (const QString &name : names)
        ASSERT_TRUE(insertNode(c, id--, -1, 4, 1, name));
    // Renaming the way the node store does: the name is a parameter, never part of the SQL.
    ASSERT_TRUE(c.exec(QStringLiteral("Update D_TreeStandard set NodeName = :name where ID = :id"),
                       {{"name", QStringLiteral("改\"名\"")}, {"id", -1009}}));

    QStringList expected = names;
    expected.last() = QStringLiteral("改\"名\"");
    for (int i = 0; i < expected.size(); ++i) {
        db::Statement s = c.prepare(
            QStringLiteral("select ID, NodeName from D_TreeStandard where NodeName = :name"));
        s.bindText(QStringLiteral("name"), expected.at(i));
        // Each name must match exactly one row, with the id it was inserted under.
        ASSERT_TRUE(s.next()) << expected.at(i).toStdString();
        EXPECT_EQ(s.integer(QStringLiteral("ID")), -1001 - i);
        EXPECT_EQ(s.text(QStringLiteral("NodeName")), expected.at(i));
        EXPECT_FALSE(s.next()) << expected.at(i).toStdString();
    }
    // Information items: a name equal to a column name is a value, not a column.
    ASSERT_TRUE(c.exec(QStringLiteral("insert into D_ItemInfo (ID, UID, NodeName, Value, PJID) "
                                      "values (:id, -1, :name, :value, 0)"),
                       {{"id", 1}, {"name", QStringLiteral("Value")},
                        {"value", QStringLiteral("\"quoted\" value")}}));
    db::Statement item = c.prepare(
        QStringLiteral("select Value from D_ItemInfo where NodeName = :name"));
    item.bindText(QStringLiteral("name"), QStringLiteral("Value"));
    ASSERT_TRUE(item.next());
    // The stored value keeps its double quotes unchanged.
    EXPECT_EQ(item.text(0), QStringLiteral("\"quoted\" value"));
}

TEST(ProjectSchema, TemplateLibraryDescriptor)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("core.mdb"));
    ASSERT_TRUE(ProjectSchema::createFile(path, ProjectSchema::Kind::TemplateLibrary));
    Connection c;
    ASSERT_TRUE(c.open(path, db::kDatabasePassword));
    ASSERT_TRUE(ProjectSchema::writeModelInfo(c, QStringLiteral("建筑工程\"标准\"表格"),
                                              QStringLiteral("全国"), QStringLiteral("2013"),
                                              QStringLiteral("GB-2013")));
    // The second call replaces the descriptor, so only the row with sign S remains.
    ASSERT_TRUE(ProjectSchema::writeModelInfo(c, QStringLiteral("N"), QStringLiteral("R"),
                                              QStringLiteral("Y"), QStringLiteral("S")));
    db::Statement s = c.prepare(QStringLiteral("Select * from D_ModelInfo"));
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.text(QStringLiteral("ModelName")), QStringLiteral("N"));
    EXPECT_EQ(s.text(QStringLiteral("ModelSign")), QStringLiteral("S"));
    EXPECT_FALSE(s.next());
}
