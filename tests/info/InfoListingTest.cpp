// lumora --info: the information of every project item of a project file.
#include "info/InfoListing.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTextStream>

namespace lumora::test {
namespace {

// The project file is created and filled through its own connection, then closed at the end of the
// block before listProjectInfo opens it.
TEST(InfoListingTest, PrintsEveryRowOfEveryItemInTreeOrder)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("工程.PST"));
    QString error;
    ASSERT_TRUE(store::ProjectSchema::createFile(path, store::ProjectSchema::Kind::Project, &error)) << error.toStdString();
    {
        db::Connection c;
        ASSERT_TRUE(c.open(path, db::kDatabasePassword));
        const QString insert = QStringLiteral("INSERT INTO D_ItemInfo (ID, UID, PJID, NodeType, NodeName, Value, F_FILTER, SortNo) "
                                              "VALUES (:id, :uid, :pjid, 1, :name, :value, 'Project', :sort)");
        struct Row {
            int id, uid;
            QVariant pjid;
            QString name, value;
            int sort;
        };
        // Rows are inserted children first, and one row has a NULL PJID. The listing must still
        // print each item's rows with parents first.
        const QList<Row> rows{
            {1402, 1401, 1001, QStringLiteral("工程信息工程名称"), QStringLiteral("一号楼\n二号楼\t甲"), 0},
            {1401, -1, 1001, QStringLiteral("工程信息"), QString(), 0},
            {2, 1, QVariant(), QStringLiteral("工程信息工程名称"), QString(), 0},
            {1, -1, 0, QStringLiteral("工程信息"), QString(), 0},
        };
        for (const Row &r : rows)
            ASSERT_TRUE(c.exec(insert, {{"id", r.id}, {"uid", r.uid}, {"pjid", r.pjid}, {"name", r.name},
                                        {"value", r.value}, {"sort", r.sort}}))
                << c.lastError().toStdString();
    }
    // The bytes are kept so the test can show that listing never writes to the file.
    const QByteArray before = readAll(path);

    QString text;
    QTextStream out(&text);
    ASSERT_TRUE(listProjectInfo(path, out, &error)) << error.toStdString();
    // Each line is PJID, ID, UID, SortNo, name and value, separated by tabs. The NULL-PJID row is
    // printed as item 0. Inside a value, a newline becomes " | " and a tab becomes a space, so
    // each row stays on one line.
    EXPECT_EQ(text, QStringLiteral("0\t1\t-1\t0\t工程信息\t\n"
                                   "0\t2\t1\t0\t工程信息工程名称\t\n"
                                   "1001\t1401\t-1\t0\t工程信息\t\n"
                                   "1001\t1402\t1401\t0\t工程信息工程名称\t一号楼 | 二号楼 甲\n"));
    EXPECT_EQ(readAll(path), before);
}

TEST(InfoListingTest, RefusesAFileThatIsNotAProject)
{
    TempDir dir;
    // A text file with a project's extension must be refused with an error message and no output
    // at all.
    const QString path = dir.write(QStringLiteral("x.PST"), "not a database at all, just text");
    QString text;
    QTextStream out(&text);
    QString error;
    EXPECT_FALSE(listProjectInfo(path, out, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(text.isEmpty());
    // A file that does not exist is refused too.
    EXPECT_FALSE(listProjectInfo(dir.file(QStringLiteral("missing.PST")), out, &error));
}

} // namespace
} // namespace lumora::test
