// The seed databases of the database fuzzer (fuzz/store/projectDbFuzzer.cpp): plain (unencrypted)
// files with 512-byte pages, made by the program's own schema code, so that the fuzzer starts
// from small real projects and libraries. They must stay readable as the schema evolves. Run
// once with LUMORA_WRITE_FUZZ_SEEDS=1 to write them again.
#include "cell/TCell.h"
#include "platform/db/Connection.h"
#include "store/PrivateProjectCopy.h"
#include "store/ProjectSchema.h"
#include "store/TStreamZip.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace lumora;

namespace {

QString corpusDir()
{
    return QStringLiteral(LUMORA_TEST_DATA_DIR "/fuzz-corpus/db");
}

QByteArray storedTable(const QString &text, bool withFormula)
{
    cell::TCell t;
    t.SetCols(5, 0);
    t.SetRows(6, 0);
    t.SetCellString(1, 1, 0, text);
    t.SetCellNote(2, 2, 0, QStringLiteral("(VC>=-5*GBScale) and (VC<=5*GBScale)"));
    t.MergeCells(1, 3, 3, 4, 0);
    if (withFormula)
        t.SetFormula(3, 3, 0, QStringLiteral("SUM(A1:B2)"));
    return TStreamZip::CompressStream(t.SaveToBuffer());
}

// A new plain database with small pages and our schema of `kind`.
bool create(db::Connection &c, const QString &path, store::ProjectSchema::Kind kind)
{
    QFile::remove(path);
    return c.open(path, QString(), db::Connection::OpenMode::Create)
        && c.exec(QStringLiteral("PRAGMA page_size = 512"))
        && store::ProjectSchema::create(c, kind);
}

void writeSeeds()
{
    QDir().mkpath(corpusDir());
    const auto node = [](db::Connection &c, int id, int uid, int type, int sort, const QString &name) {
        ASSERT_TRUE(c.exec(QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, PJID, "
                                          "ModelID, ishide) values (:id, :uid, :t, :s, :n, -1001, 0, 0)"),
                           {{"id", id}, {"uid", uid}, {"t", type}, {"s", sort}, {"n", name}}))
            << c.lastError().toStdString();
    };
    const auto document = [](db::Connection &c, int id, const QByteArray &ole, int oletype) {
        ASSERT_TRUE(c.exec(QStringLiteral("insert into D_DataResources (ID, postfix, oletype, OLE) "
                                          "values (:id, '.CLL', :t, :ole)"),
                           {{"id", id}, {"t", oletype}, {"ole", ole}}));
    };
    {
        // A project: root, two folders, three tables (one with a formula), a picture, a hidden
        // node and a node made from the template (positive ID).
        db::Connection c;
        ASSERT_TRUE(create(c, corpusDir() + QStringLiteral("/project.db"), store::ProjectSchema::Kind::Project));
        node(c, -1001, -1, 150, 1, QStringLiteral("工程1"));
        node(c, -1002, -1001, 4, 1, QStringLiteral("施工管理"));
        node(c, -1003, -1002, 5, 1, QStringLiteral("开工报告"));
        node(c, -1004, -1002, 5, 2, QStringLiteral("技术交底"));
        node(c, -1005, -1001, 4, 2, QStringLiteral("质量验收"));
        node(c, -1006, -1005, 5, 1, QStringLiteral("隐蔽验收"));
        node(c, -1007, -1005, 6, 2, QStringLiteral("照片"));
        node(c, 12, -1001, 4, 3, QStringLiteral("模板节点"));
        ASSERT_TRUE(c.exec(QStringLiteral("update D_TreeStandard set ishide = 1 where ID = -1004")));
        document(c, -1003, storedTable(QStringLiteral("开工报告内容"), true), 6);
        document(c, -1004, storedTable(QStringLiteral("技术交底"), false), 6);
        document(c, -1006, storedTable(QStringLiteral("隐蔽验收"), false), 6);
        document(c, -1007, QByteArray("\xff\xd8\xff\xe0 picture", 12), 2);
    }
    {
        // A project of an older schema: an empty tree, which the upgrade gives its root.
        db::Connection c;
        ASSERT_TRUE(create(c, corpusDir() + QStringLiteral("/old-project.db"), store::ProjectSchema::Kind::Project));
    }
    {
        // A template library: folders and templates, each template's document in its tree row.
        db::Connection c;
        ASSERT_TRUE(create(c, corpusDir() + QStringLiteral("/library.db"), store::ProjectSchema::Kind::TemplateLibrary));
        ASSERT_TRUE(store::ProjectSchema::writeModelInfo(c, QStringLiteral("测试库"), QStringLiteral("全国"),
                                                         QStringLiteral("2013"), QStringLiteral("T")));
        const auto templ = [&c](int id, int uid, int type, int sort, const QString &name, const QByteArray &ole) {
            ASSERT_TRUE(c.exec(QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, "
                                              "ModelID, ModelSign, OLE) values (:id, :uid, :t, :s, :n, :id, 'T', :ole)"),
                               {{"id", id}, {"uid", uid}, {"t", type}, {"s", sort}, {"n", name},
                                {"ole", ole.isEmpty() ? QVariant() : QVariant(ole)}}))
                << c.lastError().toStdString();
        };
        templ(1, -1, 1, 1, QStringLiteral("通用表格"), {});
        templ(2, 1, 2, 1, QStringLiteral("开工报告"), storedTable(QStringLiteral("开工报告模板"), true));
        templ(3, -1, 1, 2, QStringLiteral("主体结构"), {});
        templ(4, 3, 31, 1, QStringLiteral("模板安装"), storedTable(QStringLiteral("模板安装模板"), false));
    }
}

} // namespace

TEST(FuzzSeeds, SeedDatabasesOpenAsPlainProjectsAndLibraries)
{
    if (qEnvironmentVariableIsSet("LUMORA_WRITE_FUZZ_SEEDS"))
        writeSeeds();
    const QStringList seeds = QDir(corpusDir()).entryList({QStringLiteral("*.db")}, QDir::Files);
    ASSERT_GE(seeds.size(), 3);
    for (const QString &name : seeds) {
        const QString path = corpusDir() + u'/' + name;
        EXPECT_LT(QFileInfo(path).size(), 100 * 1024) << name.toStdString();
        const bool library = name.startsWith(QStringLiteral("library"));
        PrivateProjectCopy reader{QString()};
        QList<store::TreeRow> rows;
        QString error;
        EXPECT_TRUE(library ? reader.openLibrary(path, &error)
                                  && store::TreeReader::readTemplateTree(reader.connection(), &rows, &error)
                            : reader.open(path, &error)
                                  && store::TreeReader::readProjectTree(reader.connection(), &rows, &error))
            << name.toStdString() << ": " << error.toStdString();
        EXPECT_FALSE(rows.isEmpty()) << name.toStdString();
        // The program's key does not open them: they are plain.
        PrivateProjectCopy keyed;
        EXPECT_FALSE(keyed.openFile(path, &error)) << name.toStdString();
    }
}
