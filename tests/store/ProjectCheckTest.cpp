/*
 * Tests checkProjectFile, which opens a project file read-only in effect, walks its nodes and
 * documents, and writes a text report ending in a verdict. The fixture builds a project with a
 * folder, a table whose document is compressed with TStreamZip, and a photo stored with oletype 2.
 * check() closes the fixture's connection before checking, passes an optional validator for table
 * documents and captures the report in output. problems() picks the report lines with three
 * tab-separated fields: id, node name and description. Tests add faulty rows and expect each fault
 * named on its own line.
 */
#include "DbFixtures.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectCheck.h"
#include "store/TStreamZip.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTextStream>

using namespace lumora;
using test::TempDir;

namespace {

class ProjectCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = tmp.file(QStringLiteral("工程.PST"));
        ASSERT_TRUE(test::makeProjectFile(path));
        ASSERT_TRUE(c.open(path, db::kDatabasePassword));
        node(-1001, -1, 150, QStringLiteral("工程1"));
        node(-1002, -1001, 4, QStringLiteral("资料"));
        node(-1003, -1002, 5, QStringLiteral("表一"));
        document(-1003, TStreamZip::CompressStream(QByteArray("cells ").repeated(400)));
        node(-1004, -1002, 6, QStringLiteral("照片"));
        // Oletype 2 with bytes that are not a compressed table, so this node must not reach the
        // validator.
        document(-1004, "\xff\xd8 not a table", 2);
    }

    void node(int id, int uid, int type, const QString &name)
    {
        ASSERT_TRUE(test::insertNode(c, id, uid, type, 1, name));
    }
    void document(int id, const QByteArray &ole, int oletype = 6)
    {
        ASSERT_TRUE(c.exec(QStringLiteral("insert into D_DataResources (ID, oletype, OLE) values (:id, :t, :o)"),
                           {{"id", id}, {"t", oletype}, {"o", ole}}));
    }

    bool check(const TDocumentValidator &validator = {})
    {
        // The connection is closed before checking; a test that writes again afterwards has to
        // reopen it.
        c.close();
        output.clear();
        QTextStream out(&output);
        return checkProjectFile(path, out, validator);
    }
    // The problem lines (three tab-separated fields).
    QStringList problems() const
    {
        QStringList out;
        for (const QString &line : output.split(QLatin1Char('\n'))) {
            // Exactly two tabs; lines with more or fewer are summary or header text.
            if (line.count(QLatin1Char('\t')) == 2)
                out << line;
        }
        return out;
    }

    TempDir tmp;
    QString path;
    db::Connection c;
    QString output;
};

} // namespace

TEST_F(ProjectCheck, ASoundProjectPassesAndStaysUnchanged)
{
    c.close();
    const QByteArray before = test::readAll(path);
    int validated = 0;
    // The validator receives the decompressed document, not the stored compressed bytes.
    EXPECT_TRUE(check([&validated](int id, int type, const QByteArray &doc, QString *) {
        ++validated;
        EXPECT_EQ(id, -1003);
        EXPECT_EQ(type, 5);
        EXPECT_EQ(doc, QByteArray("cells ").repeated(400));
        return true;
    })) << output.toStdString();
    // Only table -1003 is validated; the photo is skipped.
    EXPECT_EQ(validated, 1);
    EXPECT_TRUE(output.contains(QStringLiteral("版本: V4.06")));
    // All four nodes are counted, but only one of them as a table document.
    EXPECT_TRUE(output.contains(QStringLiteral("节点: 4")));
    EXPECT_TRUE(output.contains(QStringLiteral("表格文档: 1")));
    EXPECT_TRUE(output.contains(QStringLiteral("结论: 完好")));
    EXPECT_TRUE(problems().isEmpty());
    // The file is byte-for-byte the same after the check, so checking writes nothing at all.
    EXPECT_EQ(test::readAll(path), before); // not even upgraded in place
}

TEST_F(ProjectCheck, EveryProblemIsNamedWithItsNode)
{
    node(-1010, -4711, 4, QStringLiteral("孤儿"));          // parent missing
    node(-1011, -1012, 4, QStringLiteral("环甲"));          // a loop of two
    node(-1012, -1011, 4, QStringLiteral("环乙"));
    QByteArray damaged = TStreamZip::CompressStream(QByteArray("abc").repeated(30));
    // One byte inside the compressed stream is flipped, so decompression of -1013 should fail.
    damaged[12] = char(damaged[12] ^ 0x55);
    node(-1013, -1002, 5, QStringLiteral("坏表"));
    document(-1013, damaged);
    node(-1014, -1002, 156, QStringLiteral("无文档"));
    node(-1015, -1002, 107, QStringLiteral("空表"));
    document(-1015, QByteArray(""));
    // A document row with no node: its line has an empty name field.
    document(-1099, "orphan row");
    node(-1016, -1002, 5, QStringLiteral("引擎拒绝"));
    document(-1016, TStreamZip::CompressStream("refused"));
    QByteArray huge = TStreamZip::CompressStream("x");
    huge[4] = huge[5] = huge[6] = huge[7] = char(0xff); // claims 4 GB
    node(-1017, -1002, 5, QStringLiteral("过大"));
    document(-1017, huge);

    // The validator rejects only -1016, and its error text is expected in that node's line.
    EXPECT_FALSE(check([](int id, int, const QByteArray &, QString *error) {
        if (id != -1016)
            return true;
        *error = QStringLiteral("engine says no");
        return false;
    }));
    const QStringList lines = problems();
    const auto has = [&lines](const QString &prefix, const QString &what) {
        for (const QString &line : lines) {
            if (line.startsWith(prefix) && line.contains(what))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has(QStringLiteral("-1010\t孤儿\t"), QStringLiteral("-4711"))) << output.toStdString();
    // The prefix "-101" matches either node of the loop.
    EXPECT_TRUE(has(QStringLiteral("-101"), QStringLiteral("循环")));
    EXPECT_TRUE(has(QStringLiteral("-1013\t坏表\t"), QStringLiteral("损坏")));
    EXPECT_TRUE(has(QStringLiteral("-1014\t无文档\t"), QStringLiteral("没有文档记录")));
    EXPECT_TRUE(has(QStringLiteral("-1015\t空表\t"), QStringLiteral("没有存储内容")));
    EXPECT_TRUE(has(QStringLiteral("-1099\t\t"), QStringLiteral("没有对应的节点")));
    EXPECT_TRUE(has(QStringLiteral("-1016\t引擎拒绝\t"), QStringLiteral("engine says no")));
    EXPECT_TRUE(has(QStringLiteral("-1017\t过大\t"), QStringLiteral("损坏")));
    // Seven single-node problems plus the loop make 8, so the two-node loop must be reported on
    // one line only.
    EXPECT_EQ(lines.size(), 8);
    EXPECT_TRUE(output.contains(QStringLiteral("结论: 有 8 个问题")));
}

TEST_F(ProjectCheck, FileLevelProblems)
{
    // A file whose version is older than V4.0 is reported as a file-level problem.
    ASSERT_TRUE(c.exec(QStringLiteral("update D_VerInfo set VersionName = 'V3.50'")));
    EXPECT_FALSE(check());
    EXPECT_TRUE(output.contains(QStringLiteral("V4.0版本"))) << output.toStdString();

    // check() closed the connection, so it is reopened to restore the version and drop a table.
    ASSERT_TRUE(c.open(path, db::kDatabasePassword));
    ASSERT_TRUE(c.exec(QStringLiteral("update D_VerInfo set VersionName = 'V4.06'")));
    ASSERT_TRUE(c.exec(QStringLiteral("drop table T_User")));
    EXPECT_FALSE(check());
    EXPECT_TRUE(output.contains(QStringLiteral("缺少数据表 T_User"))) << output.toStdString();

    const QString garbage = tmp.write(QStringLiteral("garbage.PST"), test::pseudoRandomBytes(8192));
    QString text;
    QTextStream out(&text);
    EXPECT_FALSE(checkProjectFile(garbage, out));
    EXPECT_TRUE(text.contains(QStringLiteral("打开文件时发生错误")));
    // A file that cannot be opened is reported and left unchanged.
    EXPECT_EQ(test::readAll(garbage), test::pseudoRandomBytes(8192));

    text.clear();
    EXPECT_FALSE(checkProjectFile(tmp.file(QStringLiteral("没有.PST")), out));
    EXPECT_TRUE(text.contains(QStringLiteral("没有找到文件")));
}

TEST_F(ProjectCheck, ATableOnADamagedPageIsNamedAndEveryOtherTableIsStillChecked)
{
    node(-1005, -1002, 5, QStringLiteral("表三"));
    // Written last, so its pages end the file.
    document(-1005, TStreamZip::CompressStream(test::pseudoRandomBytes(60000)));
    c.close();
    // The third page from the end belongs to -1005, because its large document was written last.
    ASSERT_TRUE(test::damagePageFromEnd(path, 3));
    int validated = 0;
    EXPECT_FALSE(check([&validated](int, int, const QByteArray &, QString *) {
        ++validated;
        return true;
    }));
    QStringList named;
    // Lines whose id field is empty are set aside, leaving only problems tied to a node.
    for (const QString &line : problems())
        if (!line.section(QLatin1Char('\t'), 0, 0).isEmpty())
            named << line;
    ASSERT_EQ(named.size(), 1) << output.toStdString();
    EXPECT_TRUE(named.first().startsWith(QStringLiteral("-1005\t表三\t表格数据不能读取"))) << output.toStdString();
    // The validator ran once, for the intact -1003; -1005 fails while being read, and the check
    // still goes on to the other tables.
    EXPECT_EQ(validated, 1); // the intact table -1003
}
