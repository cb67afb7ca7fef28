/*
 * Derives the range a fill draws from for a condition. limitExpressions pulls the limit expression
 * out of each "VC op limit * scale" comparison. rangeOf computes those limits with the caller's
 * function, keeps the tightest of each side and fills in a missing side.
 */
#include "lots/FillLimits.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace lumora::lots {

bool FillLimits::limitExpressions(const QString &condition, QStringList *lowers, QStringList *uppers)
{
    // Matched as a whole word, so a name merely containing "or" does not count. Alternatives
    // joined by "or" do not bound one interval.
    static const QRegularExpression orWord(QStringLiteral("\\bor\\b"), QRegularExpression::CaseInsensitiveOption);
    if (condition.contains(orWord))
        return false;
    // VC, an operator, the limit, "*" and the scale variable.
    static const QRegularExpression cmp(QStringLiteral("\\b(?:VC|CV)\\s*(>=|<=|>|<|=)\\s*(.+?)\\s*\\*\\s*(?:GBScale|QBScale)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    bool any = false;
    for (auto it = cmp.globalMatch(condition); it.hasNext();) {
        const auto m = it.next();
        const QString op = m.captured(1), expr = m.captured(2).trimmed();
        // A comparison with an empty limit makes the whole condition rangeless.
        if (expr.isEmpty())
            return false;
        any = true;
        // "=" counts as both a lower and an upper limit with the same expression.
        if (op.startsWith(u'>'))
            *lowers << expr;
        else if (op.startsWith(u'<'))
            *uppers << expr;
        else {
            *lowers << expr;
            *uppers << expr;
        }
    }
    return any;
}

std::optional<FillRange> FillLimits::rangeOf(const QString &condition,
                                             const std::function<std::optional<double>(const QString &)> &compute)
{
    QStringList lowers, uppers;
    if (!limitExpressions(condition, &lowers, &uppers))
        return std::nullopt;
    FillRange r;
    for (const QString &e : lowers) {
        const auto v = compute(e);
        if (!v)
            return std::nullopt;
        // The largest lower and the smallest upper limit win: lowers 2 and 5 give 5.
        r.lower = r.hasLower ? std::max(r.lower, *v) : *v;
        r.hasLower = true;
    }
    for (const QString &e : uppers) {
        const auto v = compute(e);
        if (!v)
            return std::nullopt;
        r.upper = r.hasUpper ? std::min(r.upper, *v) : *v;
        r.hasUpper = true;
    }
    // Only an upper limit gives lower 0. Only a lower limit L gives these upper limits: L = −5
    // gives 5; L = 50 gives 60; L = 90 gives 100; L = 120 gives 120; L = 0 gives 0.
    if (!r.hasLower) {
        r.lower = 0;
    } else if (!r.hasUpper) {
        r.upper = r.lower < 0 ? -r.lower : (r.lower > 0 ? std::min(100.0, 1.2 * r.lower) : 0);
        if (r.upper < r.lower) // a lower limit above 100: only the limit itself
            r.upper = r.lower;
    }
    // Contradictory limits give no range: "≥5" and "≤3", or an upper limit of −3 with the lower
    // defaulted to 0.
    if (r.upper < r.lower)
        return std::nullopt;
    return r;
}

} // namespace lumora::lots
