#pragma once

#include "media/cad/CadEntity.h"

#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

namespace lumora::media::cad {

// The outline of one entity (not an insert) in drawing coordinates, as selection needs it:
// segments, circular arcs kept exact, and areas (closed rings, inside by the even-odd rule).
// Texts are their box, pictures their frame, hatches their boundary loops, solids their four
// corners, dimensions the lines and text they are drawn with. Under a transform that keeps
// shapes (rotation, uniform scale, mirror) arcs stay arcs; under any other they are sampled.
class CadShape
{
public:
    struct Arc
    {
        double cx = 0, cy = 0, r = 0;
        double start = 0, sweep = 0;  // radians, counter-clockwise, sweep in (0, 2 pi]
    };

    QVector<QLineF> segments;
    QVector<Arc> arcs;
    QVector<QPolygonF> rings;   // one area: a point inside an odd number of rings is inside
    bool solidArea = false;     // the area of a text box counts like its outline for a click
    double halfWidth = 0;       // a wide polyline's half width

    static CadShape of(const CadEntity &e, const QTransform &t = QTransform());

    bool isEmpty() const { return segments.isEmpty() && arcs.isEmpty() && rings.isEmpty(); }
    // The distance from `p` to the outline (segments, arcs and ring edges), less the half width.
    double outlineDistance(const QPointF &p) const;
    bool areaContains(const QPointF &p) const;
    // Whether all of the shape lies within `r` / any of it lies within or crosses `r`.
    bool within(const QRectF &r) const;
    bool touches(const QRectF &r) const;
    QRectF extent() const;

    static bool isConformal(const QTransform &t);

private:
    void addArc(double cx, double cy, double r, double startRad, double sweepRad, const QTransform &t);
    void addPolyline(const QVector<CadVertex> &points, bool closed, const QTransform &t);
    void addRing(const QPolygonF &ring, const QTransform &t);
};

} // namespace lumora::media::cad
