// Files crafted by someone who knows the database password. The password is a constant of the
// program, so anyone can make a file that decrypts and passes the page checks while its
// structure lies: here whole pages of one version of a file are put in the place of the same
// pages of a later version (same salt, same page numbers, so every page still authenticates).
// Opening, upgrading and reading such a file must fail cleanly or succeed; never crash.
#include "DbFixtures.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Transaction.h"
#include "store/SchemaUpgrade.h"
#include "store/TreeReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace lumora;
using namespace lumora::test;
using db::Connection;

namespace {

constexpr int kPage = db::kCipherPageSize;

bool fill(Connection &c, int firstId, int count, int docSize, const QString &name)
{
    db::Transaction t(c);
    for (int i = 0; i < count; ++i) {
        const int id = firstId - i;
        if (!insertNode(c, id, i == 0 ? -1 : firstId, i == 0 ? 150 : 5, i + 1,
                        name + QString::number(i)))
            return false;
        if (!c.exec(QStringLiteral("insert into D_DataResources (ID, postfix, oletype, OLE) "
                                   "values (:id, '.CLL', 6, :ole)"),
                    {{"id", id}, {"ole", pseudoRandomBytes(docSize, quint32(id))}}))
            return false;
    }
    return t.commit();
}

// Everything the program does with a project on opening it, and then some.
// Returns true when every step went through without a reported problem.
bool useProject(const QString &path)
{
    Connection c;
    if (!c.open(path, db::kDatabasePassword))
        return false;
    bool clean = store::SchemaUpgrade::run(c);
    QList<store::TreeRow> rows;
    clean = store::TreeReader::readProjectTree(c, &rows) && clean;
    db::Statement docs = c.prepare(QStringLiteral("select * from D_DataResources"));
    qint64 bytes = 0;
    while (docs.next())
        bytes += docs.blob(QStringLiteral("OLE")).size();
    clean = clean && docs.isValid() && !docs.hasError();
    for (const QString &table : c.tableNames()) {
        db::Statement all = c.prepare(QStringLiteral("select * from \"%1\"").arg(table));
        while (all.next()) {
            for (int i = 0; i < all.columnCount(); ++i)
                (void)all.value(i);
        }
        clean = clean && !all.hasError();
    }
    clean = c.quickCheck() && clean;
    // Writing into a damaged file must fail or succeed, never crash either.
    c.exec(QStringLiteral("delete from D_TreeStandard where ID < :id"), {{"id", -1005}});
    c.exec(QStringLiteral("insert into D_DataResources (ID, OLE) values (:id, :ole)"),
           {{"id", -77777}, {"ole", QByteArray(9000, 'x')}});
    return clean;
}

} // namespace

TEST(CraftedFiles, PagesFromAnotherVersionOfTheFile)
{
    TempDir dir;
    const QString older = dir.file(QStringLiteral("older.PST"));
    ASSERT_TRUE(makeProjectFile(older));
    {
        Connection c;
        ASSERT_TRUE(c.open(older, db::kDatabasePassword));
        ASSERT_TRUE(fill(c, -1001, 40, 1500, QStringLiteral("旧")));
    }
    // The later version shares the salt (it is a copy), but its pages have other roles now.
    const QString later = dir.file(QStringLiteral("later.PST"));
    ASSERT_TRUE(QFile::copy(older, later));
    {
        Connection c;
        ASSERT_TRUE(c.open(later, db::kDatabasePassword));
        db::Transaction t(c);
        ASSERT_TRUE(c.exec(QStringLiteral("delete from D_DataResources where ID > -1030")));
        // Rows of an indexed table the older version did not use.
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(c.exec(QStringLiteral("insert into D_FenBuNode (ID, NodeName) values (:a, :b)"),
                               {{"a", i}, {"b", QStringLiteral("行%1").arg(i * 7919 % 300)}}));
        ASSERT_TRUE(fill(c, -3001, 30, 700, QStringLiteral("新")));
        ASSERT_TRUE(c.exec(QStringLiteral("update D_TreeStandard set NodeName = NodeName || "
                                          "'（改）', SortNo = SortNo * 3")));
        ASSERT_TRUE(t.commit());
    }
    const QByteArray a = readAll(older);
    const QByteArray b = readAll(later);
    ASSERT_EQ(a.left(16), b.left(16)); // same salt
    ASSERT_EQ(a.size() % kPage, 0);
    ASSERT_EQ(b.size() % kPage, 0);
    EXPECT_TRUE(useProject(older));
    EXPECT_TRUE(useProject(later));

    // Every page of the later file in turn replaced by the older file's page of that number,
    // and the older file with the later file's first page (a schema that does not fit).
    QList<QByteArray> hybrids;
    const int pages = int(qMin(a.size(), b.size()) / kPage);
    for (int p = 0; p < pages; ++p) {
        if (a.mid(p * kPage, kPage) == b.mid(p * kPage, kPage))
            continue;
        QByteArray h = b;
        h.replace(p * kPage, kPage, a.mid(p * kPage, kPage));
        hybrids << h;
    }
    QByteArray schemaSwap = a;
    schemaSwap.replace(0, kPage, b.left(kPage));
    hybrids << schemaSwap;
    ASSERT_GE(hybrids.size(), 5);

    int refused = 0;
    for (int i = 0; i < hybrids.size(); ++i) {
        const QString path = dir.write(QStringLiteral("hybrid%1.PST").arg(i), hybrids.at(i));
        if (!useProject(path))
            ++refused;
    }
    // Many of these lies are noticed; the point is that none of them brings the program down.
    EXPECT_GT(refused, 0) << hybrids.size();
    RecordProperty("hybrids", int(hybrids.size()));
    RecordProperty("refused", refused);
}
