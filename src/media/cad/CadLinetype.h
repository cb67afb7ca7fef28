#pragma once

#include <QString>
#include <QVector>

namespace lumora::media::cad {

// A linetype: dashes in drawing units, positive drawn, negative gaps, 0 dots.
struct CadLinetype
{
    QString name;
    QString description;
    QVector<double> dashes;
    bool operator==(const CadLinetype &) const = default;
};

} // namespace lumora::media::cad
