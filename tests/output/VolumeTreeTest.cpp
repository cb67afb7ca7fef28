// The headless parts of the volume window: the volume tree read in any row order, the party
// filter on a tree of records, the participation marks and the volume positions of
// inspection-lot templates.

#include "output/VolumeFilter.h"
#include "output/VolumeMarks.h"
#include "output/VolumePositions.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ExportTree.h"
#include "store/ProjectSchema.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QSet>

namespace lumora {
namespace {

using store::ExportTree;
using store::ExportTreeRow;

// One row of D_TreeStandard as add inserts it: id and uid become ID and UID (the parent's ID), and
// the remaining fields fill SortNo, NodeType, NodeName, jianli_zj and ishide. A row given with
// five values stores an empty jianli_zj and ishide 0.
struct Row {
    int id;
    int uid;
    int sortNo;
    int type;
    QString name;
    QString jianli = {};
    int ishide = 0;
};

// Each test gets a new project file in its own temporary directory, created through ProjectSchema
// and opened as c. The members are destroyed in reverse order, so c goes before file and tmp.
class VolumeTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        file = tmp.file(QStringLiteral("工程.PST"));
        // A fatal failure in SetUp stops the test before its body runs, so no test works on a
        // half-made project file.
        ASSERT_TRUE(store::ProjectSchema::createFile(file, store::ProjectSchema::Kind::Project, &error))
            << error.toStdString();
        // The file is opened with the shared database password; every later insert and read in the
        // fixture goes through this connection.
        ASSERT_TRUE(c.open(file, db::kDatabasePassword));
    }
    // Rows are inserted in list order exactly as given, so a test controls which parents exist and
    // in what ID order. An ASSERT inside this void helper returns only from add: the first failed
    // insert leaves the later rows out, and the calling test goes on.
    void add(const QList<Row> &rows)
    {
        for (const Row &r : rows)
            ASSERT_TRUE(c.exec(QStringLiteral("insert into D_TreeStandard (ID, UID, SortNo, NodeType, NodeName, "
                                              "jianli_zj, ishide) values (:i, :u, :s, :t, :n, :j, :h)"),
                               {{"i", r.id}, {"u", r.uid}, {"s", r.sortNo}, {"t", r.type}, {"n", r.name},
                                {"j", r.jianli}, {"h", r.ishide}}))
                << c.lastError().toStdString();
    }
    // Reads D_TreeStandard in the given ORDER BY clause. EXPECT_TRUE is used because ASSERT cannot
    // be used in a function that returns a value, so a failed read still returns whatever
    // ExportTree::read left in rows.
    QList<ExportTreeRow> read(const QString &order = QStringLiteral("ORDER BY Uid DESC,SortNo "))
    {
        QList<ExportTreeRow> rows;
        QString error;
        EXPECT_TRUE(ExportTree::read(c, QStringLiteral("Select * from D_TreeStandard ") + order, &rows, &error))
            << error.toStdString();
        return rows;
    }
    // "name" or "name<parent" per row, in display order.
    static QStringList shape(const QList<ExportTreeRow> &rows)
    {
        QStringList out;
        for (const ExportTreeRow &r : rows)
            out << (r.parent < 0 ? r.data.Caption[0] : r.data.Caption[0] + QLatin1Char('<') + rows.at(r.parent).data.Caption[0]);
        return out;
    }

    test::TempDir tmp;
    QString file;
    db::Connection c;
};

// Parents with lower IDs than their children (folders made from templates, imported
// projects), siblings out of ID order, a hidden branch, an orphan and a loop.
TEST_F(VolumeTreeTest, TreeIsBuiltWhateverTheRowOrder)
{
    // Node 7 has a higher ID than its parent 5, and the siblings' SortNo values run against their
    // ID order. Node -24 is hidden (ishide 1), and -25 sits below it. The parent 999 of -26 does
    // not exist, and -27 and -28 are each other's parent.
    add({{5, -1, 1, 150, QStringLiteral("工程")},
         {7, 5, 2, 4, QStringLiteral("施工资料")},
         {-20, 5, 1, 4, QStringLiteral("管理资料")},
         {-21, 7, 2, 5, QStringLiteral("表B")},
         {-22, 7, 1, 5, QStringLiteral("表A")},
         {-23, -20, 1, 5, QStringLiteral("表C")},
         {-24, 5, 3, 4, QStringLiteral("隐藏"), {}, 1},
         {-25, -24, 1, 5, QStringLiteral("隐藏下")},
         {-26, 999, 1, 5, QStringLiteral("孤儿")},
         {-27, -28, 1, 4, QStringLiteral("环甲")},
         {-28, -27, 1, 4, QStringLiteral("环乙")}});
    // Only six nodes come out: the hidden branch, the orphan and the loop are all left out.
    // Siblings follow SortNo (管理资料 1 before 施工资料 2, 表A 1 before 表B 2), and each child comes
    // directly after its parent's subtree starts.
    const QStringList expected{QStringLiteral("工程"),        QStringLiteral("管理资料<工程"), QStringLiteral("表C<管理资料"),
                               QStringLiteral("施工资料<工程"), QStringLiteral("表A<施工资料"), QStringLiteral("表B<施工资料")};
    // Four unrelated SQL orders, including one by name descending, must all give the same shape,
    // so the result depends on parents and SortNo only.
    for (const QString &order : {QStringLiteral("ORDER BY Uid DESC,SortNo "), QStringLiteral("ORDER BY Uid, SortNo"),
                                 QStringLiteral("ORDER BY ID"), QStringLiteral("ORDER BY NodeName DESC")})
        EXPECT_EQ(shape(read(order)), expected) << order.toStdString();
    // Blank marks read as six spaces.
    const QList<ExportTreeRow> rows = read();
    // This covers every party column, including jianli_zj, which add stored as an empty string.
    for (const ExportTreeRow &r : rows)
        for (int p = 0; p < TExportNodeData::kParties; ++p)
            EXPECT_EQ(r.data.mark(p), QStringLiteral("      "));
}

TEST_F(VolumeTreeTest, PartyFilterShowsMarkedNodesAndTheirAncestors)
{
    // Only 甲1 carries the set mark, in jianli_zj; no other node is marked for any party.
    const QString dot = VolumeMarks::setMark();
    add({{-1, -1, 1, 150, QStringLiteral("工程")},
         {-2, -1, 1, 4, QStringLiteral("甲")},
         {-3, -2, 1, 5, QStringLiteral("甲1"), dot},
         {-4, -2, 2, 5, QStringLiteral("甲2")},
         {-5, -1, 2, 4, QStringLiteral("乙")},
         {-6, -5, 1, 5, QStringLiteral("乙1")},
         {-7, -1, 3, 150, QStringLiteral("另一工程")}});
    const QList<ExportTreeRow> rows = read();
    // Returns the captions of the rows that shownFor flags for the party, kept in the order they
    // were read.
    const auto shownNames = [&rows](int party) {
        const QList<bool> shown = VolumeFilter::shownFor(rows, party);
        QStringList names;
        for (int i = 0; i < rows.size(); ++i)
            if (shown.at(i))
                names << rows.at(i).data.Caption[0];
        return names;
    };
    // partyOf maps the displayed party name to its index. Index 1 is the jianli_zj column, as
    // markColumn(1) confirms in TogglesFoldersAndParties.
    const int jianli = VolumeMarks::partyOf(QStringLiteral("监理单位"));
    EXPECT_EQ(jianli, 1);
    // The marked node and its chain of ancestors are shown. Its sibling 甲2, the branch 乙 and the
    // second root 另一工程 are not.
    EXPECT_EQ(shownNames(jianli), (QStringList{QStringLiteral("工程"), QStringLiteral("甲"), QStringLiteral("甲1")}));
    // No node is marked for this party, so nothing is shown, not even the roots.
    EXPECT_TRUE(shownNames(VolumeMarks::partyOf(QStringLiteral("施工单位"))).isEmpty());
    EXPECT_EQ(VolumeMarks::partyOf(QStringLiteral("全部")), VolumeFilter::kAllParties);
    // The all-parties value shows every row, whatever its marks.
    EXPECT_EQ(shownNames(VolumeFilter::kAllParties).size(), rows.size());
}

// A damaged list of records (parents out of range, a loop of parents) still ends.
TEST(VolumeFilter, DamagedParentsNeverHang)
{
    // Four rows with IDs 0 to 3, and every party mark cleared. The mark for party p lives at
    // Caption[p + 1], because Caption[0] holds the name.
    QList<ExportTreeRow> rows(4);
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].data.id = i;
        for (int p = 0; p < TExportNodeData::kParties; ++p)
            rows[i].data.Caption.at(size_t(p) + 1) = VolumeMarks::clearedMark();
    }
    // Rows 0 and 1 point at each other, row 2 points past the end of the list, and row 3 points at
    // itself.
    rows[0].parent = 1;
    rows[1].parent = 0; // a loop
    rows[2].parent = 77; // out of range
    rows[3].parent = 3;  // its own parent
    // Every row is marked for party 0, so each is shown on its own account. The call has to return
    // after walking parents that never reach a root.
    for (int i = 0; i < rows.size(); ++i)
        rows[i].data.Caption[1] = VolumeMarks::setMark();
    EXPECT_EQ(VolumeFilter::shownFor(rows, 0), (QList<bool>{true, true, true, true}));
    // Party 1 has no marks, so the walk over the same damaged parents shows nothing.
    EXPECT_EQ(VolumeFilter::shownFor(rows, 1), (QList<bool>{false, false, false, false}));
}

TEST(VolumeMarks, TogglesFoldersAndParties)
{
    // A blank mark toggles to the set mark and back. A lone dot, and a null QString, toggle like a
    // set mark and like a blank one respectively.
    EXPECT_EQ(VolumeMarks::toggled(QStringLiteral("      ")), QStringLiteral("●    "));
    EXPECT_EQ(VolumeMarks::toggled(QStringLiteral("●    ")), QStringLiteral("      "));
    EXPECT_EQ(VolumeMarks::toggled(QStringLiteral("●")), QStringLiteral("      "));
    EXPECT_EQ(VolumeMarks::toggled(QString()), QStringLiteral("●    "));
    // Folder node types are listed only by number here, as isFolder receives them.
    for (int t : {4, 7, 8, 105, 106, 150, 155})
        EXPECT_TRUE(VolumeMarks::isFolder(t)) << t;
    for (int t : {5, 6, 107, 108, 109, 139, 156})
        EXPECT_FALSE(VolumeMarks::isFolder(t)) << t;
    // Caption order is not the column order of the table: each party maps by name.
    const QStringList columns{QStringLiteral("shigong_zj"),    QStringLiteral("jianli_zj"), QStringLiteral("jianshe_zj"),
                              QStringLiteral("danganguan_zj"), QStringLiteral("shiji_zj"),  QStringLiteral("guanli_zj")};
    // Each party index maps to its own column, and the caption of index p leads back to p through
    // partyOf.
    for (int p = 0; p < TExportNodeData::kParties; ++p) {
        EXPECT_EQ(TExportNodeData::markColumn(p), columns.at(p));
        EXPECT_EQ(VolumeMarks::partyOf(TExportNodeData::partyCaption(p)), p);
    }
}

TEST_F(VolumeTreeTest, MarksAreStoredInTheirOwnColumnOrRefusedWithAReason)
{
    add({{-1, -1, 1, 150, QStringLiteral("工程")}, {-3, -1, 1, 5, QStringLiteral("表")}});
    QString error;
    const int jianshe = VolumeMarks::partyOf(QStringLiteral("建设单位"));
    // jianshe is index 2, so the mark goes into jianshe_zj, the third entry of the column list
    // above.
    ASSERT_TRUE(VolumeMarks::store(c, -3, jianshe, VolumeMarks::setMark(), &error)) << error.toStdString();
    // Checks the raw column with plain SQL, so the result does not rely on VolumeMarks::read.
    EXPECT_EQ(c.queryInt(QStringLiteral("select count(*) from D_TreeStandard where ID = -3 and jianshe_zj = :m"),
                         {{"m", VolumeMarks::setMark()}}),
              1);
    EXPECT_EQ(VolumeMarks::read(c, -3, jianshe), VolumeMarks::setMark());
    // A party column that was never written reads as the blank mark of six spaces.
    EXPECT_EQ(VolumeMarks::read(c, -3, VolumeMarks::partyOf(QStringLiteral("管理单位"))), QStringLiteral("      "));
    // A node that is gone, and a party out of range, are failures with a reason.
    EXPECT_FALSE(VolumeMarks::store(c, -99, jianshe, VolumeMarks::setMark(), &error));
    EXPECT_FALSE(error.isEmpty());
    // Six columns exist (indexes 0 to 5), so party 6 is refused.
    EXPECT_FALSE(VolumeMarks::store(c, -3, 6, VolumeMarks::setMark(), &error));
    // A read-only copy refuses, and the stored mark stays.
    c.close();
    db::Connection readOnly;
    ASSERT_TRUE(readOnly.open(file, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly));
    // Clearing the error first makes the next check prove that this call wrote a reason.
    error.clear();
    EXPECT_FALSE(VolumeMarks::store(readOnly, -3, jianshe, VolumeMarks::clearedMark(), &error));
    EXPECT_FALSE(error.isEmpty());
    // The refused store left the earlier set mark in jianshe_zj.
    EXPECT_EQ(VolumeMarks::read(readOnly, -3, jianshe), VolumeMarks::setMark());
}

// The installed library: T_Volume lists its 子分部 before their 分部 when read by Uid DESC,
// and every one of them is in the tree; a position chosen for a 分部 folder reaches every lot
// template below it, rows made where missing.
TEST(VolumePositions, InstalledLibraryPositionsReachEveryLotTemplate)
{
    test::TempDir tmp;
    // The staged library is copied into the temporary directory, so the writes below never touch
    // the staged file.
    const QString library = tmp.file(QStringLiteral("core1.mdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/Template/GB50300-2013/core1.mdb"), library));
    // The copy is given owner read and write, so it can be opened for writing even when the staged
    // file is read-only.
    QFile::setPermissions(library, QFile::ReadOwner | QFile::WriteOwner);
    db::Connection c;
    ASSERT_TRUE(c.open(library, db::kDatabasePassword));

    QList<ExportTreeRow> volumes;
    // Read in Uid DESC order, child volumes come before their parents; the tree must still link
    // them.
    ASSERT_TRUE(ExportTree::read(c, QStringLiteral("Select * from T_Volume ORDER BY Uid DESC,SortNo "), &volumes));
    const qint64 all = c.queryInt(QStringLiteral("select count(*) from T_Volume"));
    const qint64 below = c.queryInt(QStringLiteral("select count(*) from T_Volume where Uid > 0"));
    EXPECT_GT(below, 0);
    // Every row of T_Volume is read, none dropped.
    EXPECT_EQ(volumes.size(), all);
    int children = 0;
    for (const ExportTreeRow &r : volumes)
        children += r.parent >= 0 ? 1 : 0;
    // The number of rows that got a parent equals the number with Uid > 0, so each child listed
    // before its parent is still linked.
    EXPECT_EQ(children, below);

    // A 分部 folder of the template tree with lot templates below it.
    QHash<int, QList<int>> tree;
    QHash<int, int> type;
    {
        db::Statement q = c.prepare(QStringLiteral("select ID, UID, NodeType from D_TreeStandard"));
        while (q.next()) {
            // Column indexes follow the select list: 0 is ID, 1 is UID, 2 is NodeType.
            tree[int(q.integer(1))].append(int(q.integer(0)));
            type.insert(int(q.integer(0)), int(q.integer(2)));
        }
    }
    // An iterative depth-first walk from root collects the IDs of NodeType 31. The seen set visits
    // each node once, so a loop of parents cannot make it run forever. type.value gives 0 for an
    // unknown ID, and that never counts as a lot.
    const auto lotsBelow = [&](int root) {
        QList<int> lots, todo{root};
        QSet<int> seen{root};
        while (!todo.isEmpty()) {
            const int id = todo.takeLast();
            if (type.value(id) == 31)
                lots << id;
            for (int child : tree.value(id))
                if (!seen.contains(child)) {
                    seen.insert(child);
                    todo << child;
                }
        }
        return lots;
    };
    // Among the grandchildren of the roots under -1, it picks the NodeType 1 node with the most
    // lots below it, but fewer than 400. Because a candidate must strictly exceed the best so far,
    // the first one wins a tie. folder stays 0 if none qualifies.
    int folder = 0;
    QList<int> lots;
    for (const int top : tree.value(-1)) {
        for (const int candidate : tree.value(top)) {
            const QList<int> found = lotsBelow(candidate);
            if (type.value(candidate) == 1 && found.size() > lots.size() && found.size() < 400) {
                folder = candidate;
                lots = found;
            }
        }
    }
    ASSERT_NE(folder, 0);
    // At least two lots are needed, so that two can lose their rows and at least one is left to
    // update.
    ASSERT_GE(lots.size(), 2);
    // Two of them lose their rows: they must get one.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(c.exec(QStringLiteral("delete from T_FBFXVolume where UID = :u"), {{"u", lots.at(i)}}));
    // The position is the ID of the last volume in the Uid DESC, SortNo read order.
    const int position = volumes.last().data.id;

    VolumePositions::Result result;
    QString error;
    ASSERT_TRUE(VolumePositions::assign(c, folder, position, &result, &error)) << error.toStdString();
    // Two rows are made for the deleted lots, and every other lot's existing row is updated.
    EXPECT_EQ(result.inserted, 2);
    EXPECT_EQ(result.updated, lots.size() - 2);
    // Each lot ends with exactly one row of NodeType 31 whose VolemuID (spelt as the column is) is
    // the chosen position.
    for (const int lot : lots)
        EXPECT_EQ(c.queryInt(QStringLiteral("select count(*) from T_FBFXVolume where UID = :u and NodeType = 31 "
                                            "and VolemuID = :v"),
                             {{"u", lot}, {"v", position}}),
                  1)
            << lot;

    // A library that cannot be written changes nothing and says why.
    c.close();
    db::Connection readOnly;
    ASSERT_TRUE(readOnly.open(library, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly));
    // assign fails on the read-only connection and sets a non-empty reason.
    EXPECT_FALSE(VolumePositions::assign(readOnly, folder, volumes.first().data.id, &result, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace lumora
