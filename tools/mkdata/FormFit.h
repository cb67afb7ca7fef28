#pragma once

// The page-fit check of the installed forms (FormFit.cpp).

#include <QString>

namespace lumora::cell {
class Book;
}

namespace lumora::mkdata {

struct FormSource;

// Whether sheet 0 of a laid-out form prints on one page of its paper with the print margins a
// new table gets (the settings' defaults) at 100 %: the pagination the program prints with is
// asked, not a sum of our own. False with "file: form NAME ... N.N mm too tall/wide" in `error`.
bool checkFormFitsOnePage(const FormSource &form, const cell::Book &book, QString *error);

} // namespace lumora::mkdata
