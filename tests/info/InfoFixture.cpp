/*
 * Sets up each information test with a scratch project database in a temporary directory, its
 * schema created. A TConfigConn hands that database out, along with public database paths under
 * support/ and user/, and a TInfoServer is built over it. SetUp must run before any helper. The
 * helpers insert D_ItemInfo and subcontractor rows with SQL, and read rows back as text or through
 * the server, so tests can compare state before and after an operation. TearDown releases the
 * server before closing the connections it was built on.
 */
#include "InfoFixture.h"

#include "store/ProjectSchema.h"

namespace lumora::test {

void InfoFixture::SetUp()
{
    ASSERT_TRUE(mDir.isValid());
    // An empty password and Create mode make a new, unencrypted file.
    ASSERT_TRUE(mProject.open(mDir.file(QStringLiteral("project.db")), QString(),
                              db::Connection::OpenMode::Create));
    // A scratch file: no need to wait for the disk after every statement.
    ASSERT_TRUE(mProject.exec(QStringLiteral("PRAGMA synchronous = OFF")));
    ASSERT_TRUE(store::ProjectSchema::create(mProject, store::ProjectSchema::Kind::Project))
        << mProject.lastError().toStdString();
    // The lambda reads mProjectOpen on every call, so a test can switch the project off and on
    // between calls to the server.
    mConnections.setProjectConnectionSource([this] { return mProjectOpen ? &mProject : nullptr; });
    mConnections.setPublicFiles(mDir.file(QStringLiteral("support/public.mdb")),
                                mDir.file(QStringLiteral("user/public.mdb")));
    // The server is built last, after both the project source and the public files are set.
    mInfo = std::make_unique<TInfoServer>(mConnections);
}

void InfoFixture::TearDown()
{
    // The server goes first, so it is gone before the connections it was given are closed.
    mInfo.reset();
    mConnections.closePublic();
    mProject.close();
}

qint64 InfoFixture::addItem(int id, int uid, const QVariant &pjid, const QString &name,
                            const QString &value, int sortNo, const QVariant &filter)
{
    // A null `pjid` binds as SQL NULL. NodeType is always 1, and the default filter is "Project".
    const bool ok = mProject.exec(
        QStringLiteral("INSERT INTO D_ItemInfo (ID, UID, PJID, NodeType, NodeName, Value, F_FILTER, SortNo) "
                       "VALUES (:id, :uid, :pjid, 1, :name, :value, :filter, :sort)"),
        {{"id", id}, {"uid", uid}, {"pjid", pjid}, {"name", name}, {"value", value}, {"filter", filter},
         {"sort", sortNo}});
    EXPECT_TRUE(ok) << mProject.lastError().toStdString();
    // The rowid lets a test point at the exact row it inserted.
    return mProject.lastInsertRowId();
}

void InfoFixture::addSubcontractor(int id, const QString &discipline, int pjid, const QString &company,
                                   const QString &manager, const QString &head, const QString &tech,
                                   const QString &mark)
{
    const bool ok = mProject.exec(
        QStringLiteral("INSERT INTO D_ItemInfoSub (ID, ZYMC, PJID, FBDWMC, FBXMJL, FBDWFJR, JSFJR, QX) "
                       "VALUES (:id, :zymc, :pjid, :a, :b, :c, :d, :qx)"),
        {{"id", id}, {"zymc", discipline}, {"pjid", pjid}, {"a", company}, {"b", manager}, {"c", head},
         {"d", tech}, {"qx", mark}});
    EXPECT_TRUE(ok) << mProject.lastError().toStdString();
}

QStringList InfoFixture::dump()
{
    QStringList rows;
    // quote() tells NULL apart from text in PJID and F_FILTER, so a row with a NULL filter does
    // not look the same as a row with an empty one. rowid shows rows that were deleted and
    // inserted again.
    db::Statement s = mProject.prepare(QStringLiteral(
        "SELECT rowid, ID, UID, quote(PJID), NodeType, SortNo, NodeName, Value, quote(F_FILTER) "
        "FROM D_ItemInfo ORDER BY rowid"));
    while (s.next()) {
        QStringList fields;
        for (int i = 0; i < s.columnCount(); ++i)
            fields << s.text(i);
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

QList<InfoRow> InfoFixture::rowsOf(int pjid)
{
    QList<InfoRow> rows;
    QString error;
    // A failed read is reported as a test failure and returns whatever rows were gathered before
    // it.
    EXPECT_TRUE(mInfo->readItemRows(pjid, &rows, &error)) << error.toStdString();
    return rows;
}

} // namespace lumora::test
