#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lumora::cell {
class TCell;
}

namespace lumora::lots {

class SkippedCells;

// A decimal number as an integer count of 10^-kScale (strengths have one or two decimals).
struct Decimal {
    static constexpr int kScale = 4;
    qint64 units = 0; // value × 10^4
    static std::optional<Decimal> parse(const QString &text);
    double toDouble() const { return double(units) / 10000.0; }
};

// The assessment of one concrete batch by GB/T 50107-2010: statistical method 2 (5.1.3) for
// n ≥ 10, non-statistical (5.2) for n < 10. mfcu and fcu,min are rounded to 0.1 N/mm², Sfcu to
// 0.01 (from the unrounded mean), once each, by GB/T 8170-2008 (a tie goes to the even digit),
// in exact decimal arithmetic; Sfcu below 2.5 counts as 2.5; criteria are compared exactly and
// equality holds.
struct ConcreteResult {
    int n = 0;
    bool gradeReadable = false;
    qint64 fcuk = 0;       // grade, in 10^-4 N/mm²
    qint64 mean10 = 0;     // mfcu in tenths
    qint64 min10 = 0;      // fcu,min in tenths
    qint64 sd100 = 0;      // Sfcu as computed, in hundredths (n ≥ 10)
    QString lambda[4];     // λ1 … λ4 as written
    bool crit[4] = {};     // mfcu≥λ3fcu,k, fcu,min≥λ4fcu,k, mfcu≥fcu,k+λ1Sfcu, fcu,min≥λ2fcu,k
    QString critText[4];
    QString result;        // "合格" / "不合格" / empty
};

class ConcreteStrength
{
public:
    static ConcreteResult assess(const QList<Decimal> &values, std::optional<Decimal> grade);
    // The grade of a text such as "C30": the text after the first "C" as a number.
    static std::optional<Decimal> parseGrade(const QString &text);
    // Reads the batch's cells on `sheet` and writes the outputs (emptied when n = 0 or the
    // grade is unreadable). A strength text that is not a value (MeasuredValue) is left out and
    // added to `skipped` when given. Returns false when the sheet has no concrete cells.
    static bool calculate(cell::TCell &cell, int sheet, SkippedCells *skipped = nullptr);
    // x / y rounded to an integer, a tie to the even integer (y > 0).
    static qint64 divRoundEven(__int128 x, __int128 y);
};

} // namespace lumora::lots
