/*
 * Expands a dimension entity into lines and a text entity styled like it. Linear and aligned
 * dimensions with four points project both measured points onto a line through the definition
 * point and label the distance between them; anything else becomes a chain of lines through its
 * points plus any override text.
 */
#include "media/cad/CadDimensionParts.h"

#include "media/cad/CadGeometry.h"

#include <cmath>
#include <numbers>

namespace lumora::media::cad {

namespace {

constexpr double kDeg = std::numbers::pi / 180;

CadEntity line(const CadEntity &dim, const CadVertex &a, const CadVertex &b)
{
    CadEntity e = CadGeometry::styledLike(dim, CadKind::Line);
    e.points = {{a.x, a.y, 0}, {b.x, b.y, 0}};
    return e;
}

CadEntity label(const CadEntity &dim, const QString &text, double height, double rotation, int vAlign)
{
    CadEntity e = CadGeometry::styledLike(dim, CadKind::Text);
    // of returns early below two points, so points[1] exists here.
    const CadVertex mid{dim.points[1].x, dim.points[1].y, 0};
    e.text = text;
    e.height = height;
    e.points = {mid, mid};
    e.hAlign = 1;
    e.vAlign = vAlign;
    e.rotation = rotation;
    e.style = QStringLiteral("Standard");
    return e;
}

} // namespace

QVector<CadEntity> CadDimensionParts::of(const CadEntity &d)
{
    QVector<CadEntity> parts;
    if (d.points.size() < 2)
        return parts;
    const CadVertex def = d.points[0];
    QString text = d.text;
    if (d.points.size() >= 4 && (d.flags == 0 || d.flags == 1)) {
        const CadVertex p1 = d.points[2], p2 = d.points[3];
        // The dimension line runs through the definition point, along the measured direction.
        double ux = p2.x - p1.x, uy = p2.y - p1.y;
        // A linear dimension measures along its rotation angle; an aligned one keeps the direction
        // from p1 to p2.
        if (d.flags == 0) {
            ux = std::cos(d.rotation * kDeg);
            uy = std::sin(d.rotation * kDeg);
        }
        const double len = std::hypot(ux, uy);
        if (len > 0) {
            ux /= len;
            uy /= len;
            auto project = [&](const CadVertex &q) {
                // s is the signed distance of q along the unit direction from def, so the result
                // lies on the dimension line.
                const double s = (q.x - def.x) * ux + (q.y - def.y) * uy;
                return CadVertex{def.x + ux * s, def.y + uy * s, 0};
            };
            const CadVertex a = project(p1), b = project(p2);
            parts << line(d, p1, a) << line(d, p2, b) << line(d, a, b);
            const double measured = std::abs((p2.x - p1.x) * ux + (p2.y - p1.y) * uy);
            const QString value = QString::number(measured, 'f', 0);
            if (text.isEmpty() || text == QLatin1String("<>"))
                text = value;
            else
                text.replace(QLatin1String("<>"), value);
            double rotation = std::atan2(uy, ux) / kDeg;
            // Angles outside about (-90, 90] are turned half round so text never reads upside
            // down; -90 becomes 90.
            if (rotation > 90.0001 || rotation < -89.9999)
                rotation += 180;  // kept readable
            // The height is 2.5 up to 400 units of length, then grows in proportion, e.g. 1200
            // gives 7.5.
            parts << label(d, text, 2.5 * std::max(1.0, measured / 400), rotation, 1);
            return parts;
        }
    }
    for (qsizetype i = 0; i + 1 < d.points.size(); ++i)
        parts << line(d, d.points[i], d.points[i + 1]);
    if (d.points.size() == 1)
        parts << line(d, d.points[0], d.points[0]);
    if (!text.isEmpty() && text != QLatin1String("<>"))
        parts << label(d, text, 2.5, 0, 0);
    return parts;
}

} // namespace lumora::media::cad
