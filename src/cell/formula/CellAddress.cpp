/*
 * Converts between A1-style text and column/row numbers. parse accepts an optional "$", one to
 * four letters read in bijective base 26, an optional "$", then one to eight digits and nothing
 * after. columnName inverts the base-26 mapping.
 */
#include "cell/formula/CellAddress.h"

#include "cell/model/Limits.h"

namespace lumora::cell {

bool CellAddress::parse(QStringView text, int &col, int &row)
{
    bool absCol = false, absRow = false;
    return parse(text, col, row, absCol, absRow);
}

bool CellAddress::parse(QStringView text, int &col, int &row, bool &absCol, bool &absRow)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    absCol = i < n && text[i] == u'$';
    if (absCol)
        ++i;
    qint64 c = 0;
    const qsizetype letters = i;
    // Letter case is ignored, so "ab" and "AB" both give 1·26 + 2 = 28. The four-letter cap keeps
    // c small before the kMaxCols check.
    while (i < n && i - letters < 4) {
        const char16_t ch = text[i].unicode();
        if (ch >= u'a' && ch <= u'z')
            c = c * 26 + (ch - u'a' + 1);
        else if (ch >= u'A' && ch <= u'Z')
            c = c * 26 + (ch - u'A' + 1);
        else
            break;
        ++i;
    }
    if (i == letters)
        return false;
    absRow = i < n && text[i] == u'$';
    if (absRow)
        ++i;
    const qsizetype digits = i;
    qint64 r = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9' && i - digits < 8) {
        r = r * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    // Rejects a missing row, trailing text (a fifth letter or a ninth digit ends up here), row 0,
    // and values outside the sheet limits.
    if (i == digits || i != n || r < 1 || c < 1 || c >= limits::kMaxCols || r >= limits::kMaxRows)
        return false;
    col = int(c);
    row = int(r);
    return true;
}

QString CellAddress::columnName(int col)
{
    QString name;
    while (col > 0) {
        // For 28, rem is 1 ("B") and col becomes 1; then rem 0 gives "A", so the result is "AB".
        const int rem = (col - 1) % 26;
        name.prepend(QChar(u'A' + rem));
        col = (col - 1) / 26;
    }
    return name;
}

QString CellAddress::format(int col, int row)
{
    return columnName(col) + QString::number(row);
}

QString CellAddress::format(int col, int row, bool absCol, bool absRow)
{
    QString out;
    if (absCol)
        out += u'$';
    out += columnName(col);
    if (absRow)
        out += u'$';
    return out + QString::number(row);
}

} // namespace lumora::cell
