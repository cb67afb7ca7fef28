#pragma once

#include <QString>

#include <array>

namespace lumora::cell {

// Sides of the page for margins, in the control's numbering.
enum class MarginSide { Left = 0, Top = 1, Right = 2, Bottom = 3 };

// Page set-up of one sheet. Lengths are tenths of a millimetre.
struct PrintSetup
{
    int paper = 9;                 // paper kind; 9 is A4
    int paperWidth = 2100;         // portrait width
    int paperHeight = 2970;        // portrait height
    int orientation = 0;           // 0 portrait, 1 landscape
    std::array<int, 4> margins{200, 250, 200, 250};  // by MarginSide
    std::array<QString, 3> footer{};                 // left, middle, right
    std::array<QString, 3> header{};
    int headerFont = 0;            // font index for header and footer
    int headerFontSize = 10;
    int headerFontStyle = 0;
    int headerFontColor = 0;       // colour value
    int scale = 100;               // percent
    std::array<int, 4> printPara{1, 1, 1, 0};  // what to print: fixed text, values, grid, ...
    int printBackground = 0;       // 0 with the background, 1 without
    int labelFlag = 0;             // whether the sheet label is printed
    QString labelText;
    int copies = 1;
    // Distances of the header and footer text from the paper's top and bottom edge; -1: the
    // text is centred in its margin.
    int headerMargin = -1;
    int footerMargin = -1;
    // Rows printed again at the top of every page that starts below them (the first and last,
    // in the sheet's numbering); 0: none.
    int titleRow1 = 0;
    int titleRow2 = 0;

    bool operator==(const PrintSetup &) const = default;
};

} // namespace lumora::cell
