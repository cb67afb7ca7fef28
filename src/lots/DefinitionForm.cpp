/*
 * Converts between a definition note and the fields of the deviation dialog. load has
 * AssessDefinition parse the note, splits each standard's condition at its first " and " or " or "
 * into two operator and limit halves, lets the separately stored limits (note entries 11 to 14,
 * zero-based) override those, reads the rate and largest deviation as percentages, and collects up
 * to ten measured cell names from entry 21 on. apply does the reverse: it rebuilds each condition
 * with its scale variable, writes the rates as two-decimal fractions, the limits, "10" at entry 20
 * and the measured lines from entry 21.
 */
#include "lots/DefinitionForm.h"

#include "lots/AssessDefinition.h"

#include <cmath>

namespace lumora::lots {

namespace {

// Reads a fraction such as "0.29" as a rounded percentage (29); lround keeps 0.29 * 100 = 28.999…
// from becoming 28. Empty, non-numeric, infinite or NaN text gives `fallback`.
int percent(const QString &text, int fallback)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? int(std::lround(v * 100)) : fallback;
}

// The operator and the number after it in one half of a condition.
void readHalf(const QString &half, QString *op, QString *limit)
{
    // Two-character operators are tried before the one-character ones they begin with, so ">=" is
    // not read as ">". When no operator occurs, `op` and `limit` keep their values.
    for (const QString &candidate : {QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>"), QStringLiteral(">"),
                                     QStringLiteral("<"), QStringLiteral("=")}) {
        const qsizetype at = half.indexOf(candidate);
        if (at < 0)
            continue;
        *op = candidate;
        // The limit is the text after the operator up to "*": "(VC>=-5*GBScale)" gives "-5".
        // Without a "*" the whole rest is kept, including any closing parenthesis.
        QString rest = half.mid(at + candidate.size()).trimmed();
        const qsizetype star = rest.indexOf(u'*');
        *limit = (star >= 0 ? rest.left(star) : rest).trimmed();
        return;
    }
}

void loadStandard(DefinitionFields::Standard *s, const QString &condition, const QString &rate, const QString &max,
                  const QString &limit1, const QString &limit2, int rateDefault, int maxDefault)
{
    const QString lower = condition.toLower();
    // Searched in a lowercase copy so "AND" and "Or" count too. The keyword that comes first
    // decides: "a and b or c" splits at " and ".
    const qsizetype andAt = lower.indexOf(QStringLiteral(" and ")), orAt = lower.indexOf(QStringLiteral(" or "));
    if (andAt >= 0 || orAt >= 0) {
        const bool isAnd = andAt >= 0 && (orAt < 0 || andAt < orAt);
        s->combine = isAnd ? QStringLiteral("and") : QStringLiteral("or");
        const qsizetype at = isAnd ? andAt : orAt;
        readHalf(condition.left(at), &s->op1, &s->limit1);
        // The second half starts after the keyword and its spaces, 5 characters for " and ", 4 for
        // " or ".
        readHalf(condition.mid(at + (isAnd ? 5 : 4)), &s->op2, &s->limit2);
    } else {
        readHalf(condition, &s->op1, &s->limit1);
    }
    // The limits as typed take precedence over those read back from the condition.
    if (!limit1.isEmpty())
        s->limit1 = limit1;
    if (!limit2.isEmpty())
        s->limit2 = limit2;
    // A missing or unreadable rate or largest deviation falls back to the default passed in (80
    // and 150 from load).
    s->rate = percent(rate, rateDefault);
    s->maxDeviation = percent(max, maxDefault);
}

} // namespace

const QStringList &DefinitionFields::operators()
{
    static const QStringList ops{QStringLiteral("<>"), QStringLiteral(">="), QStringLiteral("<="), QStringLiteral(">"),
                                 QStringLiteral("<"), QStringLiteral("=")};
    return ops;
}

// A note that is no definition yields the default fields. Both standards load with 150 as the
// fallback for the largest deviation, the enterprise one included, whose initializer has 0.
DefinitionFields DefinitionFields::load(const QString &note)
{
    DefinitionFields f;
    const auto def = AssessDefinition::parse(note);
    if (!def)
        return f;
    loadStandard(&f.national, def->line(1), def->line(2), def->line(3), def->line(11), def->line(12), 80, 150);
    loadStandard(&f.enterprise, def->line(4), def->line(5), def->line(6), def->line(13), def->line(14), 80, 150);
    // Measured lines start at entry 21. Lines parseMeasuredLine rejects are skipped, and reading
    // stops after ten names.
    for (qsizetype k = 21; k < def->lines().size() && f.cells.size() < 10; ++k) {
        int col = 0, row = 0;
        if (AssessDefinition::parseMeasuredLine(def->lines().at(k), &col, &row))
            f.cells << AssessDefinition::cellName(col, row);
    }
    return f;
}

QString DefinitionFields::condition(const Standard &s, const QString &scale)
{
    // For example, op1 ">=", limit1 "-5" and scale "GBScale" give "(VC>=-5*GBScale)". With combine
    // "and", op2 "<=" and limit2 "5" the result continues " and (VC<=5*GBScale)".
    const QString first = QStringLiteral("(VC%1%2*%3)").arg(s.op1, s.limit1.trimmed(), scale);
    if (s.combine.isEmpty())
        return first;
    return first + u' ' + s.combine + QStringLiteral(" (VC%1%2*%3)").arg(s.op2, s.limit2.trimmed(), scale);
}

bool DefinitionFields::apply(const QString &oldNote, QString *note, QString *error, bool *enterpriseMissing) const
{
    // `enterpriseMissing` is set true when the national limit is present, so only the enterprise
    // box is empty. It is false when the national limit is the empty one.
    if (national.limit1.trimmed().isEmpty() || enterprise.limit1.trimmed().isEmpty()) {
        if (enterpriseMissing)
            *enterpriseMissing = !national.limit1.trimmed().isEmpty();
        *error = QStringLiteral("没有国标偏差值.");
        return false;
    }
    QStringList lines = oldNote.split(u'\n');
    // A note shorter than 31 lines is padded to 33 lines, so entries 0 to 20 can be assigned. A
    // note of 31 or 32 lines is left as it is.
    if (lines.size() < 31)
        while (lines.size() < 33)
            lines << QString();
    lines[0] = QStringLiteral("AssesCell");
    lines[1] = condition(national, QStringLiteral("GBScale"));
    // A rate of 80 is written as "0.80", a largest deviation of 150 as "1.50".
    lines[2] = QString::asprintf("%.2f", national.rate / 100.0);
    lines[3] = QString::asprintf("%.2f", national.maxDeviation / 100.0);
    lines[4] = condition(enterprise, QStringLiteral("QBScale"));
    lines[5] = QString::asprintf("%.2f", enterprise.rate / 100.0);
    lines[6] = QString::asprintf("%.2f", enterprise.maxDeviation / 100.0);
    lines[11] = national.limit1.trimmed();
    lines[12] = national.limit2.trimmed();
    lines[13] = enterprise.limit1.trimmed();
    lines[14] = enterprise.limit2.trimmed();
    lines[20] = QStringLiteral("10");
    // Every old measured line is cleared, so a cell removed in the dialog does not survive in the
    // note. The lines themselves remain as empty lines.
    for (qsizetype k = 21; k < lines.size(); ++k)
        lines[k].clear();
    // At most ten cells are written. A name that parseMeasuredLine rejects leaves its entry empty,
    // and the list grows when a later entry is needed.
    for (int k = 0; k < cells.size() && k < 10; ++k) {
        int col = 0, row = 0;
        if (!AssessDefinition::parseMeasuredLine(cells.at(k), &col, &row))
            continue;
        while (lines.size() <= 21 + k)
            lines << QString();
        lines[21 + k] = AssessDefinition::measuredLine(col, row);
    }
    *note = lines.join(u'\n');
    return true;
}

} // namespace lumora::lots
