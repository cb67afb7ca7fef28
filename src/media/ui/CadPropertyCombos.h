#pragma once

#include <QVariant>

class QComboBox;

namespace lumora::media::cad {
class CadDrawing;
}

namespace lumora::media::ui {

// The choices of colour, linetype and lineweight the layer dialog and the properties panel
// offer, each item carrying its value as data: colours 1 to 255 with a swatch (with `byLayer`
// also "随层" 256 and "随块" 0), the drawing's linetypes by name (with "随层" BYLAYER and "随块"
// BYBLOCK), lineweights in hundredths of a millimetre ("默认" -3; "随层" -1 and "随块" -2).
class CadPropertyCombos
{
public:
    static void fillColors(QComboBox *box, bool byLayer);
    static void fillLinetypes(QComboBox *box, const cad::CadDrawing &drawing, bool byLayer);
    static void fillLineweights(QComboBox *box, bool byLayer);

    // Makes the item carrying `value` current, adding one when there is none (a value read from
    // a file that is not among the usual ones). An invalid value shows "*多种*" (several values).
    static void select(QComboBox *box, const QVariant &value);

    static QString colorName(int color);
};

} // namespace lumora::media::ui
