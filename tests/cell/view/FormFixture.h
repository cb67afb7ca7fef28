#pragma once

#include "cell/TCell.h"

#include <QImage>
#include <QStringList>

#include <ostream>

namespace lumora::test {

// A deterministic quality record form on sheet 0 of `cell`: a merged title, a header cell with a
// diagonal, borders (thin inside, thick outline), Chinese text in several Windows font names,
// wrapped and rotated text, a superscript and a subscript, a number with decimals, background
// colours, a read-only cell, a check cell, a cell picture, a floating picture and a footer.
// Column widths and row heights are whole tenths of a millimetre; margins are 20 mm left and
// 25 mm top at scale 100 on A4 portrait.
void buildQualityForm(lumora::cell::TCell &cell);

// The Chinese texts of the form that a searchable PDF must give back.
QStringList qualityFormTexts();

// A small picture drawn in code (a red ring on a pale square), PNG bytes.
QByteArray ringPicture(int side);

// Column and row of the form's empty "备注" column, used to find lines in a rendering.
constexpr int kRemarkCol = 6;
constexpr int kFirstEmptyRow = 3;
constexpr int kLastFormRow = 8;

} // namespace lumora::test

namespace lumora::cell {
// Ranges in test messages as "(col1,row1)-(col2,row2)".
inline void PrintTo(const CellRange &r, std::ostream *os)
{
    *os << '(' << r.col1 << ',' << r.row1 << ")-(" << r.col2 << ',' << r.row2 << ')';
}
} // namespace lumora::cell
