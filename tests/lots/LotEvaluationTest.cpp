// Page and single-value evaluation on small sheets: texts that are no values, "%" and
// full-width forms, the pass-rate threshold, uncomputable and malformed definitions, marks,
// verdict cells, read-only tables and undo.
#include "LotFixtures.h"

#include "lots/DefinitionLookup.h"
#include "lots/LotCondition.h"
#include "lots/LotEvaluation.h"
#include "lots/LotMarks.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumora;
using namespace lumora::lots;

namespace {

void lot(cell::TCell &c, const QString &condition, const QString &rate = QStringLiteral("0.80"),
         const QString &maxFactor = QStringLiteral("1.50"))
{
    c.ResetContent();
    c.SetCols(16, 0);
    c.SetRows(8, 0);
    c.SetCellNote(2, 3, 0, test::definitionNote(condition, rate, maxFactor, 3, 3, 12));
    c.SetCellNote(2, 6, 0, QStringLiteral("检验批质量验收记录施工单位检查评定结果"));
    c.SetCellNote(5, 6, 0, QStringLiteral("检验批质量验收记录监理（建设）单位验收结论"));
}

void values(cell::TCell &c, const QStringList &texts)
{
    for (int i = 0; i < 10; ++i)
        c.SetCellString(3 + i, 3, 0, texts.value(i));
}

} // namespace

TEST(LotEvaluation, CleaningOfTexts)
{
    struct Case {
        const char *text;
        bool value;
        double v;
    } cases[] = {{"5", true, 5},      {" -3 ", true, -3},   {"85%", true, 85},   {"８５％", true, 85},
                 {"－２．５", true, -2.5}, {"＋4", true, 4}, {"3mm", true, 3},     {"/", false, 0},
                 {"—", false, 0},     {"", false, 0},       {"合格", false, 0},  {"1e400", true, 1400} /* letters dropped */,
                 {"nan", false, 0},   {"1,5", false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = LotCondition::cleanValue(QString::fromUtf8(c.text));
        ASSERT_EQ(v.has_value(), c.value);
        if (v)
            EXPECT_DOUBLE_EQ(*v, c.v);
    }
}

TEST(LotEvaluation, PassRateLargestDeviationAndTextsThatAreNoValues)
{
    struct Case {
        const char *name;
        const char *condition;
        const char *rate;
        const char *max;
        std::vector<const char *> raw;
        int counted, passed;
        bool failed;
    } cases[] = {
        // 7 of 8 (0.875) passes, 6 of 8 (0.75) fails; 8 of 10 exactly at 0.80 passes.
        {"7 of 8", "(VC<=8*GBScale)", "0.80", "0", {"3", "4", "5", "6", "2", "7", "3", "9"}, 8, 7, false},
        {"6 of 8", "(VC<=8*GBScale)", "0.80", "0", {"3", "5", "9", "6", "2", "11", "4", "9"}, 8, 5, true},
        {"8 of 10", "(VC<=8*GBScale)", "0.80", "0", {"1", "1", "1", "1", "1", "1", "1", "1", "9", "9"}, 10, 8, false},
        // GB 50203 混水墙平整度: 13 > 1.5 × 8 fails the item although 7 of 8 pass.
        {"beyond M", "(VC>=0*GBScale) and (VC<=8*GBScale)", "0.80", "1.50", {"3", "4", "5", "6", "2", "7", "3", "13"}, 8, 7, true},
        {"at M", "(VC>=0*GBScale) and (VC<=8*GBScale)", "0.80", "1.50", {"3", "4", "5", "6", "2", "7", "3", "12"}, 8, 7, false},
        // A range (8 … 12) and a lower bound (≥ 80 %) have no cap.
        {"range no cap", "(VC>=8*GBScale) and (VC<=12*GBScale)", "0.80", "1.50", {"10", "10", "10", "10", "10", "10", "10", "30"}, 8, 7, false},
        {"percent", "(VC>=80*GBScale)", "1.00", "1.00", {"85%", "９０％", "/", "—", "82"}, 3, 3, false},
        {"slash not a failure", "(VC>=80*GBScale)", "0.80", "1.00", {"/", "/", "/", "81"}, 1, 1, false},
        {"none passes", "(VC<=1*GBScale)", "0.00", "0", {"5"}, 1, 0, true},
        {"uncomputable", "(VC<=X9*GBScale) and", "0.80", "0", {"1", "1"}, 2, 0, true},
        {"variable cell not read", "(VC<=V1*GBScale)", "0.80", "0", {"1"}, 1, 0, true},
        {"unreadable rate is 1.0", "(VC<=5*GBScale)", "x", "0", {"1", "1", "1", "9"}, 4, 3, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        QStringList texts;
        for (const char *t : k.raw)
            texts << QString::fromUtf8(t);
        cell::TCell c;
        lot(c, QString::fromUtf8(k.condition), QString::fromUtf8(k.rate), QString::fromUtf8(k.max));
        c.SetCols(30, 0);
        c.SetRows(30, 0);
        c.SetCellString(22, 1, 0, QStringLiteral("3")); // the cell "V1" holds a number: never read
        values(c, texts);
        const PageEvaluation e = LotEvaluation::PianchaPingDingExecute(c, true);
        ASSERT_EQ(e.items.size(), 1);
        EXPECT_EQ(e.items.first().counted, k.counted);
        EXPECT_EQ(e.items.first().passed, k.passed);
        EXPECT_EQ(e.items.first().failed, k.failed);
        EXPECT_EQ(e.failures, k.failed ? 1 : 0);
        EXPECT_EQ(c.GetCellString(2, 6, 0), k.failed ? QStringLiteral("不合格") : LotEvaluation::kVerdictPass);
        EXPECT_EQ(c.GetCellString(5, 6, 0), k.failed ? QStringLiteral("不同意验收") : QStringLiteral("同意验收"));
        // Texts without a number are not counted and carry no mark.
        for (int i = 0; i < texts.size(); ++i)
            if (!LotCondition::cleanValue(texts.at(i)))
                EXPECT_EQ(LotMarks::markOf(c, 3 + i, 3, 0), 0) << i;
    }
}

TEST(LotEvaluation, MessagesMarksStandardsUndoAndReadOnly)
{
    cell::TCell c;
    lot(c, QStringLiteral("(VC>=-5*GBScale) and (VC<=5*GBScale)"));
    PageEvaluation e = LotEvaluation::PianchaPingDingExecute(c, true);
    EXPECT_FALSE(e.anyValue);
    EXPECT_EQ(e.message, QStringLiteral("这一页没有找到允许偏差评定标准,或者是还没有输入测值!"));
    EXPECT_TRUE(c.GetCellString(2, 6, 0).isEmpty()); // no verdict without values

    values(c, {QStringLiteral("1"), QStringLiteral("6"), QStringLiteral("-2")});
    e = LotEvaluation::PianchaPingDingExecute(c, true);
    EXPECT_EQ(e.message, QStringLiteral("这一页评定: 不合格")); // 2 of 3 < 0.80
    EXPECT_EQ(LotMarks::markOf(c, 4, 3, 0), 1);
    EXPECT_EQ(LotMarks::markOf(c, 3, 3, 0), 0);
    EXPECT_EQ(c.GetColor(c.GetCellTextColor(4, 3, 0)), 255);
    e = LotEvaluation::PianchaPingDingExecute(c, false); // enterprise standard: circle
    EXPECT_EQ(LotMarks::markOf(c, 4, 3, 0), 2);

    // One undo step takes back marks and verdicts together.
    c.SetCellString(4, 3, 0, QStringLiteral("5"));
    e = LotEvaluation::PianchaPingDingExecute(c, true);
    EXPECT_EQ(e.message, QStringLiteral("这一页评定: 合格"));
    EXPECT_EQ(LotMarks::markOf(c, 4, 3, 0), 0);
    c.Undo();
    EXPECT_EQ(LotMarks::markOf(c, 4, 3, 0), 2);
    EXPECT_EQ(c.GetCellString(2, 6, 0), QStringLiteral("不合格"));

    // Single value: the edited cell alone.
    c.SetCellString(5, 3, 0, QStringLiteral("7"));
    LotEvaluation::evaluateValue(c, 0, 5, 3, true);
    EXPECT_EQ(LotMarks::markOf(c, 5, 3, 0), 1);
    c.SetCellString(5, 3, 0, QStringLiteral("/"));
    LotEvaluation::evaluateValue(c, 0, 5, 3, true);
    EXPECT_EQ(LotMarks::markOf(c, 5, 3, 0), 0);
    c.SetCellString(14, 3, 0, QStringLiteral("99")); // not a measured cell
    LotEvaluation::evaluateValue(c, 0, 14, 3, true);
    EXPECT_EQ(LotMarks::markOf(c, 14, 3, 0), 0);

    c.WorkbookReadonly = true;
    e = LotEvaluation::PianchaPingDingExecute(c, true);
    EXPECT_TRUE(e.refused);
    EXPECT_EQ(e.message, QStringLiteral("不能修改只读表格!"));
}

TEST(LotEvaluation, MalformedDefinitionsNeitherCrashNorHang)
{
    const QStringList notes{
        QStringLiteral("AssesCell"),
        QStringLiteral("AssesCell\n(VC<=5*GBScale)\n0.8"),
        test::definitionNote(QStringLiteral("(VC<=5*GBScale)"), QStringLiteral("0.80"), QStringLiteral("1.50"), 3, 1, 1), // left of itself
        test::definitionNote(QStringLiteral("(VC<=5*GBScale)"), QStringLiteral("0.80"), QStringLiteral("1.50"), 999, 3, 12), // outside
        test::definitionNote(QStringLiteral("(VC<=5*GBScale) or (VC>=9*GBScale)"), QStringLiteral("0.80"), QStringLiteral("1.50"), 3, 3, 12),
        test::definitionNote(QStringLiteral("((((("), QStringLiteral("2"), QStringLiteral("nan"), 3, 3, 12),
        QStringLiteral("AssesCell") + QStringLiteral("\nZZZZ,99999999").repeated(40),
    };
    for (const QString &note : notes) {
        cell::TCell c;
        c.SetCols(16, 0);
        c.SetRows(8, 0);
        c.SetCellNote(2, 3, 0, note);
        values(c, {QStringLiteral("1"), QStringLiteral("2")});
        c.SetCellString(1, 3, 0, QStringLiteral("3"));
        const PageEvaluation e = LotEvaluation::PianchaPingDingExecute(c, true);
        for (const EvaluatedItem &i : e.items)
            if (i.uncomputable)
                EXPECT_TRUE(i.failed);
        LotEvaluation::evaluateValue(c, 0, 3, 3, true);
    }
}
