// Page and single-value evaluation on small sheets: texts that are no values, "%" and
// full-width forms, the pass-rate threshold, uncomputable and malformed definitions, marks,
// verdict cells, read-only tables and undo.
#include "LotFixtures.h"

#include "lots/DefinitionLookup.h"
#include "lots/LotCondition.h"
#include "lots/LotEvaluation.h"
#include "lots/LotMarks.h"
#include "lots/MeasuredValue.h"
#include "lots/SkippedCells.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumora;
using namespace lumora::lots;

namespace {

// ResetContent lets one table be reused across cases; the definition sits in B3 over row 3,
// columns 3 to 12, and the two notes in row 6 mark the cells that receive the construction and
// supervision verdicts.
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

// All ten measured cells are always written; QStringList::value returns an empty string past the
// end, so cells beyond the given texts are cleared.
void values(cell::TCell &c, const QStringList &texts)
{
    for (int i = 0; i < 10; ++i)
        c.SetCellString(3 + i, 3, 0, texts.value(i));
}

} // namespace

// MeasuredValue::read and MeasuredValue::number must agree: a text yields a number exactly when
// read classifies it as Number.
TEST(LotEvaluation, OneReaderDecidesWhatIsAValue)
{
    using K = MeasuredValue::Kind;
    struct Case {
        const char *text;
        K kind;
        double v;
    } cases[] = {
        // Numbers, signed, full-width, with the project's units (with or without a space).
        {"5", K::Number, 5},          {" -3 ", K::Number, -3},       {"＋4", K::Number, 4},
        {"－２．５", K::Number, -2.5}, {"３５．５", K::Number, 35.5},   {"−7", K::Number, -7},
        {"35.5MPa", K::Number, 35.5}, {"35.5 MPa", K::Number, 35.5}, {"35.5mpa", K::Number, 35.5},
        {"-3mm", K::Number, -3},      {"3 mm", K::Number, 3},        {"２ｍｍ", K::Number, 2},
        {"12cm", K::Number, 12},      {"2.8m", K::Number, 2.8},      {"30N/mm2", K::Number, 30},
        {"30 N/mm²", K::Number, 30},  {"85%", K::Number, 85},        {"８５％", K::Number, 85},
        {"3‰", K::Number, 3},         {"90度", K::Number, 90},       {"45°", K::Number, 45},
        {"7.", K::Number, 7},         {".5", K::Number, 0.5},         {"\u30003\u3000", K::Number, 3},
        // No value, silently.
        {"", K::Empty, 0},            {"  ", K::Empty, 0},           {"/", K::Empty, 0},
        {"／", K::Empty, 0},          {"—", K::Empty, 0},
        // Texts that are not values: nothing is dropped to make them one.
        {"1e5", K::Text, 0},          {"1e400", K::Text, 0},         {"10点9", K::Text, 0},
        {"合格", K::Text, 0},         {"nan", K::Text, 0},           {"inf", K::Text, 0},
        {"1,5", K::Text, 0},          {"3mmm", K::Text, 0},          {"mm3", K::Text, 0},
        {"3 kg", K::Text, 0},         {"--3", K::Text, 0},           {"+-3", K::Text, 0},
        {".", K::Text, 0},            {"3 5", K::Text, 0},           {"1234567890123", K::Text, 0},
        {"0.1234567", K::Text, 0},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const MeasuredValue v = MeasuredValue::read(text);
        EXPECT_EQ(v.kind, c.kind);
        EXPECT_EQ(MeasuredValue::number(text).has_value(), c.kind == K::Number);
        // The value is compared only for numbers; Empty and Text carry no value worth checking.
        if (v.kind == K::Number)
            EXPECT_DOUBLE_EQ(v.value, c.v);
    }
    // A long text is read no further.
    EXPECT_EQ(MeasuredValue::read(QString(5000, u'9')).kind, K::Text);
}

// Skipped cells are named up to ten; past that the message adds a total count.
TEST(LotEvaluation, SkippedCellsNameTenThenCountTheRest)
{
    SkippedCells none;
    EXPECT_TRUE(none.message().isEmpty());
    SkippedCells s;
    s.add(QStringLiteral("M16"), QStringLiteral("10点9"));
    EXPECT_EQ(s.message(), QStringLiteral("未计入的单元格: M16 '10点9'"));
    // M16 plus N1 to N11 makes twelve entries; only M16 and N1 to N9 are named, so the message
    // stops at N9 and adds the total of 12.
    for (int i = 0; i < 11; ++i)
        s.add(QStringLiteral("N%1").arg(i + 1), QStringLiteral("x"));
    EXPECT_EQ(s.count(), 12);
    EXPECT_EQ(s.named().size(), 10);
    EXPECT_TRUE(s.message().endsWith(QStringLiteral("N9 'x' 等共 12 个"))) << qPrintable(s.message());
}

// Each case runs one item through a whole-page evaluation and checks the counts, the failure flag
// and both verdict cells.
TEST(LotEvaluation, PassRateLargestDeviationAndTextsThatAreNoValues)
{
    struct Case {
        const char *name;
        const char *condition;
        const char *rate;
        const char *max;
        std::vector<const char *> raw;
        // counted is the number of cells read as numbers and passed is how many met the condition;
        // a page passes when passed divided by counted reaches the rate and no value exceeds the
        // cap.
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
    // In "6 of 8", 3, 5, 6, 2 and 4 meet ≤ 8 while 9, 11 and 9 do not, so 5 / 8 = 0.625 < 0.80
    // fails; in "percent" the two slash-like texts are empty, which leaves three counted values,
    // all ≥ 80.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        QStringList texts;
        for (const char *t : k.raw)
            texts << QString::fromUtf8(t);
        cell::TCell c;
        lot(c, QString::fromUtf8(k.condition), QString::fromUtf8(k.rate), QString::fromUtf8(k.max));
        // Widening the sheet to 30 × 30 makes column 22, row 1 exist, so the V1 case has a real
        // cell that the condition could reach but does not read.
        c.SetCols(30, 0);
        c.SetRows(30, 0);
        c.SetCellString(22, 1, 0, QStringLiteral("3")); // the cell "V1" holds a number: never read
        values(c, texts);
        // true selects the national standard (GBScale); false would judge by the enterprise one.
        const PageEvaluation e = LotEvaluation::PianchaPingDingExecute(c, true);
        ASSERT_EQ(e.items.size(), 1);
        EXPECT_EQ(e.items.first().counted, k.counted);
        EXPECT_EQ(e.items.first().passed, k.passed);
        EXPECT_EQ(e.items.first().failed, k.failed);
        EXPECT_EQ(e.failures, k.failed ? 1 : 0);
        // The pass verdict is compared through the class constant, and the supervision cell
        // follows as 同意验收 or 不同意验收.
        EXPECT_EQ(c.GetCellString(2, 6, 0), k.failed ? QStringLiteral("不合格") : LotEvaluation::kVerdictPass);
        EXPECT_EQ(c.GetCellString(5, 6, 0), k.failed ? QStringLiteral("不同意验收") : QStringLiteral("同意验收"));
        // Texts without a number are not counted and carry no mark.
        for (int i = 0; i < texts.size(); ++i)
            if (!MeasuredValue::number(texts.at(i)))
                EXPECT_EQ(LotMarks::markOf(c, 3 + i, 3, 0), 0) << i;
    }
}

TEST(LotEvaluation, MessagesMarksStandardsUndoAndReadOnly)
{
    cell::TCell c;
    lot(c, QStringLiteral("(VC>=-5*GBScale) and (VC<=5*GBScale)"));
    // With the definition present but no values, the page reports that nothing was found and
    // leaves both verdict cells empty.
    PageEvaluation e = LotEvaluation::PianchaPingDingExecute(c, true);
    EXPECT_FALSE(e.anyValue);
    EXPECT_EQ(e.message, QStringLiteral("这一页没有找到允许偏差评定标准,或者是还没有输入测值!"));
    EXPECT_TRUE(c.GetCellString(2, 6, 0).isEmpty()); // no verdict without values

    // Against ±5 the 6 fails, so 2 of 3 = 0.67 falls below 0.80; only that cell gets mark 1 and
    // its text colour reads 255.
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

    // A read-only table is refused before anything is evaluated or written.
    c.WorkbookReadonly = true;
    e = LotEvaluation::PianchaPingDingExecute(c, true);
    EXPECT_TRUE(e.refused);
    EXPECT_EQ(e.message, QStringLiteral("不能修改只读表格!"));
}

TEST(LotEvaluation, TheResultCellTakesTheVerdictAndNothingElse)
{
    struct Case {
        const char *result; // line 7 of the definition
        int col, row;       // the cell looked at
        const char *after;  // its text after the evaluation
    } cases[] = {
        {"Result=N3", 14, 3, "不合格"},  // the item's result cell
        {"result=n3", 14, 3, "不合格"},  // any case
        {"Result=C3", 3, 3, "1"},        // a measured cell keeps its value
        {"Result=B3", 2, 3, ""},         // the definition keeps its text
        {"Result=Z99", 14, 3, "x"},      // off the sheet: nothing written
        {"N3", 14, 3, "x"},              // not a result line
        {"", 14, 3, "x"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.result);
        cell::TCell c;
        lot(c, QStringLiteral("(VC<=0*GBScale)"));
        QStringList lines = c.GetCellNote(2, 3, 0).split(u'\n');
        lines[7] = QString::fromUtf8(k.result);
        c.SetCellNote(2, 3, 0, lines.join(u'\n'));
        // The "x" in N3 makes visible whether the evaluation wrote there or left the cell alone.
        c.SetCellString(14, 3, 0, QStringLiteral("x"));
        values(c, {QStringLiteral("1")});
        LotEvaluation::PianchaPingDingExecute(c, true);
        EXPECT_EQ(c.GetCellString(k.col, k.row, 0), QString::fromUtf8(k.after));
    }
}

TEST(LotEvaluation, MalformedDefinitionsNeitherCrashNorHang)
{
    // The notes cover a bare header, a truncated definition, a range at A3 to the left of the
    // definition, a row at 999 beyond the sheet, an or-combination, unbalanced brackets with rate
    // 2 and a nan cap, and forty junk lines.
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
        // A3 holds a number, so the definition that points left of itself has a value it could
        // read.
        c.SetCellString(1, 3, 0, QStringLiteral("3"));
        const PageEvaluation e = LotEvaluation::PianchaPingDingExecute(c, true);
        // Whatever the note, an item that cannot be computed must also count as failed.
        for (const EvaluatedItem &i : e.items)
            if (i.uncomputable)
                EXPECT_TRUE(i.failed);
        // The single-value path must also return on every malformed note.
        LotEvaluation::evaluateValue(c, 0, 3, 3, true);
    }
}
