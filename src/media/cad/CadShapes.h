#pragma once

#include "media/cad/CadEntity.h"

#include <QPointF>
#include <QStringList>

#include <optional>

namespace lumora::media::cad {

// The entities the drawing commands make, from the points and values the user gave. Points are
// world coordinates; angles are degrees, counter-clockwise. Every entity is on layer "0" with
// colour, linetype and lineweight by layer; the caller puts it on the current layer. Geometry
// through three points is worked out relative to the first point, so that survey coordinates
// keep their digits.
class CadShapes
{
public:
    static CadEntity point(const QPointF &p);
    static CadEntity line(const QPointF &a, const QPointF &b);
    static CadEntity polyline(const QVector<CadVertex> &vertices, bool closed, double width = 0);
    // The rectangle with opposite corners `a` and `b`, a closed polyline starting at `a`.
    static CadEntity rectangle(const QPointF &a, const QPointF &b);
    // A regular polygon of `sides` (3 to 1024) about `centre`. Inscribed: `at` is a vertex;
    // circumscribed: `at` is the middle of an edge.
    static CadEntity polygon(const QPointF &centre, const QPointF &at, int sides, bool inscribed);
    // The same with a typed radius: the bottom edge lies level.
    static CadEntity polygon(const QPointF &centre, double radius, int sides, bool inscribed);
    static CadEntity circle(const QPointF &centre, double radius);
    // The circle through three points; none when they are on one line.
    static std::optional<CadEntity> circle(const QPointF &a, const QPointF &b, const QPointF &c);
    // The arc from `start` through `through` to `end`; none when they are on one line.
    static std::optional<CadEntity> arc(const QPointF &start, const QPointF &through, const QPointF &end);
    static CadEntity text(const QPointF &at, double height, double rotation, const QString &text,
                          const QString &style);
    // A hatch inside a closed polyline or a circle; none for any other entity. `pattern` is one
    // of `hatchPatterns()`.
    static std::optional<CadEntity> hatch(const CadEntity &boundary, const QString &pattern,
                                          double scale, double angle);
    // The pattern names a hatch can take: SOLID and the line families the renderer draws.
    static QStringList hatchPatterns();
    // A linear dimension between `p1` and `p2` with its line through `location`: level when the
    // location lies above or below the two points, plumb when beside them.
    static CadEntity linearDimension(const QPointF &p1, const QPointF &p2, const QPointF &location);
    // An aligned dimension: its line parallel to p1-p2 through `location`.
    static CadEntity alignedDimension(const QPointF &p1, const QPointF &p2, const QPointF &location);
    static CadEntity insert(const QString &block, const QPointF &at, double scale, double rotation);
    // A picture of `widthPx` x `heightPx` pixels, its lower left corner at `at`, `scale` drawing
    // units a pixel.
    static CadEntity image(const QString &file, const QPointF &at, int widthPx, int heightPx,
                           double scale);
};

} // namespace lumora::media::cad
