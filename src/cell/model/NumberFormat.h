#pragma once

#include <QDate>
#include <QString>

namespace lumora::cell {

class CellData;
struct CellStyle;

// How a cell's value is shown, by the number kind of its style (SetCellNumType) and its
// decimals: the one place that turns values into the texts of the screen, the paper and
// GetCellString2. Kinds are numbered in FORMAT.md; kind 0 shows numbers as they always were
// (the cell's decimals, or as entered), texts as typed. The kinds that format numbers also
// format a text that reads as a number (a value typed into a form stays text until used), and
// the date kind a text that reads as a date. Unknown kinds show like kind 0.
class NumberFormat
{
public:
    enum Kind {
        General = 0,
        Fixed = 1,          // fixed decimals (2 when the cell sets none)
        Thousands = 2,      // "1,234,567.8"
        Percent = 3,        // "12.5%"
        Scientific = 4,     // "1.23E+04"
        Currency = 5,       // "¥1,234.00"
        Date = 6,           // "2024-03-05" from a day number (1 = 1899-12-31) or a typed date
        Text = 7,           // as typed: numbers as entered, no decimals, no conversion
        ChineseAmount = 8,  // "壹仟贰佰叁拾肆元伍角整"
        Time = 9,           // "08:30" (seconds when there are some) from the day's fraction
        LastKind = Time
    };

    static QString display(const CellData &cell, const CellStyle &style);
    // A number shown by a kind; `decimals` -1 means as entered (or the kind's default).
    static QString formatNumber(double value, int kind, int decimals);
    // Reads "2024-03-05", "2024/3/5", "2024.3.5" and "2024年3月5日".
    static bool parseDate(const QString &text, QDate &date);
    // The day number of a date, and back (day 0 is 1899-12-30).
    static double dateToSerial(const QDate &date);
    static QDate serialToDate(double serial);
    // The amount in Chinese capital numerals, rounded to fen; empty when beyond 10^16.
    static QString chineseAmount(double value);
};

} // namespace lumora::cell
