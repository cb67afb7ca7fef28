// The random fill: a fixed seed repeats, every value passes its condition, only the ticked
// alternative, one-sided and variable limits, decimals 0 … 9 with rounding, the current row.
#include "LotFixtures.h"

#include "lots/DefinitionLookup.h"
#include "lots/FillLimits.h"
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
        // Another seed gives other values.
        cell::TCell d;
        ASSERT_TRUE(test::loadForm(form, d));
        TableVariables::write(d, 0, vars);
        LotFill::fill(d, seeded(43, 1));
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
