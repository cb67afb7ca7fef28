// The random fill: a fixed seed repeats, every value passes its condition, only the ticked
// alternative, one-sided and variable limits, decimals 0 … 9 with rounding, the current row.
#include "LotFixtures.h"

#include "lots/DefinitionLookup.h"
#include "lots/FillLimits.h"
#include "lots/LotCondition.h"
#include "lots/LotEvaluation.h"
#include "lots/LotFill.h"
#include "lots/TableVariables.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::lots;

namespace {

FillOptions seeded(quint64 seed, int decimals = 0)
{
    FillOptions o;
    o.decimals = decimals;
    o.seed = [seed] { return seed; };
    return o;
}

QStringList measuredTexts(const cell::TCell &c)
{
    QStringList out;
    for (int r = 1; r < c.GetRows(0); ++r)
        for (int col = 1; col < c.GetCols(0); ++col)
            if (const auto def = DefinitionLookup::definitionAt(c, 0, col, r))
                for (const QPoint &p : def->measuredCells())
                    out << c.GetCellString(p.x(), p.y(), 0);
    return out;
}

// Whether a definition of the sheet leaves the fill more than one value to draw.
bool anyChoice(cell::TCell &c)
{
    LotCondition cond(c, true, false);
    for (int r = 1; r < c.GetRows(0); ++r)
        for (int col = 1; col < c.GetCols(0); ++col)
            if (const auto def = DefinitionLookup::definitionAt(c, 0, col, r)) {
                const auto range = FillLimits::rangeOf(def->condition(true), [&](const QString &e) { return cond.compute(0, e); });
                if (range && range->upper > range->lower)
                    return true;
            }
    return false;
}

// A sheet of 20 columns and 10 rows with one definition a row, measured cells C … L.
void sheetWith(cell::TCell &c, const QStringList &conditions)
{
    c.ResetContent();
    c.SetCols(20, 0);
    c.SetRows(int(conditions.size()) + 3, 0);
    for (int i = 0; i < conditions.size(); ++i)
        c.SetCellNote(2, 2 + i, 0, test::definitionNote(conditions.at(i), QStringLiteral("0.80"), QStringLiteral("1.50"), 2 + i, 3, 12));
}

} // namespace

TEST(LotFill, EveryInstalledLotFormFillsToAPassingPageAndASeedRepeats)
{
    const QList<test::InstalledForm> forms = test::installedForms(31);
    ASSERT_FALSE(forms.isEmpty());
    for (const test::InstalledForm &form : forms) {
        SCOPED_TRACE(form.name.toStdString());
        cell::TCell a, b;
        ASSERT_TRUE(test::loadForm(form, a));
        ASSERT_TRUE(test::loadForm(form, b));
        // Variables get a value so that every item can be filled.
        QList<TableVariable> vars = TableVariables::ofSheet(a, 0);
        for (TableVariable &v : vars)
            v.value = QStringLiteral("54000");
        TableVariables::write(a, 0, vars);
        TableVariables::write(b, 0, vars);
        const FillResult ra = LotFill::fill(a, seeded(42, 1));
        const FillResult rb = LotFill::fill(b, seeded(42, 1));
        EXPECT_EQ(measuredTexts(a), measuredTexts(b));
        EXPECT_TRUE(ra.skipped.isEmpty()) << qPrintable(ra.status);
        EXPECT_EQ(ra.values, rb.values);
        if (ra.items == 0)
            continue; // a lot form without measured items (混凝土施工)
        const PageEvaluation e = LotEvaluation::PianchaPingDingExecute(a, true);
        EXPECT_EQ(e.failures, 0) << qPrintable(e.message);
        EXPECT_EQ(e.message, QStringLiteral("这一页评定: 合格"));
        // Undo of the fill is one step.
        a.Undo(); // the evaluation
        a.Undo(); // the fill
        cell::TCell fresh;
        ASSERT_TRUE(test::loadForm(form, fresh));
        TableVariables::write(fresh, 0, vars);
        EXPECT_EQ(measuredTexts(a), measuredTexts(fresh));
        // Another seed gives other values, where the limits leave a choice (a form whose every
        // item is a bound such as "≥ 0" or "≥ 600" fills the bound itself).
        cell::TCell d;
        ASSERT_TRUE(test::loadForm(form, d));
        TableVariables::write(d, 0, vars);
        LotFill::fill(d, seeded(43, 1));
        if (anyChoice(d))
            EXPECT_NE(measuredTexts(b), measuredTexts(d));
    }
}

TEST(LotFill, RangesOneSidedVariableAndNoPassingValue)
{
    const auto number = [](const QString &e) -> std::optional<double> {
        bool ok = false;
        const double v = e.toDouble(&ok);
        if (ok)
            return v;
        if (e == QStringLiteral("(V1/30000+20)"))
            return 54000.0 / 30000 + 20;
        return std::nullopt;
    };
    struct Case {
        const char *condition;
        bool ok;
        double lower, upper;
    } cases[] = {
        {"(VC>=-5*GBScale) and (VC<=5*GBScale)", true, -5, 5},
        {"(VC<=8*GBScale)", true, 0, 8},
        {"(VC>=-20*GBScale)", true, -20, 20},
        {"(VC>=80*GBScale)", true, 80, 96},
        {"(VC>=90*GBScale)", true, 90, 100},
        {"(VC>=0*GBScale) and (VC<=(V1/30000+20)*GBScale)", true, 0, 21.8},
        {"(VC>=0*GBScale) and (VC<=(V2/30000+20)*GBScale)", false, 0, 0},
        {"(VC>=5*GBScale) or (VC<=-5*GBScale)", false, 0, 0},
        {"(VC>=5*GBScale) and (VC<=3*GBScale)", false, 0, 0},
        {"", false, 0, 0},
        {"(VC>=0*GBScale) and (VC<=10*GBScale) and (VC<=8*GBScale)", true, 0, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition);
        const auto r = FillLimits::rangeOf(QString::fromUtf8(c.condition), number);
        ASSERT_EQ(r.has_value(), c.ok);
        if (r) {
            EXPECT_DOUBLE_EQ(r->lower, c.lower);
            EXPECT_DOUBLE_EQ(r->upper, c.upper);
        }
    }
}

TEST(LotFill, DecimalsRoundingAndNoPassingValueOnASheet)
{
    // Rounding half away from zero, negatives too.
    EXPECT_EQ(LotFill::roundHalfAway(-2.5, 0), -3.0);
    EXPECT_EQ(LotFill::roundHalfAway(2.5, 0), 3.0);
    EXPECT_EQ(LotFill::roundHalfAway(-0.05, 1), -0.1);
    EXPECT_EQ(LotFill::roundHalfAway(1.23456789, 9), 1.23456789);
    for (int d = 0; d <= 9; ++d) {
        SCOPED_TRACE(d);
        cell::TCell c;
        sheetWith(c, {QStringLiteral("(VC>=-0.5*GBScale) and (VC<=0.5*GBScale)"),
                      QStringLiteral("(VC>=5*GBScale) or (VC<=-5*GBScale)"), QStringLiteral("(VC>=-3*GBScale)")});
        // Cells of row 2 with fixed decimals 0: the draw rounds inward into -0.5 … 0.5.
        for (int col = 3; col <= 12; ++col)
            c.SetCellDigital(col, 2, 0, 0);
        const FillResult r = LotFill::fill(c, seeded(7 + d, d));
        EXPECT_EQ(r.items, 2);
        EXPECT_EQ(r.skipped, QStringList{QStringLiteral("B3")});
        EXPECT_TRUE(r.status.startsWith(QStringLiteral("完成....")));
        for (int col = 3; col <= 12; ++col) {
            const double v = c.GetCellDouble(col, 2, 0);
            EXPECT_TRUE(v == 0.0 || v == -0.0) << v; // the only whole numbers inside ±0.5
            EXPECT_TRUE(c.GetCellString(col, 3, 0).isEmpty());
            const double w = c.GetCellDouble(col, 4, 0);
            EXPECT_GE(w, -3.0);
            EXPECT_LE(w, 3.0);
            // Without fixed decimals the value keeps at most the fill's decimals.
            EXPECT_NEAR(w * std::pow(10.0, d), std::round(w * std::pow(10.0, d)), 1e-6);
        }
    }
}

TEST(LotFill, CurrentRowFillsTheRowsFirstDefinitionOnlyAndReadOnlyIsRefused)
{
    cell::TCell c;
    sheetWith(c, {QStringLiteral("(VC>=-5*GBScale) and (VC<=5*GBScale)"), QStringLiteral("(VC>=0*GBScale) and (VC<=3*GBScale)")});
    c.MoveToCell(5, 3);
    FillOptions o = seeded(1);
    o.currentRow = true;
    const FillResult r = LotFill::fill(c, o);
    EXPECT_EQ(r.items, 1);
    EXPECT_TRUE(c.GetCellString(3, 2, 0).isEmpty());
    EXPECT_FALSE(c.GetCellString(3, 3, 0).isEmpty());
    c.WorkbookReadonly = true;
    const FillResult refused = LotFill::fill(c, o);
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(refused.status, QStringLiteral("不能修改只读表格!"));
}

TEST(LotFill, CappedLimitIsReadThroughTheSheetsVariablesForFillAndVerdict)
{
    // "h/1000 且 ≤10": the limit MIN(V1/1000,10) computes with the sheet's own V1, both where
    // the fill draws and where the evaluation judges; an unset V1 leaves the item unfilled
    // instead of reading the limit as 0.
    struct Case {
        const char *height; // V1
        double limit;       // the computed cap
    } cases[] = {{"4200", 4.2}, {"10000", 10.0}, {"25000", 10.0}};
    const QString condition = QStringLiteral("(VC>=0*GBScale) and (VC<=(MIN(V1/1000,10))*GBScale)");
    for (const Case &k : cases) {
        SCOPED_TRACE(k.height);
        cell::TCell c;
        c.ResetContent();
        c.SetCols(20, 0);
        c.SetRows(6, 0);
        TableVariables::write(c, 0, {TableVariable{QStringLiteral("单节柱高h(mm)"), QString::fromUtf8(k.height)}});
        c.SetCellNote(2, 3, 0, test::definitionNote(condition, QStringLiteral("0.80"), QStringLiteral("1.20"), 3, 3, 12));
        const FillResult r = LotFill::fill(c, seeded(11, 1));
        EXPECT_EQ(r.items, 1);
        double largest = 0;
        for (int col = 3; col <= 12; ++col) {
            const double v = c.GetCellDouble(col, 3, 0);
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, k.limit + 1e-9);
            largest = std::max(largest, v);
        }
        EXPECT_GT(largest, 0.0) << "the limit was read as 0";
        EXPECT_EQ(LotEvaluation::PianchaPingDingExecute(c, true).failures, 0);

        // At the cap the item passes; beyond 1.2 × the cap it fails whatever the rate.
        auto verdictWith = [&](double last) {
            for (int col = 3; col <= 12; ++col)
                c.SetCellString(col, 3, 0, QString::number(col == 12 ? last : k.limit));
            return LotEvaluation::PianchaPingDingExecute(c, true).failures;
        };
        EXPECT_EQ(verdictWith(k.limit), 0);
        EXPECT_EQ(verdictWith(k.limit * 1.2), 0);
        EXPECT_EQ(verdictWith(k.limit * 1.2 + 0.1), 1);
    }

    // Without a value for V1 nothing is drawn.
    cell::TCell c;
    c.ResetContent();
    c.SetCols(20, 0);
    c.SetRows(6, 0);
    TableVariables::write(c, 0, {TableVariable{QStringLiteral("单节柱高h(mm)"), QString()}});
    c.SetCellNote(2, 3, 0, test::definitionNote(condition, QStringLiteral("0.80"), QStringLiteral("1.20"), 3, 3, 12));
    LotFill::fill(c, seeded(11, 1));
    for (int col = 3; col <= 12; ++col)
        EXPECT_TRUE(c.GetCellString(col, 3, 0).isEmpty());
}
