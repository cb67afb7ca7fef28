#pragma once

#include <QString>
#include <QVector>

namespace lumora::media::cad {

// A layer: colour, linetype, lineweight and its state (off, frozen, locked).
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

} // namespace lumora::media::cad
