// The rows of the information and terms dialog: sort numbers of new rows, deletions with their
// subtrees, names by mode, and where the terms are written.
#include "InfoFixture.h"

#include "info/PJMessageTable.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"

#include <QDir>

namespace lumora::test {
namespace {

// SetUp fills the installed public database with eight terms, each valued as its name plus "的值".
// Id 8 hangs under -2 and so stays out of readRows.
class PJMessageTableTest : public InfoFixture
{
protected:
    void SetUp() override
    {
        InfoFixture::SetUp();
        QDir().mkpath(mDir.file(QStringLiteral("support")));
        mInstalled = mDir.file(QStringLiteral("support/public.mdb"));
        QString error;
        ASSERT_TRUE(store::ProjectSchema::createFile(mInstalled, store::ProjectSchema::Kind::PublicDatabase, &error));
        db::Connection c;
        ASSERT_TRUE(c.open(mInstalled, db::kDatabasePassword));
        const struct {
            int id, uid, sort, type;
            const char *name;
        } terms[] = {
            {1, -1, 0, 1, "甲组"}, {2, 1, 0, 2, "甲一"}, {3, 1, 1, 2, "甲二"}, {4, 1, 2, 2, "甲三"},
            {5, -1, 1, 1, "乙组"}, {6, 5, 0, 1, "乙一"}, {7, 6, 5, 2, "乙一下"}, {8, -2, 0, 2, "隐藏"},
        };
        for (const auto &t : terms) {
            ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO D_EXPERTREMARK (Id, Uid, NodeName, Value, SortNo, NodeType) "
                                              "VALUES (:id, :uid, :name, :value, :sort, :type)"),
                               {{"id", t.id}, {"uid", t.uid}, {"name", QString::fromUtf8(t.name)},
                                {"value", QString::fromUtf8(t.name) + QStringLiteral("的值")}, {"sort", t.sort},
                                {"type", t.type}}));
        }
    }

    // "Id:Uid:SortNo" of every term, by Id.
    QStringList terms(const QString &path)
    {
        // Each term is read as Id:Uid:SortNo:NodeName; the name is a fourth field.
        db::Connection c;
        EXPECT_TRUE(c.open(path, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly));
        QStringList rows;
        db::Statement s = c.prepare(QStringLiteral("SELECT Id, Uid, SortNo, NodeName FROM D_EXPERTREMARK ORDER BY Id"));
        while (s.next())
            rows << QStringLiteral("%1:%2:%3:%4").arg(s.text(0), s.text(1), s.text(2), s.text(3));
        return rows;
    }

    QString mInstalled;
};

// previous is the rowid of the sibling the new term follows, and 0 puts it first. With 0 under
// group 1, the new term takes SortNo 0 and 甲一, 甲二 and 甲三 move to 1, 2 and 3. After the last
// sibling (4), the new term takes 3 and nothing moves.
TEST_F(PJMessageTableTest, ANewTermTakesThePlaceAfterItsPreviousSibling)
{
    struct Case {
        int parentId;
        qint64 previous; // rowid = Id for terms
        QStringList expected;
    };
    const QList<Case> cases{
        // Second child of a group whose first child has SortNo 0: 1, and the former second moves.
        {1, 2, {QStringLiteral("2:1:0:甲一"), QStringLiteral("3:1:2:甲二"), QStringLiteral("4:1:3:甲三"),
                QStringLiteral("9:1:1:New")}},
        {1, 0, {QStringLiteral("2:1:1:甲一"), QStringLiteral("3:1:2:甲二"), QStringLiteral("4:1:3:甲三"),
                QStringLiteral("9:1:0:New")}},
        {1, 4, {QStringLiteral("2:1:0:甲一"), QStringLiteral("3:1:1:甲二"), QStringLiteral("4:1:2:甲三"),
                QStringLiteral("9:1:3:New")}},
        // At the top the parent is -1; the rows below a sibling do not count.
        {-1, 5, {QStringLiteral("1:-1:0:甲组"), QStringLiteral("5:-1:1:乙组"), QStringLiteral("9:-1:2:New")}},
        {5, 6, {QStringLiteral("6:5:0:乙一"), QStringLiteral("7:6:5:乙一下"), QStringLiteral("9:5:1:New")}},
    };
    for (const Case &c : cases) {
        // Deleting the user copy and closing the connection makes each case start again from the
        // installed file. The first write lands in user/public.mdb.
        const QString userCopy = mDir.file(QStringLiteral("user/public.mdb"));
        QFile::remove(userCopy);
        mConnections.closePublic();
        PJMessageTable table(mConnections, PJMessageTable::CommonTerms, 0);
        QString error;
        const std::optional<InfoRow> row = table.addRow(c.parentId, c.previous, &error);
        ASSERT_TRUE(row) << error.toStdString();
        // The new Id is always 9, one above the highest Id of 8, and the hidden term counts toward
        // that.
        EXPECT_EQ(row->ID, 9);
        // Closed again so that terms() reads the file as written.
        mConnections.closePublic();
        const QStringList after = terms(userCopy);
        for (const QString &expected : c.expected)
            EXPECT_TRUE(after.contains(expected)) << c.parentId << " " << c.previous << " " << expected.toStdString();
        // The installed file is never written.
        EXPECT_EQ(terms(mInstalled).size(), 8);
    }
}

TEST_F(PJMessageTableTest, PendingChangesDeleteSubtreesAndCloseTheGaps)
{
    PJMessageTable table(mConnections, PJMessageTable::CommonTerms, 0);
    QList<InfoRow> rows;
    QString error;
    ASSERT_TRUE(table.readRows(&rows, &error)) << error.toStdString();
    EXPECT_EQ(rows.size(), 7); // the row under -2 is hidden
    // Each change is (rowid, kind, new name). Deleting 5 also removes 6 and its child 7. With 2
    // and 3 gone, the renamed 4 moves from SortNo 2 to 0. Term 8 under -2 is left as it was.
    ASSERT_TRUE(table.applyChanges({{2, TModiftType::MTDelete, {}},
                                    {3, TModiftType::MTDelete, {}},
                                    {4, TModiftType::MTChanged, QStringLiteral("改名")},
                                    {5, TModiftType::MTDelete, {}}},
                                   &error))
        << error.toStdString();
    mConnections.closePublic();
    EXPECT_EQ(terms(mDir.file(QStringLiteral("user/public.mdb"))),
              (QStringList{QStringLiteral("1:-1:0:甲组"), QStringLiteral("4:1:0:改名"), QStringLiteral("8:-2:0:隐藏")}));
}

TEST_F(PJMessageTableTest, InformationRowsAreChangedInTheirItemOnly)
{
    addItem(1001, -1, 1001, QStringLiteral("工程信息"), QString(), 0);
    const qint64 name = addItem(1002, 1001, 1001, QStringLiteral("工程信息工程名称"), QStringLiteral("一号楼"), 0);
    addItem(1, -1, 0, QStringLiteral("工程信息"), QString(), 0);
    addItem(2, -1, 0, QStringLiteral("施工单位"), QString(), 1);
    // After item 1001's rows are deleted, the full dump must equal this tail. That shows the two
    // entries skipped here are item 1001's rows and that item 0's rows never change.
    const QStringList defaults = dump().mid(2);
    // In ProjectInformation mode, readRows returns only item 1001's two rows and not item 0's
    // defaults.
    PJMessageTable table(mConnections, PJMessageTable::ProjectInformation, 1001);
    QList<InfoRow> rows;
    QString error;
    ASSERT_TRUE(table.readRows(&rows, &error));
    EXPECT_EQ(rows.size(), 2);
    EXPECT_EQ(table.readValue(name).value_or(QString()), QStringLiteral("一号楼"));
    // writeValue stores the value at once, and the MTChanged entry then renames the row. The
    // lookup by the new name finds the new value.
    ASSERT_TRUE(table.writeValue(name, QStringLiteral("新名\n备选"), &error));
    ASSERT_TRUE(table.applyChanges({{name, TModiftType::MTChanged, QStringLiteral("工程信息名称")}}, &error));
    EXPECT_EQ(mInfo->GetVar(QStringLiteral("工程信息名称"), QStringLiteral("Value"), 1001).value_or(QString()),
              QStringLiteral("新名\n备选"));
    // Deleting a top-level row moves only this item's top-level rows.
    ASSERT_TRUE(table.applyChanges({{rows.at(0).rowId, TModiftType::MTDelete, {}}}, &error));
    EXPECT_TRUE(rowsOf(1001).isEmpty());
    EXPECT_EQ(dump(), defaults);
    // Without a project nothing is written and the caller hears why.
    mProjectOpen = false;
    EXPECT_FALSE(table.writeValue(name, QStringLiteral("x"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error in update")));
}

} // namespace
} // namespace lumora::test
