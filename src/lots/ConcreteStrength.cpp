/*
 * Evaluates concrete strength on one sheet. calculate scans every note cell, gathers the strength
 * values, the grade and the output cells named by note keys, and passes the values and grade to
 * assess. assess does all its arithmetic exactly in integers, with values in units of 10^-4, the
 * mean and minimum in tenths and the deviation in hundredths. It chooses the λ factors by group
 * count and strength grade, then tests two criteria. calculate then writes each output text only
 * where the cell's current text differs.
 */
#include "lots/ConcreteStrength.h"

#include "lots/DefinitionLookup.h"
#include "lots/MeasuredValue.h"
#include "lots/SkippedCells.h"

#include "cell/TCell.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace lumora::lots {

namespace {

QString fixed2(__int128 units, int scalePow)
{
    // units × 10^-scalePow to two decimals, half to even (display only).
    __int128 div = 1;
    // div is 10^(scalePow−2), so dividing by it leaves hundredths. For example, 300000 at scalePow
    // 4 gives 3000, shown as "30.00".
    for (int i = 2; i < scalePow; ++i)
        div *= 10;
    const qint64 h = scalePow >= 2 ? ConcreteStrength::divRoundEven(units, div) : qint64(units * (scalePow == 1 ? 10 : 100));
    const qint64 a = h < 0 ? -h : h;
    return QStringLiteral("%1%2.%3").arg(h < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

// floor(sqrt(x)) for x ≥ 0.
__int128 isqrt(__int128 x)
{
    if (x <= 0)
        return 0;
    // The double estimate can be off for large values, so the two loops correct it to the exact
    // floor.
    __int128 r = __int128(std::sqrt(double(x)));
    while (r > 0 && r * r > x)
        --r;
    while ((r + 1) * (r + 1) <= x)
        ++r;
    return r;
}

const QString kPrefix = QStringLiteral("混凝土强度评定");

} // namespace

qint64 ConcreteStrength::divRoundEven(__int128 x, __int128 y)
{
    const bool neg = x < 0;
    if (neg)
        x = -x;
    __int128 q = x / y, r = x % y;
    // The rounding is half to even on the magnitude, with the sign applied afterwards: 25/10 gives
    // 2, 35/10 gives 4 and −35/10 gives −4.
    if (2 * r > y || (2 * r == y && (q % 2) == 1))
        ++q;
    return qint64(neg ? -q : q);
}

std::optional<Decimal> Decimal::parse(const QString &raw)
{
    QString t;
    for (const QChar ch : raw.trimmed()) {
        const char16_t u = ch.unicode();
        // Full-width digits and the full-width point are mapped to ASCII first, so text typed with
        // a Chinese input method parses too.
        if (u >= 0xFF10 && u <= 0xFF19)
            t += QChar(u'0' + (u - 0xFF10));
        else if (u == u'．')
            t += u'.';
        else
            t += ch;
    }
    // The pattern allows at most nine integer digits and four decimals; anything else, such as an
    // exponent or a trailing unit, is rejected.
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d{1,9})(?:\\.(\\d{0,4}))?$"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    QString frac = m.captured(3);
    // The fraction is padded on the right, so "35.5" becomes 35 × 10000 plus 5000, which is 355000
    // units.
    frac = frac.leftJustified(kScale, u'0');
    Decimal d;
    d.units = m.captured(2).toLongLong() * 10000 + frac.toLongLong();
    if (m.captured(1) == QStringLiteral("-"))
        d.units = -d.units;
    return d;
}

std::optional<Decimal> ConcreteStrength::parseGrade(const QString &text)
{
    // The first C in any case is used, so "c30" is read as well.
    const qsizetype c = text.toUpper().indexOf(u'C');
    if (c < 0)
        return std::nullopt;
    // The number right after the letter ("C30", "C30P8" read as 30).
    static const QRegularExpression lead(QStringLiteral("^\\s*(\\d{1,6}(?:\\.\\d{1,4})?)"));
    const auto m = lead.match(text.mid(c + 1));
    if (!m.hasMatch())
        return std::nullopt;
    auto d = Decimal::parse(m.captured(1));
    // A grade of zero is treated the same as no grade.
    if (!d || d->units <= 0)
        return std::nullopt;
    return d;
}

ConcreteResult ConcreteStrength::assess(const QList<Decimal> &values, std::optional<Decimal> grade)
{
    ConcreteResult r;
    r.n = int(values.size());
    r.gradeReadable = grade.has_value();
    // Without values or a readable grade, only n and gradeReadable are set, and calculate then
    // writes nothing.
    if (r.n == 0 || !grade)
        return r;
    r.fcuk = grade->units;
    const int n = r.n;
    __int128 sum = 0, sumSq = 0;
    qint64 min = values.first().units;
    for (const Decimal &v : values) {
        sum += v.units;
        sumSq += __int128(v.units) * v.units;
        min = std::min(min, v.units);
    }
    // Units 10^-4: tenths are units / 1000.
    r.mean10 = divRoundEven(sum, __int128(n) * 1000);
    r.min10 = divRoundEven(min, 1000);
    const qint64 fcuk = r.fcuk;
    // λ by n (表5.1.3, 表5.2.2), in hundredths.
    int l1 = 0, l2 = 0, l3 = 0, l4 = 0;
    if (n < 10) {
        // 600000 units is 60, so grades below C60 use 1.15 and C60 and above use 1.10.
        l3 = fcuk < 600000 ? 115 : 110;
        l4 = 95;
        r.lambda[0] = r.lambda[1] = QStringLiteral("/");
        r.lambda[2] = fcuk < 600000 ? QStringLiteral("1.15") : QStringLiteral("1.1");
        r.lambda[3] = QStringLiteral("0.95");
    } else {
        // The groups are 10 to 14, 15 to 19, and 20 or more.
        if (n < 15) {
            l1 = 115;
            l2 = 90;
            r.lambda[0] = QStringLiteral("1.15");
            r.lambda[1] = QStringLiteral("0.90");
        } else if (n < 20) {
            l1 = 105;
            l2 = 85;
            r.lambda[0] = QStringLiteral("1.05");
            r.lambda[1] = QStringLiteral("0.85");
        } else {
            l1 = 95;
            l2 = 85;
            r.lambda[0] = QStringLiteral("0.95");
            r.lambda[1] = QStringLiteral("0.85");
        }
        r.lambda[2] = r.lambda[3] = QStringLiteral("/");
        // S² = (nΣv² − (Σv)²) / (n(n−1)) in 10^-8; Sfcu in hundredths = round(√(S² × 10^-4)).
        const __int128 a = __int128(n) * sumSq - sum * sum; // × 10^-8 × n... (see below)
        // S²·10^4 (hundredths squared) = a / (n(n−1)) / 10^8 × 10^4 = a / (n(n−1)·10^4).
        const __int128 b = __int128(n) * (n - 1) * 10000;
        const __int128 x = a < 0 ? 0 : a; // exact arithmetic: a is never negative
        // s = floor(√(x/b)); then round: √(x/b) ≥ s + ½ ⇔ 4x ≥ (2s+1)²·b (equality: a tie).
        __int128 s = isqrt(x / b);
        while ((s + 1) * (s + 1) * b <= x)
            ++s;
        while (s > 0 && s * s * b > x)
            --s;
        const __int128 lhs = 4 * x, rhs = (2 * s + 1) * (2 * s + 1) * b;
        if (lhs > rhs || (lhs == rhs && s % 2 == 1))
            ++s;
        r.sd100 = qint64(s);
    }
    // A mean that is zero or negative leaves crit, critText and result empty.
    if (r.mean10 <= 0)
        return r; // criteria and result stay empty
    // Compared in 10^-4: mean10 × 1000, λ(hundredths) × fcuk(10^-4) / 100.
    const __int128 mean = __int128(r.mean10) * 1000, mn = __int128(r.min10) * 1000;
    const auto text = [](bool holds, __int128 left, __int128 right100) {
        // left in 10^-4, right in 10^-6 (λ hundredths × 10^-4 units)
        return fixed2(left, 4) + (holds ? QStringLiteral("≥") : QStringLiteral("<")) + fixed2(right100, 6);
    };
    if (n < 10) {
        const __int128 right3 = __int128(l3) * fcuk, right4 = __int128(l4) * fcuk; // 10^-6
        // Both sides are in 10^-6 units. For example, C30 with a mean of 35.2 gives 35200000 ≥ 115
        // × 300000 = 34500000, shown as "35.20≥34.50".
        r.crit[0] = mean * 100 >= right3;
        r.crit[1] = mn * 100 >= right4;
        r.critText[0] = text(r.crit[0], mean, right3);
        r.critText[1] = text(r.crit[1], mn, right4);
        r.result = r.crit[0] && r.crit[1] ? QStringLiteral("合格") : QStringLiteral("不合格");
    } else {
        // A deviation below 2.50 is replaced by 2.50 in the first criterion; the displayed
        // deviation keeps its own value.
        const qint64 sUsed = std::max<qint64>(r.sd100, 250);
        // fcu,k + λ1·S: fcuk 10^-4 × 100 = 10^-6; λ1 (hundredths) × S (hundredths) = 10^-4 → × 100.
        const __int128 right1 = __int128(fcuk) * 100 + __int128(l1) * sUsed * 100;
        const __int128 right2 = __int128(l2) * fcuk;
        r.crit[2] = mean * 100 >= right1;
        r.crit[3] = mn * 100 >= right2;
        r.critText[2] = text(r.crit[2], mean, right1);
        r.critText[3] = text(r.crit[3], mn, right2);
        r.result = r.crit[2] && r.crit[3] ? QStringLiteral("合格") : QStringLiteral("不合格");
    }
    return r;
}

bool ConcreteStrength::calculate(cell::TCell &cell, int sheet, SkippedCells *skipped)
{
    QList<Decimal> values;
    std::optional<Decimal> grade;
    bool gradeCell = false;
    QHash<QString, QList<QPoint>> outputs;
    bool any = false;
    // Cells are visited row by row, so if several grade cells exist, the last one visited sets the
    // grade.
    for (int row = 0; row < cell.GetRows(sheet); ++row)
        for (int col = 0; col < cell.GetCols(sheet); ++col) {
            const QString note = cell.GetCellNote(col, row, sheet);
            if (note.isEmpty())
                continue;
            const QString key = DefinitionLookup::noteKey(note);
            const bool concrete = key.startsWith(kPrefix);
            const bool criterion = key == QStringLiteral("mfcu≥λ3fcu,k") || key == QStringLiteral("fcu,min≥λ4fcu,k")
                                   || key == QStringLiteral("mfcu≥fcu,k+λ1Sfcu") || key == QStringLiteral("fcu,min≥λ2fcu,k");
            // Only the cell that isTopLeft accepts is read, so each definition is handled once.
            if ((!concrete && !criterion) || !DefinitionLookup::isTopLeft(cell, sheet, col, row))
                continue;
            any = true;
            if (key == kPrefix + QStringLiteral("强度值")) {
                // The common reader decides what is a value ("35.5MPa" is); Decimal keeps it exact.
                const QString t = cell.GetCellString(col, row, sheet);
                const MeasuredValue m = MeasuredValue::read(t);
                // Blank strength cells are left out without being reported.
                if (m.kind == MeasuredValue::Empty)
                    continue;
                const auto v = m.kind == MeasuredValue::Number ? Decimal::parse(m.digits) : std::nullopt;
                // Non-numbers, negative values and anything beyond 100000 values are listed in
                // skipped with the sheet-qualified cell name, when skipped is given.
                if (v && v->units >= 0 && values.size() < 100000)
                    values << *v;
                else if (skipped)
                    skipped->add(AssessDefinition::sheetCellName(sheet, col, row), t);
            } else if (key == kPrefix + QStringLiteral("强度等级")) {
                gradeCell = true;
                grade = parseGrade(cell.GetCellString(col, row, sheet));
            } else {
                // Every other key is an output cell, collected so it can be written after the
                // evaluation.
                outputs[key] << QPoint(col, row);
            }
        }
    if (!any)
        return false;
    Q_UNUSED(gradeCell);
    const ConcreteResult r = assess(values, grade);
    // When nothing is written, texts stays empty and every output cell is cleared. The same
    // happens to an output key that has no entry in texts.
    const bool write = r.n > 0 && r.gradeReadable;
    const auto tenths = [](qint64 v) { return fixed2(__int128(v) * 1000, 4); };
    QHash<QString, QString> texts;
    if (write) {
        texts[kPrefix + QStringLiteral("组数")] = QString::number(r.n);
        texts[kPrefix + QStringLiteral("平均值")] = tenths(r.mean10);
        // With fewer than 10 values no deviation is computed, so "/" is shown; sd100 in hundredths
        // is scaled by 100 into 10^-4 units.
        texts[kPrefix + QStringLiteral("标准差")] = r.n >= 10 ? fixed2(__int128(r.sd100) * 100, 4) : QStringLiteral("/");
        texts[kPrefix + QStringLiteral("最小值")] = tenths(r.min10);
        for (int i = 0; i < 4; ++i)
            texts[kPrefix + QStringLiteral("λ%1").arg(i + 1)] = r.lambda[i];
        texts[QStringLiteral("mfcu≥λ3fcu,k")] = r.critText[0];
        texts[QStringLiteral("fcu,min≥λ4fcu,k")] = r.critText[1];
        texts[QStringLiteral("mfcu≥fcu,k+λ1Sfcu")] = r.critText[2];
        texts[QStringLiteral("fcu,min≥λ2fcu,k")] = r.critText[3];
        texts[kPrefix + QStringLiteral("结果")] = r.result;
    }
    for (auto it = outputs.cbegin(); it != outputs.cend(); ++it) {
        const QString text = texts.value(it.key());
        for (const QPoint &p : it.value())
            if (cell.GetCellString(p.x(), p.y(), sheet) != text)
                cell.SetCellString(p.x(), p.y(), sheet, text);
    }
    return true;
}

} // namespace lumora::lots
