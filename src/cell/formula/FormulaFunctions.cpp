/*
 * Implements the built-in functions for Call nodes. call first checks the upper-case name against
 * kNames, then handles groups by argument shape. Aggregates use collectNumbers; COUNTA uses
 * forEachValue; IF and IFERROR evaluate only the branch they choose. The remaining functions of
 * one or two numbers share one argument check and conversion. Results that overflow or are NaN
 * become Num errors through finite.
 */
#include "cell/formula/FormulaFunctions.h"

#include "cell/formula/FormulaEvaluator.h"

#include <QLatin1StringView>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumora::cell {

namespace {

using V = FormulaValue;

V err(FormulaError e) { return V::fromError(e); }

V finite(double v) { return std::isfinite(v) ? V::fromNumber(v) : err(FormulaError::Num); }

bool argCount(const FormulaNode &n, size_t min, size_t max)
{
    return n.args.size() >= min && n.args.size() <= max;
}

// The number of argument i (default when absent).
V number(const FormulaEvaluator &ev, const FormulaNode &n, size_t i, double fallback = 0.0)
{
    if (i >= n.args.size())
        return V::fromNumber(fallback);
    return FormulaEvaluator::toNumber(ev.evaluate(*n.args[i]));
}

double scaleFor(int digits)
{
    // Clamping to ±300 keeps the scale finite and non-zero.
    return std::pow(10.0, std::clamp(digits, -300, 300));
}

// Works on the magnitude and restores the sign, so rounding up moves away from zero and rounding
// down toward zero. The snap matters here: 0.29·100 is 28.999999999999996, which would floor to
// 28, but it snaps to 29, so ROUNDDOWN(0.29, 2) stays 0.29.
double roundToward(double x, int digits, bool up)
{
    const double p = scaleFor(digits);
    const double s = std::fabs(x) * p;
    // Snap values that are integral within the representation before rounding away or down.
    const double nearest = std::round(s);
    const double base = std::fabs(s - nearest) < 1e-9 * std::max(1.0, s) ? nearest
                                                                         : (up ? std::ceil(s) : std::floor(s));
    return std::copysign(base / p, x);
}

// isKnown accepts exactly these names, and only these reach the branches in call.
const char *const kNames[] = {"SUM", "AVERAGE", "MAX", "MIN", "COUNT", "COUNTA", "PRODUCT",
                              "MEDIAN", "STDEV", "ROUND", "ROUNDUP", "ROUNDDOWN", "TRUNC", "INT",
                              "ABS", "SQRT", "MOD", "POWER", "SIGN", "EXP", "LN", "LOG",
                              "LOG10", "PI", "CEILING", "FLOOR", "IF", "IFERROR", "AND", "OR",
                              "NOT", "LEN"};

} // namespace

bool FormulaFunctions::isKnown(const QString &upperName)
{
    for (const char *n : kNames)
        if (upperName == QLatin1StringView(n))
            return true;
    return false;
}

double FormulaFunctions::roundHalfAway(double x, int digits)
{
    const double p = scaleFor(digits);
    const double s = std::fabs(x) * p;
    double f = std::floor(s);
    // The half-way test has a tolerance. For 2.675 at 2 digits, s is 267.49999999999997, so the
    // fraction passes and the result is 2.68. Negative values use the magnitude, so -2.5 at 0
    // digits gives -3.
    if (s - f >= 0.5 - 1e-9 * std::max(1.0, s))
        f += 1.0;
    return std::copysign(f / p, x);
}

FormulaValue FormulaFunctions::call(const FormulaEvaluator &ev, const FormulaNode &n)
{
    const QString &f = n.text;
    auto is = [&f](const char *name) { return f == QLatin1StringView(name); };

    // Unknown names fail before any argument is evaluated.
    if (!isKnown(f))
        return err(FormulaError::Name);

    // Aggregates over any number of arguments and ranges.
    if (is("SUM") || is("AVERAGE") || is("MAX") || is("MIN") || is("COUNT") || is("PRODUCT")
        || is("MEDIAN") || is("STDEV")) {
        if (n.args.empty())
            return err(FormulaError::Syntax);
        QList<double> xs;
        const V r = ev.collectNumbers(n, xs);
        if (r.isError())
            return r;
        // COUNT includes numeric texts found in ranges, since collectNumbers converts them.
        if (is("COUNT"))
            return V::fromNumber(double(xs.size()));
        if (is("SUM")) {
            double s = 0;
            for (double x : xs)
                s += x;
            return finite(s);
        }
        if (is("PRODUCT")) {
            double s = 1;
            for (double x : xs)
                s *= x;
            return finite(s);
        }
        if (is("MAX") || is("MIN")) {
            // MAX and MIN of no numbers, such as a range holding only text, give 0.
            if (xs.isEmpty())
                return V::fromNumber(0);
            return V::fromNumber(is("MAX") ? *std::max_element(xs.begin(), xs.end())
                                           : *std::min_element(xs.begin(), xs.end()));
        }
        // AVERAGE, MEDIAN and STDEV with no numbers give DivZero.
        if (xs.isEmpty())
            return err(FormulaError::DivZero);
        double mean = 0;
        for (double x : xs)
            mean += x;
        mean /= double(xs.size());
        if (is("AVERAGE"))
            return finite(mean);
        if (is("MEDIAN")) {
            std::sort(xs.begin(), xs.end());
            const qsizetype m = xs.size() / 2;
            // {3,1,2,4} sorts to 1,2,3,4, and m = 2 gives (2 + 3) / 2 = 2.5.
            return finite(xs.size() % 2 ? xs.at(m) : (xs.at(m - 1) + xs.at(m)) / 2.0);
        }
        // This is the sample deviation (divisor n − 1), so one value gives DivZero. {2,4} has mean
        // 3 and squares summing to 2, giving √2.
        if (xs.size() < 2)
            return err(FormulaError::DivZero);
        double sq = 0;
        for (double x : xs)
            sq += (x - mean) * (x - mean);
        return finite(std::sqrt(sq / double(xs.size() - 1)));
    }
    if (is("COUNTA")) {
        // Counts every non-empty value, text included. The first error from any argument stops the
        // count.
        double count = 0;
        for (const auto &arg : n.args) {
            const V r = ev.forEachValue(*arg, [&](const V &v) {
                count += v.type != V::Empty ? 1 : 0;
            });
            if (r.isError())
                return r;
        }
        return V::fromNumber(count);
    }
    if (is("AND") || is("OR")) {
        if (n.args.empty())
            return err(FormulaError::Syntax);
        QList<double> xs;
        const V r = ev.collectNumbers(n, xs);
        if (r.isError())
            return r;
        // Numbers come from collectNumbers, so range texts are ignored and a non-numeric scalar
        // text is a Value error. With no numbers, AND gives true and OR gives false.
        bool result = is("AND");
        for (double x : xs)
            result = is("AND") ? (result && x != 0.0) : (result || x != 0.0);
        return V::fromBool(result);
    }
    if (is("IF")) {
        if (!argCount(n, 2, 3))
            return err(FormulaError::Syntax);
        const V c = number(ev, n, 0);
        if (c.isError())
            return c;
        // Only the chosen branch is evaluated, so an error in the other branch has no effect. A
        // false condition with no third argument gives false.
        if (c.number != 0.0)
            return ev.evaluate(*n.args[1]);
        return n.args.size() > 2 ? ev.evaluate(*n.args[2]) : V::fromBool(false);
    }
    if (is("IFERROR")) {
        if (!argCount(n, 2, 2))
            return err(FormulaError::Syntax);
        const V v = ev.evaluate(*n.args[0]);
        // The fallback is evaluated only when the first argument is an error.
        return v.isError() ? ev.evaluate(*n.args[1]) : v;
    }
    if (is("LEN")) {
        if (!argCount(n, 1, 1))
            return err(FormulaError::Syntax);
        const V v = ev.evaluate(*n.args[0]);
        if (v.isError())
            return v;
        if (v.type == V::Number)
            return V::fromNumber(double(QString::number(v.number, 'g', 15).size()));
        return V::fromNumber(double(v.text.size()));
    }
    if (is("PI")) {
        if (!n.args.empty())
            return err(FormulaError::Syntax);
        return V::fromNumber(std::numbers::pi);
    }

    // Functions of one or two numbers.
    const bool twoArgs = is("MOD") || is("POWER");
    const bool optionalSecond = is("ROUND") || is("ROUNDUP") || is("ROUNDDOWN") || is("TRUNC")
        || is("LOG") || is("CEILING") || is("FLOOR");
    // MOD and POWER need exactly two arguments, and so do ROUND, ROUNDUP and ROUNDDOWN. TRUNC,
    // LOG, CEILING and FLOOR take one or two; every other function takes exactly one.
    if (!argCount(n, 1, (twoArgs || optionalSecond) ? 2 : 1) || (twoArgs && n.args.size() != 2)
        || ((is("ROUND") || is("ROUNDUP") || is("ROUNDDOWN")) && n.args.size() != 2))
        return err(FormulaError::Syntax);
    const V a = number(ev, n, 0);
    if (a.isError())
        return a;
    const double x = a.number;
    // Defaults for a missing second argument: LOG uses base 10, CEILING and FLOOR use a step of 1,
    // and TRUNC uses 0 digits.
    const double fallback = is("LOG") ? 10.0 : (is("CEILING") || is("FLOOR") ? 1.0 : 0.0);
    const V b = number(ev, n, 1, fallback);
    if (b.isError())
        return b;
    const double y = b.number;
    // The digit count is truncated toward zero and clamped, so 1.9 digits means 1.
    const int digits = int(std::clamp(std::trunc(y), -300.0, 300.0));

    if (is("ROUND"))
        return finite(roundHalfAway(x, digits));
    if (is("ROUNDUP"))
        return finite(roundToward(x, digits, true));
    if (is("ROUNDDOWN") || is("TRUNC"))
        return finite(roundToward(x, digits, false));
    if (is("INT"))
        return finite(std::floor(x));
    if (is("ABS"))
        return V::fromNumber(std::fabs(x));
    if (is("SIGN"))
        return V::fromNumber(x > 0 ? 1 : (x < 0 ? -1 : 0));
    if (is("SQRT"))
        return x < 0 ? err(FormulaError::Num) : finite(std::sqrt(x));
    if (is("EXP"))
        return finite(std::exp(x));
    if (is("LN") || is("LOG10") || is("LOG")) {
        // The LOG base must be positive and not 1, since log 1 = 0 would be the divisor.
        if (x <= 0 || (is("LOG") && (y <= 0 || y == 1)))
            return err(FormulaError::Num);
        if (is("LN"))
            return finite(std::log(x));
        return finite(is("LOG10") ? std::log10(x) : std::log(x) / std::log(y));
    }
    if (is("MOD")) {
        if (y == 0)
            return err(FormulaError::DivZero);
        // The result takes the divisor's sign: MOD(-7, 3) = -7 − 3·floor(-2.33…) = 2, and MOD(7,
        // -3) = -2.
        return finite(x - y * std::floor(x / y));
    }
    if (is("POWER")) {
        if (x == 0 && y < 0)
            return err(FormulaError::DivZero);
        return finite(std::pow(x, y));
    }
    if (is("CEILING") || is("FLOOR")) {
        if (y == 0)
            return V::fromNumber(0);
        // The step is a multiple of y, and a quotient within 1e-9 of an integer is kept as that
        // integer. CEILING(4.2, 2) gives q = 2.1, which rounds up to 3, so the result is 6.
        const double q = x / y;
        const double snapped = std::fabs(q - std::round(q)) < 1e-9 ? std::round(q)
                                                                   : (is("CEILING") ? std::ceil(q) : std::floor(q));
        return finite(snapped * y);
    }
    return err(FormulaError::Name);
}

} // namespace lumora::cell
