#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lumora::lots {

// The one reader of measured values, shared by the deviation evaluation, the concrete-strength
// assessment and the room dimensions.
//
// A value is a number, optionally signed, optionally followed by a unit the project knows (mm,
// cm, m, MPa, N/mm2, %, ‰, 度, °, with or without a space between). Full-width digits, signs,
// point, letters and the ideographic space read as their ASCII forms. The unit is accepted, not
// converted: the number is taken as written. Anything else — exponents ("1e5"), words between
// digits ("10点9"), a comma for the point — is not a value, so no letter is silently dropped.
// A blank cell, "/" and "—" mean "no value" and are not reported; every other text that is not a
// value is counted as skipped, so the clerk can be told which cells were left out.
class MeasuredValue
{
public:
    enum Kind { Empty, Number, Text };

    Kind kind = Empty;
    // The number in plain ASCII ("-3", "35.5"), without sign "+" and unit; empty unless Number.
    QString digits;
    double value = 0;

    static constexpr int kMaxIntegerDigits = 12;
    static constexpr int kMaxFractionDigits = 6;

    static MeasuredValue read(const QString &text);
    // The number of a text, nullopt for anything that is not a value.
    static std::optional<double> number(const QString &text);
};

} // namespace lumora::lots
