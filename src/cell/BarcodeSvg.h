#pragma once

#include <QByteArray>
#include <QString>

namespace lumora::cell {

// Barcodes as SVG pictures, drawn from the vector output of the zint encoder so that they stay
// sharp at any size on screen and paper: the bars as rectangles on a white ground and the
// human-readable line as text.
class BarcodeSvg
{
public:
    enum Kind { Code128 = 0, Code39 = 1, Ean13 = 2, QrCode = 3 };

    // The SVG document of `text` in the symbology `kind`; empty with `error` holding the
    // encoder's reason when the symbology refuses the text.
    static QByteArray encode(int kind, const QString &text, QString *error = nullptr);
};

} // namespace lumora::cell
