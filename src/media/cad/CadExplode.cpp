/*
 * Breaks one drawing entity into simpler entities: polylines into lines and arcs, block inserts
 * into transformed copies of the block's entities, and dimensions through CadDimensionParts. The
 * public pieces dispatches on the entity kind to one helper per kind. Each helper only reads the
 * drawing and returns new entities, leaving any change of the drawing to the caller. Polyline
 * pieces take the polyline's layer and style through CadGeometry::styledLike. Insert pieces have
 * their by-block colour, linetype and lineweight resolved from the insert.
 */
#include "media/cad/CadExplode.h"

#include "media/cad/CadBounds.h"
#include "media/cad/CadDimensionParts.h"
#include "media/cad/CadDrawing.h"
#include "media/cad/CadGeometry.h"
#include "media/cad/CadTransform.h"

#include <cmath>

namespace lumora::media::cad {

namespace {

// Folds an angle in degrees into [0, 360): fmod keeps the sign, so -90 stays -90 and is lifted to
// 270, while 720 gives 0.
double normalized(double degrees)
{
    double a = std::fmod(degrees, 360.0);
    return a < 0 ? a + 360 : a;
}

QVector<CadEntity> polylinePieces(const CadEntity &p)
{
    QVector<CadEntity> out;
    const qsizetype n = p.points.size();
    // Bit 1 of the flags marks a closed polyline, which gets a closing segment from the last
    // vertex back to the first through the modulo below; with no vertices the count is -1 and the
    // loop does not run.
    const qsizetype count = (p.flags & 1) ? n : n - 1;
    for (qsizetype i = 0; i < count; ++i) {
        const CadVertex &a = p.points[i], &b = p.points[(i + 1) % n];
        // Zero-length segments give no piece, so a closed polyline whose last vertex repeats the
        // first yields no degenerate closing line.
        if (a.x == b.x && a.y == b.y)
            continue;
        if (a.bulge == 0) {
            CadEntity line = CadGeometry::styledLike(p, CadKind::Line);
            line.points = {CadVertex{a.x, a.y, 0}, CadVertex{b.x, b.y, 0}};
            out.append(line);
            continue;
        }
        // A bulged segment becomes an arc; arcOfBulge gives it counter-clockwise, so its angles
        // suit an arc entity once folded into 0..360.
        const CadArcShape s = CadGeometry::arcOfBulge(a, b);
        CadEntity arc = CadGeometry::styledLike(p, CadKind::Arc);
        arc.points = {CadVertex{s.cx, s.cy, 0}};
        arc.radius = s.radius;
        arc.angle1 = normalized(s.startDegrees);
        arc.angle2 = normalized(s.endDegrees);
        out.append(arc);
    }
    return out;
}

QVector<CadEntity> insertPieces(const CadDrawing &d, const CadEntity &in)
{
    const CadBlock *b = d.block(in.name);
    if (!b || in.points.isEmpty())
        return {};
    // Computed in 64 bits so a huge array cannot overflow; zero or negative counts count as one.
    // Example: 0 columns, 3 rows and a 40,000-entity block give 3 × 40,000 = 120,000 pieces, over
    // kMaxPieces, so nothing is returned.
    const qint64 copies = qint64(std::max(1, in.columns)) * std::max(1, in.rows);
    if (copies * b->entities.size() > CadExplode::kMaxPieces)
        return {};
    // By-block properties take the insert's, resolved through its layer when it has them by layer.
    const CadLayer *layer = d.layer(in.layer);
    // An insert colour outside 1..255 falls to its layer's colour, or to 7 when the layer is not
    // found.
    const int color = in.color >= 1 && in.color <= 255 ? in.color : layer ? layer->color : 7;
    const QString linetype = in.linetype.compare(QLatin1String("BYLAYER"), Qt::CaseInsensitive) == 0
                                     || in.linetype.compare(QLatin1String("BYBLOCK"), Qt::CaseInsensitive) == 0
                                 ? (layer ? layer->linetype : QStringLiteral("CONTINUOUS"))
                                 : in.linetype;
    const int lineweight = in.lineweight == -1 || in.lineweight == -2 ? (layer ? layer->lineweight : -3)
                                                                        : in.lineweight;
    QVector<CadEntity> out;
    for (int r = 0; r < std::max(1, in.rows); ++r)
        for (int c = 0; c < std::max(1, in.columns); ++c) {
            // One transform per array cell, built from its column and row; every block child is
            // mapped by it.
            const QTransform t = CadBounds::insertTransform(in, b->baseX, b->baseY, c, r);
            for (const CadEntity &child : b->entities) {
                CadEntity e = CadTransform::apply(child, t);
                // Only children whose colour is 0, linetype BYBLOCK or lineweight -2 inherit from
                // the insert; any other value is kept as the child has it.
                if (e.color == 0)
                    e.color = color;
                if (e.linetype.compare(QLatin1String("BYBLOCK"), Qt::CaseInsensitive) == 0)
                    e.linetype = linetype;
                if (e.lineweight == -2)
                    e.lineweight = lineweight;
                out.append(e);
            }
        }
    return out;
}

} // namespace

QVector<CadEntity> CadExplode::pieces(const CadDrawing &d, const CadEntity &e)
{
    switch (e.kind) {
    case CadKind::Polyline:
        return polylinePieces(e);
    case CadKind::Insert:
        return insertPieces(d, e);
    case CadKind::Dimension:
        return CadDimensionParts::of(e);
    default:
        return {};
    }
}

} // namespace lumora::media::cad
