#pragma once

#include <QString>
#include <QVector>

namespace lumora::media::cad {

// A text style. The font file names (an SHX or a Windows font) are kept as read; texts are
// drawn with the installed CJK font whatever they name.
struct CadTextStyle
{
    QString name;
    QString font;
    QString bigFont;
    double height = 0;
    double widthFactor = 1;
    double obliqueAngle = 0;
    int flags = 0;
    bool operator==(const CadTextStyle &) const = default;
};

} // namespace lumora::media::cad
