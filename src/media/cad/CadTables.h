#pragma once

#include "media/cad/CadEntity.h"

#include <QString>
#include <QVector>

namespace lumora::media::cad {

// The named tables of a drawing: layers, linetypes, text styles and blocks. Plain values; the
// drawing keeps them in file order.

struct CadLayer
{
    QString name;
    int color = 7;  // 1..255, always positive here: "off" is its own flag
    QString linetype = QStringLiteral("CONTINUOUS");
    int lineweight = -3;
    bool off = false;
    bool frozen = false;
    bool locked = false;
    bool operator==(const CadLayer &) const = default;
};

// A linetype: dashes in drawing units, positive drawn, negative gaps, 0 dots.
struct CadLinetype
{
    QString name;
    QString description;
    QVector<double> dashes;
    bool operator==(const CadLinetype &) const = default;
};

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

struct CadBlock
{
    QString name;
    double baseX = 0, baseY = 0;
    QVector<CadEntity> entities;
    bool operator==(const CadBlock &) const = default;
};

} // namespace lumora::media::cad
