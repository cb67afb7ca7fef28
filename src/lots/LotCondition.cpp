/*
 * Evaluates definition conditions with TCell's formula engine, keeping the variables of the sheet
 * last used defined in the control. prepare defines them when the sheet changes. When a condition
 * still names a variable without a value, prepare calls the variable asker at most once per object
 * and then defines the sheet again. evaluate and compute both go through prepare before
 * CalcNumFormula.
 */
#include "lots/LotCondition.h"

#include "cell/TCell.h"

#include <cmath>

namespace lumora::lots {

LotCondition::LotCondition(cell::TCell &cell, bool national, bool mayAsk)
    : mCell(cell), mNational(national), mMayAsk(mayAsk)
{
}

void LotCondition::defineSheet(int sheet)
{
    // Both scale variables start at 1. mDefinedSheet lets later calls on the same sheet skip this
    // work.
    mVariables = TableVariables::ofSheet(mCell, sheet);
    TableVariables::define(mCell, mVariables);
    mCell.DefineDoubleVar(QStringLiteral("GBScale"), 1);
    mCell.DefineDoubleVar(QStringLiteral("QBScale"), 1);
    mDefinedSheet = sheet;
}

bool LotCondition::prepare(int sheet, const QString &condition)
{
    if (mDefinedSheet != sheet)
        defineSheet(sheet);
    if (TableVariables::missingIn(condition, mVariables).isEmpty())
        return true;
    // mAsked is set before the dialog runs, so a cancelled dialog is not shown again.
    if (!mMayAsk || mAsked || !variableAsker())
        return false;
    mAsked = true;
    if (!variableAsker()(mCell, TableVariables::sourceSheet(mCell, sheet)))
        return false;
    defineSheet(sheet);
    return TableVariables::missingIn(condition, mVariables).isEmpty();
}

LotCondition::Outcome LotCondition::evaluate(int sheet, const QString &condition, double value,
                                             double scale)
{
    if (condition.isEmpty() || !prepare(sheet, condition))
        return Uncomputable;
    const QString scaleName = mNational ? QStringLiteral("GBScale") : QStringLiteral("QBScale");
    // VC and CV both hold the value. Only the chosen standard's scale is changed, and it is reset
    // to 1 afterwards, so later formulas see 1 again.
    mCell.DefineDoubleVar(scaleName, scale);
    mCell.DefineDoubleVar(QStringLiteral("VC"), value);
    mCell.DefineDoubleVar(QStringLiteral("CV"), value);
    int kind = -1;
    const double r = mCell.CalcNumFormula(condition, 1, 1, sheet, kind);
    if (scale != 1.0)
        mCell.DefineDoubleVar(scaleName, 1);
    // Only kind 0 is taken as a numeric result. Any other number than exactly 1 counts as Fail.
    if (kind != 0)
        return Uncomputable;
    return r == 1.0 ? Pass : Fail;
}

bool LotCondition::maxRuleApplies(int sheet, const AssessDefinition &def)
{
    // Tested at value 0: "(VC>=-5*GBScale) and (VC<=5*GBScale)" holds at 0, while "VC>=10" does
    // not. A factor of 1 or less skips the evaluation.
    return def.maxFactor(mNational) > 1.0 && evaluate(sheet, def.condition(mNational), 0.0) == Pass;
}

std::optional<double> LotCondition::compute(int sheet, const QString &expression)
{
    if (!prepare(sheet, expression))
        return std::nullopt;
    int kind = -1;
    const double r = mCell.CalcNumFormula(expression, 1, 1, sheet, kind);
    // A non-finite result, such as one from dividing by zero, counts as uncomputable.
    if (kind != 0 || !std::isfinite(r))
        return std::nullopt;
    return r;
}

bool LotCondition::lacksVariables(int sheet, const QString &condition)
{
    if (mDefinedSheet != sheet)
        defineSheet(sheet);
    return !TableVariables::missingIn(condition, mVariables).isEmpty();
}

} // namespace lumora::lots
