// The tree shape of an item's rows, whatever order they come in.
#include "info/InfoTree.h"

#include <gtest/gtest.h>

#include <QList>

namespace lumora::test {
namespace {

// Fills only rowId, ID, UID, SortNo and NodeName; every other InfoRow field keeps its default, so
// each case below is decided by those five fields alone.
InfoRow row(qint64 rowId, int id, int uid, int sortNo, const QString &name)
{
    InfoRow r;
    r.rowId = rowId;
    r.ID = id;
    r.UID = uid;
    r.SortNo = sortNo;
    r.NodeName = name;
    return r;
}

// "name@depth" in display order.
QStringList shape(const QList<InfoRow> &rows)
{
    QStringList out;
    // Each entry's row is an index into the given list, not a rowId, which is why the name is read
    // back with rows.at(e.row).
    for (const InfoTree::Entry &e : InfoTree::displayOrder(rows))
        out << QStringLiteral("%1@%2").arg(rows.at(e.row).NodeName).arg(e.depth);
    return out;
}

TEST(InfoTreeTest, BuildsTheTreeWhateverTheRowOrder)
{
    // Each case lists rows in stored order and the expected name@depth sequence. In the first, b
    // and a both name G (ID 10) as parent, so they follow G sorted by SortNo (a 0, b 1) before H.
    // In the third, UID 0 and UID 999 (no row has ID 999) both land at depth 0 and sort with G by
    // SortNo: 0, 1, then 5.
    struct Case {
        const char *what;
        QList<InfoRow> rows;
        QStringList expected;
    };
    const QList<Case> cases{
        {"children stored before their parents, sorted by SortNo",
         {row(1, 11, 10, 1, QStringLiteral("b")), row(2, 12, 10, 0, QStringLiteral("a")),
          row(3, 10, -1, 0, QStringLiteral("G")), row(4, 20, -1, 1, QStringLiteral("H"))},
         {QStringLiteral("G@0"), QStringLiteral("a@1"), QStringLiteral("b@1"), QStringLiteral("H@0")}},
        {"equal SortNo keeps stored order",
         {row(5, 2, -1, 0, QStringLiteral("x")), row(6, 3, -1, 0, QStringLiteral("y"))},
         {QStringLiteral("x@0"), QStringLiteral("y@0")}},
        {"learned rows (UID 0) and orphans are top-level rows",
         {row(1, 10, -1, 5, QStringLiteral("G")), row(2, 42, 0, 0, QStringLiteral("learned")),
          row(3, 43, 999, 1, QStringLiteral("orphan"))},
         {QStringLiteral("learned@0"), QStringLiteral("orphan@0"), QStringLiteral("G@0")}},
        {"a duplicated ID: children hang under the first row holding it",
         {row(1, 10, -1, 0, QStringLiteral("A")), row(2, 10, -1, 1, QStringLiteral("B")),
          row(3, 11, 10, 0, QStringLiteral("child"))},
         {QStringLiteral("A@0"), QStringLiteral("child@1"), QStringLiteral("B@0")}},
        {"a cycle is shown from its first stored row, nothing lost",
         {row(1, 1, 2, 0, QStringLiteral("p")), row(2, 2, 1, 0, QStringLiteral("q")),
          row(3, 3, -1, 0, QStringLiteral("top"))},
         {QStringLiteral("top@0"), QStringLiteral("p@0"), QStringLiteral("q@1")}},
        {"a row naming itself as parent",
         {row(1, 7, 7, 0, QStringLiteral("self"))},
         {QStringLiteral("self@0")}},
    };
    // The case description is streamed into the failure message so a failing case names itself.
    for (const Case &c : cases)
        EXPECT_EQ(shape(c.rows), c.expected) << c.what;
}

TEST(InfoTreeTest, ADeepChainCostsNoStack)
{
    // Row i+1 names row i as parent, so 100000 rows form one chain and the last one sits at depth
    // 99999; a walk taking one stack frame per level would go that deep.
    QList<InfoRow> rows;
    for (int i = 0; i < 100000; ++i)
        rows.append(row(i + 1, i + 1, i == 0 ? -1 : i, 0, QString()));
    const QList<InfoTree::Entry> order = InfoTree::displayOrder(rows);
    ASSERT_EQ(order.size(), rows.size());
    EXPECT_EQ(order.last().depth, 99999);
    EXPECT_EQ(InfoTree::subtree(rows, 99990).size(), 10);
}

TEST(InfoTreeTest, ShownNamesDropTheParentsName)
{
    // The parent's name is dropped as a prefix ("工程信息工程名称" under "工程信息" shows "工程名称"), an empty
    // parent name leaves the text as it is, and in "A名A" under "A" both the leading and the
    // trailing "A" go.
    EXPECT_EQ(InfoTree::shownName(QStringLiteral("工程信息工程名称"), QStringLiteral("工程信息")), QStringLiteral("工程名称"));
    EXPECT_EQ(InfoTree::shownName(QStringLiteral("施工单位名称"), QString()), QStringLiteral("施工单位名称"));
    EXPECT_EQ(InfoTree::shownName(QStringLiteral("A名A"), QStringLiteral("A")), QStringLiteral("名"));
}

} // namespace
} // namespace lumora::test
