#include "cell/TCell.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"
#include "store/TStreamZip.h"
#include "support/TestSupport.h"
#include "tree/ProjectPdfExport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace lumora;

namespace {

// A project: 工程1 (-1001) › 施工管理 (-1002) › tables 开工报告 (-1003), 技术交底 (-1004), a damaged
// one (-1005); and a second folder 质量验收 (-1006) › 隐蔽验收 (-1007).
QString makeProject(const test::TempDir &dir)
{
    const QString path = dir.file(QStringLiteral("工程.PST"));
    db::Connection c;
    EXPECT_TRUE(c.open(path, db::kDatabasePassword, db::Connection::OpenMode::Create));
    EXPECT_TRUE(store::ProjectSchema::create(c, store::ProjectSchema::Kind::Project));
    auto node = [&](int id, int uid, int type, int sort, const char *name) {
        EXPECT_TRUE(c.exec(QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, PJID, "
                                          "ModelID, ishide) values (:id, :uid, :t, :s, :n, -1001, 0, 0)"),
                           {{"id", id}, {"uid", uid}, {"t", type}, {"s", sort}, {"n", QString::fromUtf8(name)}}))
            << c.lastError().toStdString();
    };
    auto table = [&](int id, const QByteArray &ole) {
        EXPECT_TRUE(c.exec(QStringLiteral("insert into D_DataResources (ID, postfix, oletype, OLE) "
                                          "values (:id, '.CLL', 6, :ole)"),
                           {{"id", id}, {"ole", ole}}));
    };
    auto stored = [](const char *text) {
        cell::TCell t;
        t.SetCellString(1, 1, 0, QString::fromUtf8(text));
        return TStreamZip::CompressStream(t.SaveToBuffer());
    };
    node(-1001, -1, 150, 1, "工程1");
    node(-1002, -1001, 4, 1, "施工管理");
    node(-1003, -1002, 5, 1, "开工报告");
    node(-1004, -1002, 5, 2, "技术交底");
    node(-1005, -1002, 5, 3, "损坏的表");
    node(-1006, -1001, 4, 2, "质量验收");
    node(-1007, -1006, 5, 1, "隐蔽验收");
    table(-1003, stored("开工报告内容"));
    table(-1004, stored("技术交底内容"));
    table(-1005, QByteArray("XUZ\x16", 4) + QByteArray(200, 'x'));
    table(-1007, stored("隐蔽验收内容"));
    return path;
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(ProjectPdfExport, PrintsTablesInTreeOrderAndNamesDamagedOnes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    test::TempDir dir;
    const QString project = makeProject(dir);
    const QByteArray before = test::readAll(project);

    QStringList warnings;
    QString error;
    const QString pdf = dir.file(QStringLiteral("全部.pdf"));
    ASSERT_TRUE(exportProjectToPdf(project, pdf, kAllNodes, &warnings, &error)) << error.toStdString();
    const QString text = pdfText(pdf);
    const qsizetype a = text.indexOf(QStringLiteral("开工报告内容"));
    const qsizetype b = text.indexOf(QStringLiteral("技术交底内容"));
    const qsizetype c = text.indexOf(QStringLiteral("隐蔽验收内容"));
    EXPECT_TRUE(a >= 0 && b > a && c > b) << text.toStdString();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("-1005\t损坏的表")));
    EXPECT_EQ(test::readAll(project), before); // the project file is never changed

    // One subtree only.
    const QString part = dir.file(QStringLiteral("部分.pdf"));
    ASSERT_TRUE(exportProjectToPdf(project, part, -1006, nullptr, &error)) << error.toStdString();
    EXPECT_TRUE(pdfText(part).contains(QStringLiteral("隐蔽验收内容")));
    EXPECT_FALSE(pdfText(part).contains(QStringLiteral("开工报告内容")));
}

TEST(ProjectPdfExport, RefusesWhatCannotBePrinted)
{
    test::TempDir dir;
    const QString project = makeProject(dir);
    QString error;
    EXPECT_FALSE(exportProjectToPdf(project, dir.file(QStringLiteral("x.pdf")), -4242, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("-4242")));
    EXPECT_FALSE(exportProjectToPdf(dir.file(QStringLiteral("没有.PST")), dir.file(QStringLiteral("x.pdf")),
                                    kAllNodes, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("没有找到文件")));
    // Only a damaged table below the node: nothing to print, and no file is left behind.
    EXPECT_FALSE(exportProjectToPdf(project, dir.file(QStringLiteral("x.pdf")), -1005, nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("没有可输出的表格。"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("x.pdf"))));
}

TEST(ProjectPdfExport, PrintsTheTemplatesOfALibrary)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    test::TempDir dir;
    const QString library = dir.file(QStringLiteral("core1.mdb"));
    {
        db::Connection c;
        ASSERT_TRUE(c.open(library, db::kDatabasePassword, db::Connection::OpenMode::Create));
        ASSERT_TRUE(store::ProjectSchema::create(c, store::ProjectSchema::Kind::TemplateLibrary));
        ASSERT_TRUE(store::ProjectSchema::writeModelInfo(c, QStringLiteral("测试库"), QStringLiteral("全国"),
                                                         QStringLiteral("2013"), QStringLiteral("T")));
        auto node = [&](int id, int uid, int type, int sort, const QString &name, const QByteArray &ole) {
            EXPECT_TRUE(c.exec(QStringLiteral("insert into D_TreeStandard (ID, UID, NodeType, SortNo, NodeName, "
                                              "ModelID, ModelSign, OLE) values (:id, :uid, :t, :s, :n, :id, 'T', :ole)"),
                               {{"id", id}, {"uid", uid}, {"t", type}, {"s", sort}, {"n", name},
                                {"ole", ole.isEmpty() ? QVariant() : QVariant(ole)}}))
                << c.lastError().toStdString();
        };
        auto stored = [](const QString &text) {
            cell::TCell t;
            t.SetCellString(1, 1, 0, text);
            return TStreamZip::CompressStream(t.SaveToBuffer());
        };
        node(1, -1, 1, 1, QStringLiteral("通用表格"), {});
        node(2, 1, 2, 1, QStringLiteral("开工报告"), stored(QStringLiteral("开工报告模板")));
        node(3, -1, 1, 2, QStringLiteral("主体结构"), {});
        node(4, 3, 31, 1, QStringLiteral("模板安装"), stored(QStringLiteral("模板安装模板")));
    }
    const QByteArray before = test::readAll(library);
    QString error;
    const QString all = dir.file(QStringLiteral("库.pdf"));
    ASSERT_TRUE(exportProjectToPdf(library, all, kAllNodes, nullptr, &error)) << error.toStdString();
    const QString text = pdfText(all);
    const qsizetype a = text.indexOf(QStringLiteral("开工报告模板"));
    EXPECT_TRUE(a >= 0 && text.indexOf(QStringLiteral("模板安装模板")) > a) << text.toStdString();

    const QString one = dir.file(QStringLiteral("一个.pdf"));
    ASSERT_TRUE(exportProjectToPdf(library, one, 4, nullptr, &error)) << error.toStdString();
    EXPECT_FALSE(pdfText(one).contains(QStringLiteral("开工报告模板")));
    EXPECT_FALSE(exportProjectToPdf(library, one, 99, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("模板库中没有找到节点 99")));
    EXPECT_EQ(test::readAll(library), before);
}
