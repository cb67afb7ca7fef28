#pragma once

#include "lots/AssessDefinition.h"
#include "lots/TableVariables.h"

#include <QSet>

#include <optional>

namespace lumora::cell {
class TCell;
}

namespace lumora::lots {

// Computing the conditions of definitions on one table for one command (an edit, a page
// evaluation, a fill). The control's variables are cleared and set per sheet: V1 … Vn (those with
// a value), GBScale = QBScale = 1, and VC and CV for the measured value. When a condition in play
// names a variable without a value, the variables dialog is asked for once per command; cancelled
// (or without a dialog) those conditions stay uncomputable.
class LotCondition
{
public:
    enum Outcome { Pass, Fail, Uncomputable };

    LotCondition(cell::TCell &cell, bool national, bool mayAsk = true);

    bool national() const { return mNational; }
    // Prepares the variables of `sheet` for `condition`: false when the condition names a
    // variable without a value (after asking, at most once per command).
    bool prepare(int sheet, const QString &condition);
    // The condition for value v: Pass only when it computes to the number 1. `scale` is the
    // value of the scale variable of the chosen standard (GBScale or QBScale).
    Outcome evaluate(int sheet, const QString &condition, double value, double scale = 1.0);
    // Whether the largest-deviation rule applies to a definition under the chosen standard:
    // factor above 1 and the condition holding for 0 (a deviation limit, not a range).
    bool maxRuleApplies(int sheet, const AssessDefinition &def);
    // Computes an expression (a limit) with the sheet's variables; nullopt when it does not
    // compute to a finite number.
    std::optional<double> compute(int sheet, const QString &expression);

    // Whether the condition names a variable of `sheet` that has no value (after the asking
    // `prepare` may have done): the reason an item is uncomputable.
    bool lacksVariables(int sheet, const QString &condition);

    bool asked() const { return mAsked; }

private:
    void defineSheet(int sheet);

    cell::TCell &mCell;
    bool mNational;
    bool mMayAsk;
    bool mAsked = false;
    int mDefinedSheet = -1;
    QList<TableVariable> mVariables;
};

} // namespace lumora::lots
