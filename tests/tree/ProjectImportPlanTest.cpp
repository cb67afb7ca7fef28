// The import plan on its own: which rows an import writes, with which IDs, parents, projects and
// sort numbers, and that it ends and stays sound on any tree.
#include "tree/ProjectImportPlan.h"

#include <gtest/gtest.h>

namespace lumora::test {
namespace {

// Tests ProjectImportPlan::make and ProjectImportPlan::fault without a database: source rows and a
// placement list go in, and the plan's new rows, aMinId threshold, sort numbers and item mappings
// come out. A placement list is flat, and each entry's last field is the index of its parent
// entry, with -1 for a root. Existing entries name target IDs and added ones name source IDs. The
// target is an ImportTarget giving each existing ID's project and the smallest ID. Tests that get
// a plan also pass it to fault, which returns an empty string when the plan is sound.
ImportSourceRow src(int id, int uid, int type, int ishide = 0, int pjid = 0, int sortNo = 0)
{
    ImportSourceRow r;
    r.ID = id;
    r.UID = uid;
    r.NodeType = type;
    r.ishide = ishide;
    r.PJID = pjid;
    r.SortNo = sortNo;
    return r;
}

// isNew is false, so the entry names a node already in the target; the source-ID field is unused
// and left 0.
ImportPlacedNode existing(int id, int parent)
{
    return {false, id, 0, parent};
}

// isNew is true, so the entry names a source row to copy; the target ID field is left 0 for make
// to assign.
ImportPlacedNode added(int sourceId, int parent)
{
    return {true, 0, sourceId, parent};
}

// The open project: item -1001 with a folder, item -1010 with a folder.
ImportTarget project()
{
    // pjidOf maps each target node ID to its project item, and an item maps to itself; smallestId
    // -1011 gives an aMinId of -1012.
    ImportTarget t;
    t.pjidOf = {{-1001, -1001}, {-1002, -1001}, {-1010, -1010}, {-1011, -1010}};
    t.smallestId = -1011;
    return t;
}

// Linear search by source ID, returning null when make wrote no row for it, so tests dereference
// only IDs they expect to find.
const ImportNewRow *rowFor(const ImportPlan &plan, int sourceId)
{
    for (const ImportNewRow &row : plan.rows)
        if (row.sourceId == sourceId)
            return &row;
    return nullptr;
}

TEST(ProjectImportPlan, FolderWithTwoTablesTakesIdsBelowEveryIdAndTheTargetsItem)
{
    // Source folder -5 (type 4) holds tables -6 and -7 (type 5). The folder hangs below entry 3
    // (-1011), and both tables hang below entry 4 (the new folder), with -7 placed before -6.
    const QList<ImportSourceRow> source{src(-5, -1, 4), src(-6, -5, 5), src(-7, -5, 5)};
    // The target tree: item 1 (folder), item 2 with its folder, the new folder last below it.
    const QList<ImportPlacedNode> placed{existing(-1001, -1), existing(-1002, 0), existing(-1010, -1),
                                         existing(-1011, 2),  added(-5, 3),       added(-7, 4),
                                         added(-6, 4)};
    QString error;
    const auto plan = ProjectImportPlan::make(source, placed, project(), {}, &error);
    ASSERT_TRUE(plan) << error.toStdString();
    // smallestId -1011 gives aMinId -1012, and new IDs start one below it: -1013, -1014, -1015 in
    // placement order, not source order.
    EXPECT_EQ(plan->aMinId, -1012);
    ASSERT_EQ(plan->rows.size(), 3);
    EXPECT_EQ(plan->rows[0].ID, -1013);
    // UID is resolved through the parent index: entry 3 is the existing -1011.
    EXPECT_EQ(plan->rows[0].UID, -1011);
    EXPECT_EQ(rowFor(*plan, -7)->ID, -1014);
    EXPECT_EQ(rowFor(*plan, -6)->ID, -1015);
    for (const ImportNewRow &row : plan->rows)
        EXPECT_EQ(row.PJID, -1010) << row.sourceId;
    EXPECT_EQ(rowFor(*plan, -7)->UID, -1013);
    // Sort numbers come from position among siblings in the placement, so -7 gets 0 and -6 gets 1
    // despite the source order.
    EXPECT_EQ(rowFor(*plan, -7)->SortNo, 0);
    EXPECT_EQ(rowFor(*plan, -6)->SortNo, 1);
    // Existing nodes are renumbered by placement position too; -1010 is the second root, so it
    // gets 1.
    const QList<QPair<int, int>> sorts{{-1001, 0}, {-1002, 0}, {-1010, 1}, {-1011, 0}};
    EXPECT_EQ(plan->sortNos, sorts);
    // No item (type 150) is imported, so there is no project mapping.
    EXPECT_TRUE(plan->items.isEmpty());
    EXPECT_TRUE(ProjectImportPlan::fault(*plan, project()).isEmpty());
}

TEST(ProjectImportPlan, ThresholdLiesBelowEveryIdWhateverTheProjectHolds)
{
    // Any smallest ID at or above -1000 gives -1001, and one below -1000 gives one less than
    // itself. At int's minimum there is no lower value, so the result stays at the minimum.
    const struct {
        int smallest;
        int aMinId;
    } cases[] = {{0, -1001}, {5, -1001}, {-1000, -1001}, {-1001, -1002}, {-40000, -40001},
                 {std::numeric_limits<int>::min(), std::numeric_limits<int>::min()}};
    for (const auto &c : cases)
        EXPECT_EQ(ProjectImportPlan::minIdFor(c.smallest), c.aMinId) << c.smallest;

    // A project whose nodes all have IDs ≥ 0: new IDs still lie below -1000.
    ImportTarget t;
    // Only non-negative IDs exist, so the threshold is -1001 and the single table gets -1002; it
    // hangs under existing node 7 through entry 0.
    t.pjidOf = {{0, 0}, {7, 0}};
    t.smallestId = 0;
    QString error;
    const auto plan = ProjectImportPlan::make({src(3, -1, 5)}, {existing(7, -1), added(3, 0)}, t, {}, &error);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->rows.size(), 1);
    EXPECT_EQ(plan->rows[0].ID, -1002);
    EXPECT_EQ(plan->rows[0].UID, 7);

    // No room left below the smallest ID: refused, nothing planned.
    t.smallestId = std::numeric_limits<int>::min();
    EXPECT_FALSE(ProjectImportPlan::make({src(3, -1, 5)}, {existing(7, -1), added(3, 0)}, t, {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ProjectImportPlan, HiddenRowsComeAlongAndMissingOrDamagedSourcesAreSkippedWithTheirSubtree)
{
    // -6 is hidden (ishide 1) with its own SortNo 9, and -8 sits under it; neither is placed, yet
    // both come along below -5. -7 is shown but not placed, so it is left out.
    const QList<ImportSourceRow> source{
        src(-5, -1, 106), src(-6, -5, 5, 1, 0, 9), src(-8, -6, 5), // hidden child with a child
        src(-7, -5, 5),                                             // shown child, not placed
        src(-20, -1, 4),  src(-21, -20, 5)};
    // Entry 2 names -99, which no source row has, so it is dropped, and entry 3 hangs below it and
    // goes too. The later -21 under -20 is dropped because -21 is passed in make's fourth
    // argument.
    const QList<ImportPlacedNode> placed{existing(-1011, -1), added(-5, 0),
                                         added(-99, 0), added(-21, 2), // -99 is gone: -21 too
                                         added(-20, 0), added(-21, 4)};
    QString error;
    const auto plan = ProjectImportPlan::make(source, placed, project(), {-21}, &error);
    ASSERT_TRUE(plan);
    QList<int> sources;
    for (const ImportNewRow &row : plan->rows)
        sources << row.sourceId;
    // Placed rows come first in placement order, then the hidden rows brought along under them.
    EXPECT_EQ(sources, (QList<int>{-5, -20, -6, -8}));
    EXPECT_EQ(rowFor(*plan, -6)->UID, rowFor(*plan, -5)->ID);
    EXPECT_EQ(rowFor(*plan, -6)->ishide, 1);
    // A hidden row has no position in the placement, so it keeps the source's sort number.
    EXPECT_EQ(rowFor(*plan, -6)->SortNo, 9);
    EXPECT_EQ(rowFor(*plan, -8)->UID, rowFor(*plan, -6)->ID);
    EXPECT_EQ(rowFor(*plan, -20)->SortNo, 1); // the skipped node leaves no gap
    EXPECT_TRUE(ProjectImportPlan::fault(*plan, project()).isEmpty());
}

TEST(ProjectImportPlan, ProjectFoldersStayItemsAndVolumeParentsFollowTheRun)
{
    // Type 150 with PJID equal to its own ID marks a project item in the source.
    ImportSourceRow item = src(-30, -1, 150, 0, -30);
    ImportSourceRow table = src(-31, -30, 5, 0, -30);
    table.Uid = {-30, -30, 77, -2}; // two volume parents imported with it, one outside
    const QList<ImportPlacedNode> placed{existing(-1011, -1), added(-30, 0), added(-31, 1)};
    QString error;
    const auto plan = ProjectImportPlan::make({item, table}, placed, project(), {}, &error);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->rows.size(), 2);
    const int newItem = rowFor(*plan, -30)->ID;
    // An imported item becomes its own project: its PJID is its new ID, and rows under it follow
    // it instead of the target's -1010.
    EXPECT_EQ(rowFor(*plan, -30)->PJID, newItem);
    EXPECT_EQ(rowFor(*plan, -31)->PJID, newItem);
    // items records the source-to-new project mapping for the imported item.
    ASSERT_EQ(plan->items.size(), 1);
    EXPECT_EQ(plan->items[0].sourcePJID, -30);
    EXPECT_EQ(plan->items[0].newPJID, newItem);
    // Volume parents naming an imported row (-30) are rewritten to its new ID, while 77 and -2
    // name nothing imported and are kept.
    EXPECT_EQ(rowFor(*plan, -31)->Uid, (std::array<int, 4>{newItem, newItem, 77, -2}));
}

// Trees no program would write: the plan ends and what it gives is sound.
TEST(ProjectImportPlan, ArbitraryTreesEndAndStaySound)
{
    // The chain case nests this many source rows, each a child of the one before.
    const int deep = 100000;
    struct Case {
        const char *name;
        QList<ImportSourceRow> source;
        QList<ImportPlacedNode> placed;
    };
    QList<Case> cases;
    // The same source ID appears twice in the source and three times in the placement; the plan
    // must still hold each source ID at most once, as checked below.
    cases.append({"duplicate IDs",
                  {src(-5, -1, 4), src(-5, -1, 5), src(-6, -5, 5, 1), src(-6, -5, 5, 1)},
                  {existing(-1011, -1), added(-5, 0), added(-5, 0), added(-5, 1)}});
    // Rows name themselves as parent, and -6 is placed twice.
    cases.append({"self-parents",
                  {src(-5, -5, 4, 1), src(-6, -6, 5)},
                  {existing(-1011, -1), added(-5, 0), added(-6, 1), added(-6, 2)}});
    // -5's parent is -7, -6 is below -5 and -7 below -6, so following hidden children loops back
    // to the start.
    cases.append({"cycles of hidden rows",
                  {src(-5, -7, 4), src(-6, -5, 4, 1), src(-7, -6, 4, 1)},
                  {existing(-1011, -1), added(-5, 0), added(-7, 1)}});
    // Parents are given by indices later in the list and by negative indices other than -1. The
    // existing ID -4444 is not in the target, and -1011 is placed three times.
    cases.append({"parents after children, out of range, existing nodes unknown",
                  {src(-5, -1, 4), src(-6, -5, 5)},
                  {added(-6, 2), existing(-4444, -1), added(-5, 7), existing(-1011, -9), added(-5, -3),
                   existing(-1011, -1), existing(-1011, -1), added(-5, 6)}});
    Case chain{"100,000 deep", {}, {existing(-1011, -1)}};
    // Row i is -2000-i below row i-1. Rows with i % 3 == 2 are hidden and not placed, so the next
    // shown row is placed below the previous placed entry while its source parent is the hidden
    // row.
    for (int i = 0; i < deep; ++i) {
        // Every third row hidden: those come along below their shown parent.
        chain.source << src(-2000 - i, i == 0 ? -1 : -2000 - i + 1, 4, i % 3 == 2);
        if (i % 3 != 2)
            chain.placed << added(-2000 - i, int(chain.placed.size()) - 1);
    }
    cases.append(chain);

    // Each case must give a plan, fault must find nothing in it, and no source ID may yield two
    // rows.
    for (const Case &c : std::as_const(cases)) {
        QString error;
        const auto plan = ProjectImportPlan::make(c.source, c.placed, project(), {}, &error);
        ASSERT_TRUE(plan) << c.name << error.toStdString();
        EXPECT_EQ(ProjectImportPlan::fault(*plan, project()), QString()) << c.name;
        QSet<int> sources;
        for (const ImportNewRow &row : plan->rows) {
            EXPECT_FALSE(sources.contains(row.sourceId)) << c.name;
            sources.insert(row.sourceId);
        }
    }
    // The chain comes whole: shown rows placed, hidden ones brought along.
    QString error;
    const auto plan = ProjectImportPlan::make(chain.source, chain.placed, project(), {}, &error);
    ASSERT_TRUE(plan);
    // deep rows result: each shown row from the placement plus each hidden one, once each.
    EXPECT_EQ(plan->rows.size(), deep);
}

TEST(ProjectImportPlan, FaultNamesUnsoundPlans)
{
    ImportPlan plan;
    // Going by the cases below, the first value is the new ID and the last the parent: -1012 lies
    // below every target ID, and -1011 exists.
    plan.rows = {ImportNewRow{-1012, 1, -1011}};
    EXPECT_TRUE(ProjectImportPlan::fault(plan, project()).isEmpty());
    plan.rows = {ImportNewRow{-1002, 1, -1011}}; // an existing ID
    EXPECT_FALSE(ProjectImportPlan::fault(plan, project()).isEmpty());
    plan.rows = {ImportNewRow{-1012, 1, -4000}}; // a parent nobody writes
    EXPECT_FALSE(ProjectImportPlan::fault(plan, project()).isEmpty());
    plan.rows = {ImportNewRow{-1012, 1, -1011}, ImportNewRow{-1012, 2, -1011}}; // twice
    EXPECT_FALSE(ProjectImportPlan::fault(plan, project()).isEmpty());
}

} // namespace
} // namespace lumora::test
