// Every installed inspection-lot form, its definitions read from the built library: each
// governing item is evaluated with values inside, at and 0.1 beyond each limit and beyond the
// largest allowed deviation, under both standards, with each alternative of a group ticked in
// turn; and a page verdict with its verdict cells.
#include "LotFixtures.h"

#include "lots/DefinitionLookup.h"
#include "lots/FillLimits.h"
#include "lots/LotCondition.h"
#include "lots/LotEvaluation.h"
#include "lots/LotMarks.h"
#include "lots/TableVariables.h"

#include "store/NodeTypes.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::lots;

namespace {

struct Item {
    int col = 0, row = 0;
    QList<QPoint> headers; // this definition's group header and the other headers of its row
    QPoint header{-1, -1};
};

// The definitions of sheet 0, with the group header above each (when any).
QList<Item> itemsOf(const cell::TCell &c)
{
    QList<Item> items;
    for (int r = 1; r < c.GetRows(0); ++r)
        for (int col = 1; col < c.GetCols(0); ++col) {
            if (!DefinitionLookup::isTopLeft(c, 0, col, r) || !AssessDefinition::isDefinitionNote(c.GetCellNote(col, r, 0)))
                continue;
            Item it{col, r};
            for (int up = r - 1; up >= 1; --up) {
                int c1 = col, r1 = up, c2 = col, r2 = up;
                c.GetMergeRange(col, up, 0, c1, r1, c2, r2);
                up = r1;
                if (DefinitionLookup::isMultigroupNote(c.GetCellNote(c1, r1, 0))) {
                    it.header = QPoint(c1, r1);
                    for (int x = 1; x < c.GetCols(0); ++x)
                        if (DefinitionLookup::isMultigroupNote(c.GetCellNote(x, r1, 0)) && DefinitionLookup::isTopLeft(c, 0, x, r1))
                            it.headers << QPoint(x, r1);
                    break;
                }
            }
            items << it;
        }
    return items;
}

void tick(cell::TCell &c, const Item &it)
{
    for (const QPoint &h : it.headers)
        c.SetCellString(h.x(), h.y(), 0, h == it.header ? QStringLiteral("√") : QString());
}

// Writes `values` into the definition's measured cells (the rest emptied) and evaluates the page.
PageEvaluation evaluateWith(cell::TCell &c, const AssessDefinition &def, const QList<double> &values, bool national)
{
    const QList<QPoint> cells = def.measuredCells();
    for (int i = 0; i < cells.size(); ++i) {
        if (i < values.size())
            c.SetCellString(cells.at(i).x(), cells.at(i).y(), 0, QString::number(values.at(i), 'f', 2));
        else
            c.SetCellString(cells.at(i).x(), cells.at(i).y(), 0, QString());
    }
    return LotEvaluation::PianchaPingDingExecute(c, national);
}

const EvaluatedItem *itemAt(const PageEvaluation &e, int col, int row)
{
    for (const EvaluatedItem &i : e.items)
        if (i.sheet == 0 && i.col == col && i.row == row)
            return &i;
    return nullptr;
}

} // namespace

TEST(LotForms, EveryItemOfEveryInstalledLotFormIsJudgedAtItsLimits)
{
    const QList<test::InstalledForm> forms = test::installedForms(31);
    ASSERT_GE(forms.size(), 15);
    int judged = 0, withMax = 0, withoutMax = 0, grouped = 0, variable = 0;
    for (const test::InstalledForm &form : forms) {
        SCOPED_TRACE(form.name.toStdString());
        cell::TCell base;
        ASSERT_TRUE(test::loadForm(form, base));
        const QList<Item> items = itemsOf(base);
        for (const Item &it : items) {
            for (const bool national : {true, false}) {
                cell::TCell c;
                ASSERT_TRUE(test::loadForm(form, c));
                tick(c, it);
                const auto def = DefinitionLookup::definitionAt(c, 0, it.col, it.row);
                ASSERT_TRUE(def);
                SCOPED_TRACE(QStringLiteral("%1 %2").arg(AssessDefinition::cellName(it.col, it.row), def->condition(national)).toStdString());
                ASSERT_TRUE(DefinitionLookup::definitionApplies(c, 0, it.col, it.row));
                if (!it.headers.isEmpty())
                    ++grouped;
                // A variable limit: the 现浇 全高 item with H = 54 000 mm (limit 21.8 mm); every
                // variable of the form takes that value.
                if (!TableVariables::missingIn(def->condition(national), TableVariables::ofSheet(c, 0)).isEmpty()) {
                    QList<TableVariable> vars = TableVariables::ofSheet(c, 0);
                    for (TableVariable &v : vars)
                        v.value = QStringLiteral("54000");
                    TableVariables::write(c, 0, vars);
                    ++variable;
                }
                LotCondition cond(c, national, false);
                const auto range = FillLimits::rangeOf(def->condition(national), [&](const QString &e) { return cond.compute(0, e); });
                ASSERT_TRUE(range);
                // Per value: inside, at each limit, 0.1 beyond it.
                const double mid = (range->lower + range->upper) / 2;
                EXPECT_EQ(cond.evaluate(0, def->condition(national), mid), LotCondition::Pass);
                if (range->hasLower) {
                    EXPECT_EQ(cond.evaluate(0, def->condition(national), range->lower), LotCondition::Pass);
                    EXPECT_EQ(cond.evaluate(0, def->condition(national), range->lower - 0.1), LotCondition::Fail);
                }
                if (range->hasUpper) {
                    EXPECT_EQ(cond.evaluate(0, def->condition(national), range->upper), LotCondition::Pass);
                    EXPECT_EQ(cond.evaluate(0, def->condition(national), range->upper + 0.1), LotCondition::Fail);
                }
                const int n = int(def->measuredCells().size());
                ASSERT_EQ(n, 10);
                const double rate = def->passRate(national);
                const int needed = int(std::ceil(rate * n - 1e-9));
                // Exactly the pass rate: the item passes; one fewer: it fails.
                // A tolerance in one direction only ("0, −6") takes its values beyond the side
                // that has one: past a zero side any value is beyond M × 0 as well.
                const bool upperSide = range->hasUpper && !(range->upper == 0 && range->hasLower && range->lower < 0);
                const double beyond = upperSide ? range->upper + 0.1 : range->lower - 0.1;
                QList<double> values;
                for (int i = 0; i < n; ++i)
                    values << (i < needed ? mid : beyond);
                PageEvaluation e = evaluateWith(c, *def, values, national);
                const EvaluatedItem *item = itemAt(e, it.col, it.row);
                ASSERT_TRUE(item);
                EXPECT_EQ(item->counted, n);
                EXPECT_EQ(item->passed, needed);
                EXPECT_FALSE(item->failed);
                EXPECT_EQ(LotMarks::markOf(c, def->measuredCells().last().x(), def->measuredCells().last().y(), 0),
                          needed < n ? (national ? 1 : 2) : 0);
                if (needed > 0) {
                    values[needed - 1] = beyond;
                    e = evaluateWith(c, *def, values, national);
                    EXPECT_TRUE(itemAt(e, it.col, it.row)->failed);
                    EXPECT_EQ(e.message, QStringLiteral("这一页评定: 不合格"));
                }
                // One value beyond M × limit among passing ones.
                const double m = def->maxFactor(national);
                const bool deviationLimit = range->lower <= 0 && range->upper >= 0;
                if (needed < n && deviationLimit && (range->hasUpper ? range->upper : -range->lower) > 0) {
                    const double limit = range->hasUpper && range->upper > 0 ? range->upper : range->lower;
                    values.fill(mid);
                    values[n - 1] = limit * std::max(m, 1.0) + (limit > 0 ? 0.1 : -0.1);
                    e = evaluateWith(c, *def, values, national);
                    const EvaluatedItem *beyondMax = itemAt(e, it.col, it.row);
                    EXPECT_EQ(beyondMax->failed, m > 1.0) << "M " << m;
                    EXPECT_EQ(beyondMax->beyondMax, m > 1.0);
                    (m > 1.0 ? withMax : withoutMax)++;
                    // At exactly M × limit the value fails the limit but not the cap.
                    if (m > 1.0) {
                        values[n - 1] = limit * m;
                        e = evaluateWith(c, *def, values, national);
                        EXPECT_FALSE(itemAt(e, it.col, it.row)->failed);
                    }
                }
                ++judged;
            }
        }
    }
    EXPECT_GT(judged, 250);
    EXPECT_GT(withMax, 50);     // GB 50203, 50209, 50210, 50207 and 保护层
    EXPECT_GT(withoutMax, 50);  // GB 50204 without a cap
    EXPECT_GT(grouped, 10);
    EXPECT_GE(variable, 2);
}

TEST(LotForms, AGroupWithoutTickIsNotEvaluatedAndEachTickSelectsItsLimit)
{
    const test::InstalledForm form = test::installedForm(QStringLiteral("砖砌体检验批质量验收记录"));
    cell::TCell c;
    ASSERT_TRUE(test::loadForm(form, c));
    QList<Item> grouped;
    for (const Item &it : itemsOf(c))
        if (!it.headers.isEmpty())
            grouped << it;
    ASSERT_GE(grouped.size(), 2);
    // No header ticked: the measured cells of the group have no governing definition.
    for (const Item &it : grouped)
        for (const QPoint &h : it.headers)
            c.SetCellString(h.x(), h.y(), 0, QString());
    const auto def = DefinitionLookup::definitionAt(c, 0, grouped.first().col, grouped.first().row);
    const QPoint m = def->firstMeasuredCell();
    int gc = 0, gr = 0;
    EXPECT_EQ(DefinitionLookup::FindDefinitionCell(c, 0, m.x(), m.y(), &gc, &gr), DefinitionLookup::Unticked);
    c.SetCellString(m.x(), m.y(), 0, QStringLiteral("7"));
    // A value without a ticked class cannot be judged: the item fails and is named.
    const PageEvaluation none = LotEvaluation::PianchaPingDingExecute(c, true);
    const EvaluatedItem *unticked = itemAt(none, grouped.first().col, grouped.first().row);
    ASSERT_NE(unticked, nullptr);
    EXPECT_TRUE(unticked->unticked);
    EXPECT_TRUE(unticked->failed);
    EXPECT_TRUE(none.message.contains(QStringLiteral(" 未选择适用类别"))) << qPrintable(none.message);
    // 清水 (≤ 5) ticked: 7 fails; 混水 (≤ 8): 7 passes.
    for (const Item &it : grouped) {
        if (it.row != grouped.first().row)
            continue;
        tick(c, it);
        const PageEvaluation e = LotEvaluation::PianchaPingDingExecute(c, true);
        const EvaluatedItem *item = itemAt(e, it.col, it.row);
        ASSERT_TRUE(item);
        const auto d = DefinitionLookup::definitionAt(c, 0, it.col, it.row);
        EXPECT_EQ(item->passed, d->condition(true).contains(QStringLiteral("VC<=8")) ? 1 : 0) << qPrintable(d->condition(true));
    }
}

TEST(LotForms, TheCastInPlaceVariableItemNeedsItsValue)
{
    const test::InstalledForm form = test::installedForm(QStringLiteral("现浇结构外观及尺寸偏差检验批质量验收记录"));
    cell::TCell c;
    ASSERT_TRUE(test::loadForm(form, c));
    Item target;
    for (const Item &it : itemsOf(c))
        if (DefinitionLookup::definitionAt(c, 0, it.col, it.row)->condition(true).contains(QStringLiteral("V1")))
            target = it;
    ASSERT_GT(target.col, 0);
    tick(c, target);
    const auto def = DefinitionLookup::definitionAt(c, 0, target.col, target.row);
    const QPoint m = def->firstMeasuredCell();
    c.SetCellString(m.x(), m.y(), 0, QStringLiteral("21"));
    // V1 empty and nobody to ask: uncomputable, the item fails and is named.
    PageEvaluation e = LotEvaluation::PianchaPingDingExecute(c, true);
    EXPECT_TRUE(itemAt(e, target.col, target.row)->uncomputable);
    EXPECT_TRUE(itemAt(e, target.col, target.row)->failed);
    EXPECT_TRUE(e.message.startsWith(QStringLiteral("这一页评定: 不合格\n无法计算的评定条件: ")));
    EXPECT_TRUE(e.message.contains(AssessDefinition::cellName(target.col, target.row) + QStringLiteral(" 变量未填写")))
        << qPrintable(e.message);
    // Asked once: the asker writes H = 54 000, the limit becomes 21.8.
    int asked = 0;
    variableAsker() = [&](cell::TCell &cell, int sheet) {
        ++asked;
        QList<TableVariable> vars = TableVariables::ofSheet(cell, sheet);
        vars[0].value = QStringLiteral("54000");
        TableVariables::write(cell, sheet, vars);
        return true;
    };
    e = LotEvaluation::PianchaPingDingExecute(c, true);
    variableAsker() = nullptr;
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(itemAt(e, target.col, target.row)->uncomputable);
    EXPECT_EQ(itemAt(e, target.col, target.row)->passed, 1);
    // The list cells show the value.
    bool printed = false;
    for (int r = 1; r < c.GetRows(0); ++r)
        for (int col = 1; col < c.GetCols(0); ++col)
            printed |= c.GetCellNote(col, r, 0).trimmed() == QStringLiteral("变量打印") && c.GetCellString(col, r, 0).contains(QStringLiteral("=54000;"));
    EXPECT_TRUE(printed);
    c.SetCellString(m.x(), m.y(), 0, QStringLiteral("21.9"));
    e = LotEvaluation::PianchaPingDingExecute(c, true);
    EXPECT_EQ(itemAt(e, target.col, target.row)->passed, 0);
}
