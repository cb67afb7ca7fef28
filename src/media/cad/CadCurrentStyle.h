#pragma once

#include <QString>

namespace lumora::media::cad {

// What new entities of a drawing get: the current layer, colour (256 by layer, 0 by block,
// 1..255 the palette), linetype, lineweight (hundredths of a millimetre; -1 by layer, -2 by
// block, -3 default) and text style. The editor's combo boxes set them; drawing commands read
// them.
struct CadCurrentStyle
{
    QString layer = QStringLiteral("0");
    int color = 256;
    QString linetype = QStringLiteral("BYLAYER");
    int lineweight = -1;
    QString textStyle = QStringLiteral("Standard");
    bool operator==(const CadCurrentStyle &) const = default;
};

} // namespace lumora::media::cad
