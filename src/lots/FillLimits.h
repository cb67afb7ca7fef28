#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include <optional>

namespace lumora::lots {

class LotCondition;

// The range the measured-value fill draws from for a condition. The limits are the expressions
// between a comparison of "VC" (or "CV") and the scale factor ("VC<=(V1/30000+20)*GBScale"),
// computed with the sheet's variables; of several lower (upper) limits the tightest counts.
// One-sided: "≤ t" draws in 0 … t; "≥ L" in L … −L for L < 0, in L … min(100, 1.2·L) for L > 0.
// A condition joined by "or", without a limit or with an uncomputable one has no range.
struct FillRange {
    double lower = 0, upper = 0;
    bool hasLower = false, hasUpper = false;
};

class FillLimits
{
public:
    // The limit expressions of a condition: lower and upper (empty when absent). False when the
    // condition has no comparison or joins alternatives with "or".
    static bool limitExpressions(const QString &condition, QStringList *lowers, QStringList *uppers);
    // The range of a condition, the limits computed by `compute` (nullopt: uncomputable).
    static std::optional<FillRange> rangeOf(const QString &condition,
                                            const std::function<std::optional<double>(const QString &)> &compute);
};

} // namespace lumora::lots
