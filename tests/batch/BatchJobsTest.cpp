// The document jobs: find, replace, numbered series, page setup and the information refresh.
#include "BatchFixture.h"

#include "batch/BatchRunner.h"
#include "batch/CellMatch.h"
#include "batch/FindTextJob.h"
#include "batch/PageSetupJob.h"
#include "batch/RefreshInfoJob.h"
#include "batch/ReplaceJob.h"
#include "batch/SeriesJob.h"
#include "info/TConfigConn.h"
#include "info/TInfoServer.h"

namespace lumora::test {
namespace {

using namespace lumora::batch;

// This empty subclass gives these tests their own suite name over BatchFixture's project.
class BatchJobs : public BatchFixture
{
};

// --- Matching and finding -------------------------------------------------------------------

TEST(CellMatchTest, TrimmedWholeAndCaseRules)
{
    // Each case gives cell text, search text, whole-cell flag, case flag and the expected result.
    // For example, "钢筋混凝土" fails a whole-cell match for "钢筋" but passes a partial one.
    struct Case {
        const char *cell, *text;
        bool whole, caseSensitive, expected;
    } cases[] = {
        {" 钢筋 ", "钢筋", true, false, true},   // trimmed both ways, whatever the direction
        {"钢筋混凝土", "钢筋", true, false, false},
        {"钢筋混凝土", "钢筋", false, false, true},
        {"abc", "ABC", false, true, false},
        {"abc", "ABC", false, false, true},
        {"   ", " ", false, false, false},       // an empty cell never matches
        {"abc", "", false, false, false},
    };
    // The streamed texts name the failing case, because the loop otherwise reports only this line.
    for (const Case &c : cases)
        EXPECT_EQ(CellMatch::matches(QString::fromUtf8(c.cell), QString::fromUtf8(c.text),
                                     MatchOptions{c.whole, c.caseSensitive}),
                  c.expected)
            << c.cell << " / " << c.text;
}

TEST(CellMatchTest, FindWalksCellsSheetsAndBothDirections)
{
    cell::TCell c;
    BatchFixture::form(c, QStringLiteral("表"));
    // The matches are B4 and D4 in row 4, A6, and C2 on sheet 1. B2 holds "表" from form and is not
    // a whole match.
    c.SetCellString(2, 4, 0, QStringLiteral(" 钢筋 "));
    c.SetCellString(4, 4, 0, QStringLiteral("钢筋"));
    c.SetCellString(1, 6, 0, QStringLiteral("钢筋"));
    c.SetCellString(3, 2, 1, QStringLiteral("钢筋"));
    // On sheet 1 the formula 1+2 sits at column 5, row 7, and shows 3.
    c.SetFormula(5, 7, 1, QStringLiteral("1+2"));
    // The fields are whole cell, then case sensitive, the same order as in the Case struct above.
    const MatchOptions whole{true, false};
    // Two matches in one row one after the other, then the next row, then the next sheet.
    CellPos at = CellMatch::find(c, QStringLiteral("钢筋"), whole, true);
    // CellPos is {sheet, col, row}. The order B4, D4, A6 shows that each row is scanned across its
    // columns before the next row.
    EXPECT_EQ(at, (CellPos{0, 2, 4}));
    at = CellMatch::find(c, QStringLiteral("钢筋"), whole, true, at);
    EXPECT_EQ(at, (CellPos{0, 4, 4}));
    at = CellMatch::find(c, QStringLiteral("钢筋"), whole, true, at);
    EXPECT_EQ(at, (CellPos{0, 1, 6}));
    at = CellMatch::find(c, QStringLiteral("钢筋"), whole, true, at);
    EXPECT_EQ(at, (CellPos{1, 3, 2}));
    // After the last match, a search from it gives an invalid position; it does not wrap to the
    // first match.
    EXPECT_FALSE(CellMatch::find(c, QStringLiteral("钢筋"), whole, true, at).isValid());
    // Going up finds the same cells in reverse, the trimmed one included.
    at = CellMatch::find(c, QStringLiteral("钢筋"), whole, false);
    // With no start position, an upward search begins at the end, so sheet 1's match comes first.
    EXPECT_EQ(at, (CellPos{1, 3, 2}));
    // The start cell itself is excluded, so the search gives the earlier match in the same row.
    at = CellMatch::find(c, QStringLiteral("钢筋"), whole, false, CellPos{0, 4, 4});
    EXPECT_EQ(at, (CellPos{0, 2, 4}));
    // A formula is found by its shown value.
    EXPECT_EQ(CellMatch::find(c, QStringLiteral("3"), whole, true), (CellPos{1, 5, 7}));
}

TEST_F(BatchJobs, FindStopsAtTheFirstTableWithAMatchInTheChosenDirection)
{
    cell::TCell ninth;
    form(ninth, QStringLiteral("二号表1"));
    // Only -2101 holds the text, on sheet 1 at column 5, row 6. In allTables it is ninth: eight
    // item-1 tables, then -2101.
    ninth.SetCellString(5, 6, 1, QStringLiteral("混凝土强度"));
    putTable(-2101, ninth);
    // Default options must allow a partial match, since 强度 is found inside 混凝土强度.
    FindTextJob down(QStringLiteral("强度"), MatchOptions{}, true);
    BatchSummary s = BatchRunner(*server, false).run(allTables, down);
    EXPECT_EQ(s.foundId, -2101);
    EXPECT_EQ(down.foundCell(), (CellPos{1, 5, 6}));
    // The run stops at the match, so the last three tables are never opened.
    EXPECT_EQ(s.visited, 9);
    EXPECT_TRUE(s.changed.isEmpty());

    QList<int> reversed(allTables.rbegin(), allTables.rend());
    FindTextJob up(QStringLiteral("强度"), MatchOptions{}, false);
    s = BatchRunner(*server, false).run(reversed, up);
    EXPECT_EQ(s.foundId, -2101);

    FindTextJob missing(QStringLiteral("没有的字"), MatchOptions{}, true);
    s = BatchRunner(*server, false).run(allTables, missing);
    // A foundId of 0 means no match, and all 12 tables were visited.
    EXPECT_EQ(s.foundId, 0);
    EXPECT_EQ(s.visited, 12);
}

// --- Replacement ----------------------------------------------------------------------------

TEST_F(BatchJobs, ReplacePairsAskFormulasAndCase)
{
    cell::TCell t;
    form(t, QStringLiteral("表1"));
    // B5 tests case, C5 holds a formula whose text is the company, D5 holds the company twice, and
    // E5 starts with 乙. C3 holds the company from form.
    t.SetCellString(2, 5, 0, QStringLiteral("ABC abc"));
    t.SetFormula(3, 5, 0, QStringLiteral("\"甲建筑公司\""));
    t.SetCellString(4, 5, 0, QStringLiteral("甲建筑公司 甲建筑公司"));
    t.SetCellString(5, 5, 0, QStringLiteral("乙方"));
    putTable(-1101, t);
    QList<CellPos> asked;
    // The third field marks pairs that ask before replacing; only the company pair asks. The
    // options are partial match and case sensitive.
    ReplaceJob job({{QString(), QStringLiteral("空"), false},
                    {QStringLiteral("甲建筑公司"), QStringLiteral("乙建筑公司"), true},
                    {QStringLiteral("乙"), QStringLiteral("丙"), false},
                    {QStringLiteral("abc"), QStringLiteral("x"), false}},
                   MatchOptions{false, true}, [&](const BatchTable &, const CellPos &p, const QString &) {
                       asked << p;
                       // The callback answers No for column 4 (D5) and Yes for every other cell.
                       return p.col == 4 ? ReplaceJob::Answer::No : ReplaceJob::Answer::Yes;
                   });
    const BatchSummary s = BatchRunner(*server, false).run({-1101}, job);
    EXPECT_EQ(s.changed, QList<int>{-1101});
    EXPECT_EQ(cellText(-1101, 3, 3), QStringLiteral("乙建筑公司"));  // Yes
    // One No covers the whole cell, so both occurrences stay.
    EXPECT_EQ(cellText(-1101, 4, 5), QStringLiteral("甲建筑公司 甲建筑公司"));  // No
    // Case sensitive: only the lowercase "abc" of "ABC abc" becomes x.
    EXPECT_EQ(cellText(-1101, 2, 5), QStringLiteral("ABC x"));  // case respected
    // The 乙 pair turns 乙方 into 丙方.
    EXPECT_EQ(cellText(-1101, 5, 5), QStringLiteral("丙方"));
    cell::TCell back;
    ASSERT_TRUE(readTable(-1101, &back));
    EXPECT_EQ(back.GetFormula(3, 5, 0), QStringLiteral("\"甲建筑公司\""));  // formulas untouched
    // The formula cell is never asked about; the changed C3 does not take the 乙 pair afterwards.
    EXPECT_EQ(asked, (QList<CellPos>{{0, 3, 3}, {0, 4, 5}}));
}

TEST_F(BatchJobs, ReplaceBeyondTheTextLimitIsRefusedAndListed)
{
    cell::TCell t;
    form(t, QStringLiteral("表1"));
    // Doubling each 'a' would give 1,200,000 characters, which the job refuses for this cell.
    t.SetCellString(2, 5, 0, QString(600000, QLatin1Char('a')));
    putTable(-1101, t);
    ReplaceJob job({{QStringLiteral("a"), QStringLiteral("aa"), false}}, MatchOptions{});
    const BatchSummary s = BatchRunner(*server, false).run({-1101}, job);
    EXPECT_TRUE(s.changed.isEmpty());
    ASSERT_EQ(s.notes.size(), 1);
    // The note names the cell in A1 notation: column 2, row 5 is B5.
    EXPECT_TRUE(s.notes.first().contains(QStringLiteral("B5")));
    EXPECT_EQ(cellText(-1101, 2, 5).size(), 600000);
}

// --- Series ---------------------------------------------------------------------------------

TEST_F(BatchJobs, SeriesWritesOneNumberPerTable)
{
    // The fields are sheet 0, cell B3, prefix 第, base 1, step 2, format 00, suffix 层. Table n
    // (counting from 0) gets 1 + 2n, so 1, 3, 5 padded to two digits.
    SeriesJob job({{QStringLiteral("0"), QStringLiteral("B3"), QStringLiteral("第"), QStringLiteral("1"),
                    QStringLiteral("2"), QStringLiteral("00"), QStringLiteral("层")}});
    QString error;
    // check validates every row before the run starts.
    ASSERT_TRUE(job.check(&error));
    const BatchSummary s = BatchRunner(*server, false).run(item1Tables.mid(0, 3), job);
    EXPECT_EQ(s.changed.size(), 3);
    EXPECT_EQ(cellText(-1101, 2, 3), QStringLiteral("第01层"));
    EXPECT_EQ(cellText(-1102, 2, 3), QStringLiteral("第03层"));
    EXPECT_EQ(cellText(-1103, 2, 3), QStringLiteral("第05层"));
}

TEST_F(BatchJobs, SeriesRowsAreCheckedBeforeAnyTable)
{
    struct Case {
        SeriesJob::Row row;
        QString error;
    } refused[] = {
        {{QStringLiteral("x"), QStringLiteral("B3"), {}, QStringLiteral("1"), QStringLiteral("1"), {}, {}},
         QStringLiteral("页号错误:x")},
        {{QStringLiteral("0"), QStringLiteral("3B"), {}, QStringLiteral("1"), QStringLiteral("1"), {}, {}},
         QStringLiteral("位置错误:3B")},
    };
    // The run is made even though check failed. The good first row, which targets A1, must still
    // not be written.
    for (const Case &c : refused) {
        // The bad row comes second: the good first row must not have been written anywhere.
        SeriesJob job({{QStringLiteral("0"), QStringLiteral("A1"), QStringLiteral("第"), QStringLiteral("1"),
                        QStringLiteral("1"), {}, {}},
                       c.row});
        QString error;
        EXPECT_FALSE(job.check(&error));
        // The error repeats the bad field as typed.
        EXPECT_EQ(error, c.error);
        const BatchSummary s = BatchRunner(*server, false).run(item1Tables, job);
        EXPECT_TRUE(s.changed.isEmpty());
        EXPECT_EQ(cellText(-1101, 1, 1), QString());
    }
}

TEST_F(BatchJobs, SeriesSkipsRowsThatDoNotFitAndListsThem)
{
    cell::TCell one;
    form(one, QStringLiteral("表1"));
    one.DeleteSheet(1);
    putTable(-1101, one);
    // Three rows: sheet 1 A1, which 表1 lacks after DeleteSheet; A2 with base 一, which is not a
    // number; and A3 with no base, only prefix and suffix.
    SeriesJob job({{QStringLiteral("1"), QStringLiteral("A1"), QStringLiteral("页"), QStringLiteral("1"),
                    QStringLiteral("1"), {}, {}},
                   {QStringLiteral("0"), QStringLiteral("A2"), QStringLiteral("层"), QStringLiteral("一"),
                    QStringLiteral("1"), {}, {}},
                   {QStringLiteral("0"), QStringLiteral("A3"), QStringLiteral("仅前缀"), QString(),
                    QStringLiteral("1"), {}, QStringLiteral("!")}});
    QString error;
    // check passes here, so a non-numeric base is not refused up front. It only keeps A2 from
    // being written.
    ASSERT_TRUE(job.check(&error));
    const BatchSummary s = BatchRunner(*server, false).run(item1Tables.mid(0, 2), job);
    EXPECT_EQ(cellText(-1101, 1, 1, 0), QString());     // no sheet 1 there: not the current sheet
    // The number advances past the table where the row was skipped: -1101 would have had 1, so
    // -1102, second in the run, gets 2.
    EXPECT_EQ(cellText(-1102, 1, 1, 1), QStringLiteral("页2"));
    EXPECT_EQ(cellText(-1102, 1, 2, 0), QString());      // 变量 not a number
    // With no base, only prefix and suffix are written.
    EXPECT_EQ(cellText(-1101, 1, 3, 0), QStringLiteral("仅前缀!"));
    // There are two notes in all; the one checked below is 表1's missing sheet.
    EXPECT_EQ(s.notes.size(), 2) << s.notes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(s.notes.join(QLatin1Char('|')).contains(QStringLiteral("表1: 没有第1页")));
}

// --- Page setup -----------------------------------------------------------------------------

TEST_F(BatchJobs, PageSetupSetsEverySheetByNamedSide)
{
    // Margins are given as left 25, right 2, top 20, bottom 2 mm. They are stored in tenths of a
    // millimetre, and PrintGetMargin reads them by side: left 250, top 200, right 20, bottom 20.
    PageSetupJob job(PageSetupJob::Margins{25, 2, 20, 2}, 1);
    const BatchSummary s = BatchRunner(*server, false).run(item2Tables, job);
    EXPECT_EQ(s.changed, item2Tables);
    cell::TCell back;
    ASSERT_TRUE(readTable(-2103, &back));
    for (int sheet = 0; sheet < 2; ++sheet) {
        // PrintGetMargin and PrintGetOrient read the current sheet, so each sheet must be selected
        // first.
        back.SetCurSheet(sheet);
        EXPECT_EQ(back.PrintGetMargin(0), 250);  // left
        EXPECT_EQ(back.PrintGetMargin(1), 200);  // top
        EXPECT_EQ(back.PrintGetMargin(2), 20);   // right
        EXPECT_EQ(back.PrintGetMargin(3), 20);   // bottom
        EXPECT_EQ(back.PrintGetOrient(), 1);
    }
    // The same setup again changes nothing.
    PageSetupJob again(PageSetupJob::Margins{25, 2, 20, 2}, 1);
    // No table is reported changed because the values already match.
    EXPECT_TRUE(BatchRunner(*server, false).run(item2Tables, again).changed.isEmpty());
}

TEST(PageSetupFieldTest, WholeMillimetresFromZeroTo999)
{
    const struct {
        const char *text;
        bool ok;
        int mm;
    } cases[] = {{"0", true, 0}, {"25", true, 25}, {" 999 ", true, 999}, {"1000", false, 0},
                 {"-1", false, 0}, {"2.5", false, 0}, {"", false, 0}, {"二十", false, 0}};
    for (const auto &c : cases) {
        // mm starts at -1, so a success that left mm unset would show.
        int mm = -1;
        QString error;
        // Only whole numbers from 0 to 999 are accepted, after trimming. On a failure the error
        // begins with the field name passed in, here 左.
        EXPECT_EQ(PageSetupJob::parseMargin(QString::fromUtf8(c.text), QStringLiteral("左"), &mm, &error), c.ok)
            << c.text;
        if (c.ok)
            EXPECT_EQ(mm, c.mm);
        else
            EXPECT_TRUE(error.startsWith(QStringLiteral("左"))) << error.toStdString();
    }
}

// --- Information refresh --------------------------------------------------------------------

TEST_F(BatchJobs, RefreshTakesEachTablesOwnProjectItem)
{
    // The same key gets a different value under each project item, -1001 and -2001.
    addItem(1, -1, 1, QStringLiteral("建设单位名称"), -1001, QStringLiteral("一号楼建设单位"));
    addItem(2, -1, 1, QStringLiteral("建设单位名称"), -2001, QStringLiteral("二号楼建设单位"));
    for (int id : allTables) {
        cell::TCell t;
        ASSERT_TRUE(readTable(id, &t));
        // A cell note names the information key that fills the cell: B6 the building company, C6
        // 星期, D6 顺序码, which holds 007.
        t.SetCellNote(2, 6, 0, QStringLiteral("建设单位名称"));
        t.SetCellNote(3, 6, 0, QStringLiteral("星期"));
        t.SetCellNote(4, 6, 0, QStringLiteral("顺序码"));
        t.SetCellString(4, 6, 0, QStringLiteral("007"));
        // -2102's B6 is filled in advance to test the only-empty mode.
        if (id == -2102)
            t.SetCellString(2, 6, 0, QStringLiteral("旧单位"));
        putTable(id, t);
    }
    TConfigConn connections;
    // The lambda gives TInfoServer the fixture's own open project connection.
    connections.setProjectConnectionSource([this]() -> db::Connection * { return &server->PJFileConn; });
    TInfoServer info(connections);

    // true fills only empty cells, so -2102 keeps 旧单位.
    RefreshInfoJob onlyEmpty(info, true);
    BatchRunner(*server, false).run(item2Tables, onlyEmpty);
    EXPECT_EQ(cellText(-2101, 2, 6), QStringLiteral("二号楼建设单位"));
    EXPECT_EQ(cellText(-2102, 2, 6), QStringLiteral("旧单位"));
    EXPECT_EQ(cellText(-1101, 2, 6), QString());  // not in the run

    RefreshInfoJob all(info, false);
    // false overwrites, so -2102 gets its item's value and item 1's tables get item 1's value.
    BatchRunner(*server, false).run(allTables, all);
    EXPECT_EQ(cellText(-1101, 2, 6), QStringLiteral("一号楼建设单位"));
    EXPECT_EQ(cellText(-2102, 2, 6), QStringLiteral("二号楼建设单位"));
    for (int id : {-1101, -2102}) {
        // Cells noted 星期 and 顺序码 are left as they were by the refresh.
        EXPECT_EQ(cellText(id, 3, 6), QString());  // 星期 untouched
        EXPECT_EQ(cellText(id, 4, 6), QStringLiteral("007"));
    }
}

TEST_F(BatchJobs, RefreshAsksForEachKeyOfEachItemOnceARun)
{
    // Twelve tables of two items, each with a key that has a value, one that has none and a
    // participant key: the answers are those of the service, asked once per key and item.
    addItem(1, -1, 1, QStringLiteral("建设单位名称"), -1001, QStringLiteral("一号楼建设单位"));
    addItem(2, -1, 1, QStringLiteral("建设单位名称"), -2001, QStringLiteral("二号楼建设单位"));
    for (int id : allTables) {
        cell::TCell t;
        ASSERT_TRUE(readTable(id, &t));
        t.SetCellNote(2, 6, 0, QStringLiteral("建设单位名称"));
        t.SetCellNote(3, 6, 0, QStringLiteral("没有这一项"));
        // This key has no value, so its cell stays empty.
        t.SetCellNote(4, 6, 0, QStringLiteral("不同专业信息设置电气分包项目经理"));
        t.SetCellNote(2, 7, 1, QStringLiteral("建设单位名称")); // the same key again, on sheet 1
        putTable(id, t);
    }
    TConfigConn connections;
    connections.setProjectConnectionSource([this]() -> db::Connection * { return &server->PJFileConn; });
    TInfoServer info(connections);
    RefreshInfoJob job(info, false);
    const BatchSummary s = BatchRunner(*server, false).run(allTables, job);
    EXPECT_EQ(s.changed, allTables);
    // There are three distinct keys and two items, so 6 lookups. Twelve tables and the repeated
    // key on sheet 1 add none, so answers are kept per key and item for the run.
    EXPECT_EQ(job.lookups(), 3 * 2);
    for (int id : allTables) {
        const QString expected = item1Tables.contains(id) ? QStringLiteral("一号楼建设单位") : QStringLiteral("二号楼建设单位");
        EXPECT_EQ(cellText(id, 2, 6), expected) << id;
        EXPECT_EQ(cellText(id, 2, 7, 1), expected) << id;
        EXPECT_EQ(cellText(id, 3, 6), QString()) << id;
        // D6 holds no text in this test, so it stays empty.
        EXPECT_EQ(cellText(id, 4, 6), QString()) << id;
    }
}

} // namespace
} // namespace lumora::test
