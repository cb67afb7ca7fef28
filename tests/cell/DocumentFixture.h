#pragma once

#include "cell/TCell.h"

#include <QByteArray>

namespace lumora::test {

// A small PNG picture of the given size, made on the fly.
QByteArray pngPicture(int width, int height);

// Fills `cell` with a document that uses every property the format stores: two sheets, values
// of every kind, formulas, notes (on label cells too), tips, styles with fonts, colours,
// alignment, wrap, spacing, orientation, borders and diagonals, input kinds, drop-down lists,
// next positions, merges, sizes of both size types, hidden lines, page breaks, protection,
// images, cell pictures, floating pictures with attributes, view settings and print set-up.
void fillFullDocument(lumora::cell::TCell &cell);

} // namespace lumora::test
