// The schema gate's reading of stored CREATE texts: what it refuses and what it lets through.
#include "platform/db/SchemaGate.h"
#include "store/ProjectSchema.h"

#include <gtest/gtest.h>

using lumora::db::SchemaGate;
using lumora::store::ProjectSchema;

TEST(SchemaGate, JudgesStoredCreateTexts)
{
    const struct {
        const char *type;
        const char *name;
        const char *sql;
        const char *refusal; // part of the description; nullptr when accepted
    } cases[] = {
        {"table", "T", "CREATE TABLE T (ID INTEGER PRIMARY KEY, Name varchar(20), F INTEGER DEFAULT -2)", nullptr},
        {"table", "T", "create table \"T\" ([check] TEXT, \"as\" INTEGER, `default` BLOB)", nullptr},
        {"table", "T", "CREATE TABLE T (a TEXT DEFAULT 'CHECK (1)')", nullptr},
        {"index", "IX", "CREATE INDEX IX ON T (UID, SortNo)", nullptr},
        {"index", "IX", "CREATE UNIQUE INDEX IX ON T (UID DESC)", nullptr},
        {"index", "sqlite_autoindex_T_1", "", nullptr},
        {"table", "T", "CREATE TABLE T (a, CHECK (a > 0))", "CHECK"},
        {"table", "T", "CREATE TABLE T (a, b /* x */ CHECK(b))", "CHECK"},
        {"table", "T", "CREATE TABLE T (a, b AS (a * 2))", "计算列"},
        {"table", "T", "CREATE TABLE T (a, b GENERATED ALWAYS AS (a) STORED)", "计算列"},
        {"table", "T", "CREATE TABLE T (a REFERENCES U (b))", "外键"},
        {"table", "T", "CREATE TABLE T (a TEXT COLLATE nocase)", "排序规则"},
        {"table", "T", "CREATE TABLE T (a DEFAULT (randomblob(9)))", "表达式默认值"},
        {"table", "T", "CREATE TABLE T (a INTEGER PRIMARY KEY AUTOINCREMENT)", "自动增量"},
        {"table", "T", "CREATE TABLE T (a) WITHOUT ROWID", "表选项"},
        {"table", "T", "CREATE TABLE T (a) STRICT", "表选项"},
        {"table", "zz", "CREATE TABLE zz AS SELECT 1", "不是普通数据表"},
        {"table", "F", "create /* c */virtual -- x\n table F using fts3(a)", "虚拟表"},
        {"table", "V", "CREATE TEMP VIEW V AS SELECT 1", "视图"},
        {"view", "V", "CREATE VIEW V AS SELECT 1", "视图"},
        {"trigger", "t", "CREATE TRIGGER t AFTER INSERT ON T BEGIN SELECT 1; END", "触发器"},
        {"table", "t", "CREATE TRIGGER t AFTER INSERT ON T BEGIN SELECT 1; END", "触发器"},
        {"table", "sqlite_stat1", "CREATE TABLE sqlite_stat1(tbl,idx,stat)", "统计表"},
        {"table", "sqlite_stat4", "CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)", "统计表"},
        {"table", "sqlite_sequence", "CREATE TABLE sqlite_sequence(name,seq)", "系统表"},
        {"index", "sqlite_autoindex_T_1", "CREATE INDEX sqlite_autoindex_T_1 ON T (a)", "系统表"},
        {"index", "IX", "CREATE INDEX IX ON T (length(a))", "表达式"},
        {"index", "IX", "CREATE INDEX IX ON T (a + 1)", "表达式"},
        {"index", "IX", "CREATE INDEX IX ON T (a COLLATE nocase)", "表达式"},
        {"index", "IX", "CREATE INDEX IX ON T (a) WHERE a > 0", "部分索引"},
        {"table", "T", "CREATE TABLE T (a 'unterminated", "无法识别"},
        {"table", "T", "CREATE TABLE T (a) /* open", "无法识别"},
    };
    for (const auto &c : cases) {
        const QString verdict = SchemaGate::judge(c.type, c.name, c.sql);
        if (!c.refusal)
            EXPECT_TRUE(verdict.isEmpty()) << c.sql << " → " << verdict.toStdString();
        else
            EXPECT_TRUE(verdict.contains(QString::fromUtf8(c.refusal)))
                << c.sql << " → " << verdict.toStdString();
    }
}

// Every table and index our own schemas create passes the gate.
TEST(SchemaGate, AcceptsEveryObjectOfOurSchemas)
{
    for (const auto kind : {ProjectSchema::Kind::Project, ProjectSchema::Kind::TemplateLibrary,
                            ProjectSchema::Kind::PublicDatabase}) {
        for (const ProjectSchema::Table &table : ProjectSchema::tables(kind)) {
            const QString create = ProjectSchema::createStatement(table);
            EXPECT_TRUE(SchemaGate::judge("table", table.name.toUtf8(), create.toUtf8()).isEmpty())
                << create.toStdString();
            for (const QString &index : table.indexes)
                EXPECT_TRUE(SchemaGate::judge("index", "IX", index.toUtf8()).isEmpty())
                    << index.toStdString();
        }
    }
}
