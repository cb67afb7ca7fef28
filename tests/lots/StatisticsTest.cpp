// The statistics over a generated 子分部 folder of 200 lots of three forms and 分项: counts, lists
// over several sheets with running numbers, strike-outs, a nested refresh, a refill with fewer
// lots, templates without marks, a refusal, and the summary fill on its own.
#include "LotFixtures.h"
#include "NodeStoreFixture.h"

#include "lots/LotEvaluation.h"
#include "lots/StatisticsRun.h"
#include "lots/SummaryFill.h"

#include "store/TStreamZip.h"

#include <QPoint>

#include <gtest/gtest.h>

#include <memory>

using namespace lumora;
using namespace lumora::lots;

namespace {

// Builds an 8 by 8 one-sheet lot table with no 顺序码 cell: the position under the note 检验批部位 at
// column 3, row 2, and the verdict under the contractor's note at column 2, row 6. A passing lot
// gets LotEvaluation::kVerdictPass and a failing one 不合格. The table is compressed so it can be
// stored as a project document.
QByteArray lotDocument(const QString &position, bool pass)
{
    cell::TCell c;
    c.SetCols(8, 0);
    c.SetRows(8, 0);
    c.SetCellNote(3, 2, 0, QStringLiteral("检验批部位"));
    c.SetCellString(3, 2, 0, position);
    c.SetCellNote(2, 6, 0, QStringLiteral("检验批质量验收记录施工单位检查评定结果"));
    c.SetCellString(2, 6, 0, pass ? LotEvaluation::kVerdictPass : QStringLiteral("不合格"));
    return TStreamZip::CompressStream(c.SaveToBuffer());
}

// When storedDocument refuses the bytes, an empty TCell is returned, so a check on a missing or
// damaged table reads empty cells instead of failing on a null pointer.
std::unique_ptr<cell::TCell> decoded(const QByteArray &stored)
{
    auto c = std::make_unique<cell::TCell>();
    QByteArray doc;
    if (TStreamZip::storedDocument(stored, &doc))
        c->ReadFromBuffer(doc);
    return c;
}

// The cell whose note (trimmed) is `key` on sheet `sheet`.
QPoint noted(const cell::TCell &c, const QString &key, int sheet = 0)
{
    for (int r = 0; r < c.GetRows(sheet); ++r)
        for (int col = 0; col < c.GetCols(sheet); ++col)
            if (c.GetCellNote(col, r, sheet).trimmed() == key)
                return QPoint(col, r);
    // (-1,-1) means no cell carries the note, and the tests check x with ASSERT_GE before they
    // rely on the point.
    return QPoint(-1, -1);
}

// The template library holds the three installed summary forms (901 to 903), a bare form 904, and
// four lot templates under two 子分部 of 主体结构. The project holds node -1002, and under it 200 lots
// and one table that cannot be read.
class Statistics : public test::NodeStoreFixture
{
protected:
    void SetUp() override
    {
        NodeStoreFixture::SetUp();
        const auto summary = [](const char *name) {
            return TStreamZip::CompressStream(test::installedForm(QString::fromUtf8(name)).document);
        };
        addTemplateRow(901, -1, 32, QStringLiteral("分部工程质量验收记录"), summary("分部工程质量验收记录"));
        addTemplateRow(902, -1, 33, QStringLiteral("子分部工程质量验收记录"), summary("子分部工程质量验收记录"));
        addTemplateRow(903, -1, 34, QStringLiteral("分项工程质量验收记录"), summary("分项工程质量验收记录"));
        cell::TCell bare;
        // Form 904 is saved from an empty TCell, so it has no 部位 or 结尾 marks. The 填充墙砌体 template
        // points its 分项 summary at it, which is why that list ends up in the messages and is not
        // filled.
        addTemplateRow(904, -1, 34, QStringLiteral("无标记"), TStreamZip::CompressStream(bare.SaveToBuffer()));
        struct T {
            int id;
            const char *child, *sub;
            int subId;
        } templates[] = {{501, "混凝土结构", "模板", 903}, {502, "混凝土结构", "钢筋", 903}, {503, "砌体结构", "砖砌体", 903},
                         {504, "砌体结构", "填充墙砌体", 904}};
        for (const T &t : templates) {
            // The lot templates sit at the root with type 31, so unlike the numbering fixture
            // there are no coded library folders here.
            addTemplateRow(t.id, -1, 31, QString::fromUtf8(t.sub));
            ASSERT_TRUE(server->TemplateFileConn.exec(
                QStringLiteral("update D_TreeStandard set F_SUBSECTIONCELLNAME = :d, F_SUBSECTIONCELLID = 901, "
                               "F_CHILDSUBSECTIONNAME = :c, F_CHILDSUBSECTIONCELLID = 902, F_SUBENTRYNAME = :s, "
                               "F_SUBENTRYCELLID = :si where ID = :id"),
                {{"d", QStringLiteral("主体结构")}, {"c", QString::fromUtf8(t.child)}, {"s", QString::fromUtf8(t.sub)},
                 {"si", t.subId}, {"id", t.id}}));
        }
        addProjectRow(-1001, -1, 150, 1, QStringLiteral("工程1"), -1001);
        addProjectRow(-1002, -1001, 106, 1, QStringLiteral("主体结构"), -1001);
        // 200 lots: 120 模板 (every 7th fails), 50 钢筋, 25 砖砌体, 5 填充墙 (template without marks).
        int id = -2000;
        for (int i = 0; i < 200; ++i, --id) {
            // For i below 120 the model is 501 (120 模板 lots), for 120 to 169 it is 502 (50 钢筋),
            // for 170 to 194 it is 503 (25 砖砌体), and for 195 to 199 it is 504 (5 填充墙).
            const int model = i < 120 ? 501 : i < 170 ? 502 : i < 195 ? 503 : 504;
            // Lot i gets ID -2000-i, sort order i+1 and the name 检验批i. These IDs are what the
            // later delete of -2020 to -2119 relies on.
            addProjectRow(id, -1002, 156, i + 1, QStringLiteral("检验批%1").arg(i), -1001, model);
            // Lots 3, 10, 17 and so on fail. Lot 3 is the fourth row of the first 模板 sheet, which
            // is checked later at lr.y()+3.
            addDocumentRow(id, lotDocument(QStringLiteral("部位%1").arg(i), i % 7 != 3));
        }
        // A lot whose document does not decode is skipped and counted.
        addProjectRow(-2500, -1002, 156, 300, QStringLiteral("坏表"), -1001, 501);
        // This row is the reason the outcome reports skipped == 1. It is also why the question
        // still counts exactly 200 positions.
        addDocumentRow(-2500, QByteArray("garbage"));
    }

    // Finds a project node by its parent (UID), its NodeType and its name. It returns 0 when there
    // is none, which the callers reject with ASSERT_NE.
    int childOfType(int parent, int type, const QString &name)
    {
        db::Statement q = server->PJFileConn.prepare(
            QStringLiteral("select ID from D_TreeStandard where UID = :u and NodeType = :t and NodeName = :n"));
        q.bind(QStringLiteral("u"), parent);
        q.bind(QStringLiteral("t"), type);
        q.bind(QStringLiteral("n"), name);
        return q.next() ? int(q.integer(0)) : 0;
    }
};

} // namespace

TEST_F(Statistics, AllLevelsOverTwoHundredLots)
{
    QString asked;
    // The confirm callback records the question and answers yes, so the run goes on. The other two
    // StatisticsUi members are left empty.
    StatisticsRun run(*server, StatisticsUi{[&](const QString &q) {
                                                asked = q;
                                                return true;
                                            },
                                            {}, {}});
    const StatisticsOutcome o = run.run(-1002, StatisticsRun::AllLevels);
    // 1 分部, 2 子分部 (混凝土结构 and 砌体结构), 4 分项, and 200 positions for the 200 lots that decode.
    EXPECT_EQ(asked, QStringLiteral("所选节点下共有:1个分部,2个子分部,4个分项,200个部位,\r\r<是>开始统计 \r\r<否>不统计退出"));
    EXPECT_TRUE(o.ran);
    EXPECT_EQ(o.skipped, 1);
    // One table is created for each level's group: 1 分部, 2 子分部 and 4 分项.
    EXPECT_EQ(o.created.size(), 1 + 2 + 4);
    EXPECT_EQ(o.filled.size(), 1 + 2 + 3); // the 填充墙 list's template has no marks
    EXPECT_EQ(o.messages, QStringList{SummaryFill::missingMarks(QStringLiteral("填充墙砌体"))});

    // The created tables nest by level. Type 109 (分部) sits under the selected node, 108 (子分部)
    // under it, and 107 (分项) under that.
    const int division = childOfType(-1002, 109, QStringLiteral("主体结构分部工程质量验收记录"));
    ASSERT_NE(division, 0);
    const int concrete = childOfType(division, 108, QStringLiteral("混凝土结构子分部工程质量验收记录"));
    ASSERT_NE(concrete, 0);
    const int formwork = childOfType(concrete, 107, QStringLiteral("模板分项工程质量验收记录"));
    ASSERT_NE(formwork, 0);

    // The 分部 summary: its 子分部 with their numbers of 分项; 子分部 words struck out.
    auto dd = decoded(projectDocument(division));
    cell::TCell &d = *dd;
    const QPoint dp = noted(d, QStringLiteral("部位"));
    EXPECT_EQ(d.GetCellString(dp.x(), dp.y(), 0), QStringLiteral("混凝土结构"));
    EXPECT_EQ(d.GetCellString(dp.x(), dp.y() + 1, 0), QStringLiteral("砌体结构"));
    const QPoint dn = noted(d, QStringLiteral("数量"));
    EXPECT_EQ(d.GetCellString(dn.x(), dn.y(), 0), QStringLiteral("2"));
    const QPoint kept = noted(d, QStringLiteral("分部"));
    ASSERT_GE(kept.x(), 0);
    // Bit 16 of the font style is the strike-out (see 2 | 16 below). On the 分部 summary the word 分部
    // must stay unstruck.
    EXPECT_FALSE(d.GetCellFontStyle(kept.x(), kept.y(), 0) & 16);
    const QPoint head = noted(d, QStringLiteral("表头"));
    EXPECT_EQ(d.GetCellString(head.x(), head.y(), 0), QStringLiteral("主体结构"));

    // The 子分部 summary: its own heading words not struck.
    auto cc = decoded(projectDocument(concrete));
    cell::TCell &c = *cc;
    const QPoint cs = noted(c, QStringLiteral("子分部"));
    ASSERT_GE(cs.x(), 0);
    EXPECT_FALSE(c.GetCellFontStyle(cs.x(), cs.y(), 0) & 16);
    const QPoint cp = noted(c, QStringLiteral("部位")), cn = noted(c, QStringLiteral("数量"));
    EXPECT_EQ(c.GetCellString(cp.x(), cp.y(), 0), QStringLiteral("模板"));
    // 120 and 50 are the counts of 模板 and 钢筋 lots, written one row per 分项.
    EXPECT_EQ(c.GetCellString(cn.x(), cn.y(), 0), QStringLiteral("120"));
    EXPECT_EQ(c.GetCellString(cn.x(), cn.y() + 1, 0), QStringLiteral("50"));

    // The 模板 list: 120 lots, 15 rows a page: 8 sheets, running numbers across them.
    auto ll = decoded(projectDocument(formwork));
    cell::TCell *lp_ = ll.get();
    cell::TCell &l0 = *lp_;
    // 120 lots at 15 rows a sheet gives exactly 8 sheets.
    EXPECT_EQ(l0.GetTotalSheets(), 8);
    const QPoint lp = noted(l0, QStringLiteral("部位")), ln = noted(l0, QStringLiteral("序号")), lr = noted(l0, QStringLiteral("结果"));
    EXPECT_EQ(l0.GetCellString(lp.x(), lp.y(), 0), QStringLiteral("部位0"));
    EXPECT_EQ(l0.GetCellString(lr.x(), lr.y(), 0), QStringLiteral("合格"));
    EXPECT_EQ(l0.GetCellString(lr.x(), lr.y() + 3, 0), QStringLiteral("不合格"));
    // Running numbers carry across sheets: the first row of sheet 1 is lot 16.
    EXPECT_EQ(l0.GetCellString(ln.x(), ln.y(), 1), QStringLiteral("16"));
    // The last lot, 119, sits on sheet 7 at row 14 (7 × 15 + 14 = 119).
    EXPECT_EQ(l0.GetCellString(lp.x(), lp.y() + 14, 7), QStringLiteral("部位119"));
    const QPoint count = noted(l0, QStringLiteral("数量"));
    EXPECT_EQ(l0.GetCellString(count.x(), count.y(), 0), QStringLiteral("120"));

    // Refresh of the nested 107 after 100 模板 lots are gone: one sheet is left, the rest deleted.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("delete from D_TreeStandard where ID <= -2020 and ID > -2120")));
    // Refreshing a 107 node refills only that table and creates nothing. The six sheets no longer
    // needed are dropped.
    const StatisticsOutcome r = StatisticsRun(*server).refresh(formwork);
    EXPECT_EQ(r.filled, QList<int>{formwork});
    EXPECT_TRUE(r.created.isEmpty());
    auto l2 = decoded(projectDocument(formwork));
    EXPECT_EQ(l2->GetTotalSheets(), 2);
    EXPECT_EQ(l2->GetCellString(lp.x(), lp.y() + 4, 1), QStringLiteral("部位19"));
    EXPECT_TRUE(l2->GetCellString(lp.x(), lp.y() + 5, 1).isEmpty());
    EXPECT_EQ(l2->GetCellString(count.x(), count.y(), 0), QStringLiteral("20"));

    // A 分部 summary whose group is gone (its 表头 renamed): unchanged, with the message.
    auto renamed = decoded(projectDocument(division));
    // Renaming 表头 to a group that is not in the project leaves the summary without a group to
    // refresh from.
    renamed->SetCellString(head.x(), head.y(), 0, QStringLiteral("装饰装修"));
    ASSERT_TRUE(server->SaveNodeDocument(division, 109, TStreamZip::CompressStream(renamed->SaveToBuffer()), false));
    const QByteArray before = projectDocument(division);
    // The refresh reports kNoGroup and writes nothing: the stored bytes stay identical to those
    // saved just before.
    const StatisticsOutcome none = StatisticsRun(*server).refresh(division);
    EXPECT_EQ(none.messages, QStringList{StatisticsRun::kNoGroup});
    EXPECT_EQ(projectDocument(division), before);
}

TEST_F(Statistics, NoMeansNothingIsMade)
{
    // A confirm that answers no stops the run before anything is made, so not a single 107 node
    // exists afterwards.
    StatisticsRun run(*server, StatisticsUi{[](const QString &) { return false; }, {}, {}});
    const StatisticsOutcome o = run.run(-1001, StatisticsRun::SubItems);
    EXPECT_FALSE(o.ran);
    EXPECT_TRUE(o.created.isEmpty());
    EXPECT_EQ(projectCount(QStringLiteral("D_TreeStandard"), QStringLiteral("NodeType = 107")), 0);
}

TEST(SummaryFillTest, TemplatesWithoutMarksAreNotFilledAndColumnsAreOptional)
{
    // A 6 by 10 sheet with only a 部位 mark and a signature text at column 3, row 8 below it.
    cell::TCell c;
    c.SetCols(6, 0);
    c.SetRows(10, 0);
    c.SetCellNote(3, 2, 0, QStringLiteral("部位"));
    c.SetCellString(3, 8, 0, QStringLiteral("签字"));
    QString error;
    // Without a 结尾 mark the fill returns false with an error naming the heading, and the signature
    // cell is left untouched.
    EXPECT_FALSE(SummaryFill::fillSubItemList(c, {StatLot{QStringLiteral("a"), QString()}}, SummaryFill::Heading{QStringLiteral("x")}, &error));
    EXPECT_EQ(error, QStringLiteral("统计表“x”缺少“部位”或“结尾”标记,没有填写统计结果."));
    EXPECT_EQ(c.GetCellString(3, 8, 0), QStringLiteral("签字"));
    // With 结尾 and neither 序号 nor 结果: positions only; 4 rows a page.
    c.SetCellNote(2, 5, 0, QStringLiteral("结尾"));
    QList<StatLot> lots;
    for (int i = 0; i < 5; ++i)
        lots << StatLot{QStringLiteral("p%1").arg(i), QStringLiteral("符合要求")};
    ASSERT_TRUE(SummaryFill::fillSubItemList(c, lots, SummaryFill::Heading{QStringLiteral("x")}, &error));
    EXPECT_EQ(c.GetTotalSheets(), 2);
    EXPECT_EQ(c.GetCellString(3, 5, 0), QStringLiteral("p3"));
    EXPECT_EQ(c.GetCellString(3, 2, 1), QStringLiteral("p4"));
    EXPECT_EQ(c.GetCellString(3, 8, 0), QStringLiteral("签字"));
    // result() returns the verdict text as it is given, here 符合要求.
    EXPECT_EQ(StatLot({QString(), QStringLiteral("符合要求")}).result(), QStringLiteral("符合要求"));
}

TEST(SummaryFillTest, OneTemplateServesBothKindsByStrikeOuts)
{
    cell::TCell c;
    c.SetCols(8, 0);
    c.SetRows(10, 0);
    c.SetCellNote(2, 4, 0, QStringLiteral("部位"));
    c.SetCellNote(3, 4, 0, QStringLiteral("数量"));
    c.SetCellNote(1, 6, 0, QStringLiteral("结尾"));
    // Each of the five heading words starts bold and struck. The same table is filled once as a 分部
    // summary and once as a 子分部 summary.
    const char *words[] = {"分部", "分项工程", "子分部", "(子分部)", "（检验批）数"};
    for (int i = 0; i < 5; ++i) {
        c.SetCellNote(1 + i, 1, 0, QString::fromUtf8(words[i]));
        c.SetCellFontStyle(1 + i, 1, 0, 2 | 16); // bold, struck
    }
    QString error;
    for (const auto kind : {SummaryFill::DivisionSummary, SummaryFill::ChildDivisionSummary}) {
        ASSERT_TRUE(SummaryFill::fillSummary(c, {SummaryFill::Row{QStringLiteral("a"), 3}}, SummaryFill::Heading{QStringLiteral("g")}, kind, &error));
        const bool division = kind == SummaryFill::DivisionSummary;
        for (int i = 0; i < 5; ++i) {
            // struck = (i < 2) != division. For a 分部, word 0 gives true != true, so it is
            // unstruck. For a 子分部, word 0 gives true != false, so it is struck. The second fill
            // therefore has to put strikes back as well as clear them.
            const bool struck = (i < 2) != division;
            EXPECT_EQ(c.GetCellFontStyle(1 + i, 1, 0), struck ? (2 | 16) : 2) << words[i] << division;
        }
        // The row's count of 3 is written under the 数量 mark at column 3, row 4 in both kinds.
        EXPECT_EQ(c.GetCellString(3, 4, 0), QStringLiteral("3"));
    }
}
