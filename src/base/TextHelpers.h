#pragma once

#include <QString>

// Small text and cell-address helpers used all over the program (note parsing, numbering,
// measured-value fill, find and replace).
namespace lumora {

// Reads a cell address such as "AB12": the leading letters (any case) give the zero-based
// column (A = 0, AB = 27), the rest read as a number minus one gives the row (11 for "12"), or
// -1 when it is not a number. Without letters, with a row below 0 or with a column too large to
// be real, `col` is left as it was.
void CellAddressToColRow(const QString &text, int &col, int &row);

// Zero-based column to letters: 0 → "A", 25 → "Z", 26 → "AA", 701 → "ZZ", 702 → "AAA".
// Negative columns give an empty text.
QString ColumnLetters(int col);

// Zero-based column and row to an address: (27, 11) → "AB12".
QString ColRowToCellAddress(int col, int row);

// Replaces every occurrence of `find` by `with`, case-sensitive, left to right. An empty
// `find` changes nothing.
QString ReplaceAll(const QString &text, const QString &find, const QString &with);

// A message for the user: the sentence in the system's words, then the technical detail (a
// database's or a reader's own words) on a line of its own. Without a detail, the sentence.
QString withDetail(const QString &message, const QString &detail);

// Removes every carriage return, line feed and blank.
QString StripLineBreaksAndBlanks(const QString &text);

// Keeps only the characters that are not letters.
QString NonLetterChars(const QString &text);

// 1-based position of `sub` in `text` at or after `start` (0 counts as 1); 0 when absent or
// when either text is empty.
int PosFrom(const QString &text, const QString &sub, int start);

// The limit token of one side of a deviation condition: skips the leading letters, brackets
// and "<", "=", ">", then returns the following run of letters, digits, "+", "-" and ".".
// "(VC>=-5*GBScale)" gives "-5".
QString ExtractBound(const QString &text);

// Splits a condition at its first "and" (else its first "or", both case-sensitive) and takes
// the limit token of each side. Without either word both sides are empty.
void ExtractBounds(const QString &condition, QString &lower, QString &upper);

// Rounds `x` to `digits` decimals, halves away from zero: RoundTo(1, -1.26) = -1.3,
// RoundTo(0, 2.5) = 3, RoundTo(0, -2.5) = -3.
double RoundTo(int digits, double x);

// Processes pending window events for `ms` milliseconds, keeping the window painted during
// long jobs.
void WaitPumping(int ms);

// Merged-range helpers over anything that offers the spreadsheet's GetMergeRange(col, row,
// &startCol, &startRow, &endCol, &endRow) returning 1 for a merged cell.
template <typename Sheet>
int MergedWidth(Sheet &cell, int col, int row)
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    return cell.GetMergeRange(col, row, c1, r1, c2, r2) == 1 ? c2 - c1 + 1 : 1;
}

template <typename Sheet>
int MergedHeight(Sheet &cell, int col, int row)
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    return cell.GetMergeRange(col, row, c1, r1, c2, r2) == 1 ? r2 - r1 + 1 : 1;
}

template <typename Sheet>
int MergedFirstCol(Sheet &cell, int col, int row)
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    return cell.GetMergeRange(col, row, c1, r1, c2, r2) == 1 ? c1 : col;
}

template <typename Sheet>
int MergedLastCol(Sheet &cell, int col, int row)
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    return cell.GetMergeRange(col, row, c1, r1, c2, r2) == 1 ? c2 : col;
}

template <typename Sheet>
int MergedFirstRow(Sheet &cell, int col, int row)
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    return cell.GetMergeRange(col, row, c1, r1, c2, r2) == 1 ? r1 : row;
}

} // namespace lumora
