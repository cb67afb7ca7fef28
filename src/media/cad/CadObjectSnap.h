#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QVector>

#include <functional>
#include <vector>

namespace lumora::media::cad {

class CadDrawing;
struct CadEntity;

// The object snap modes; several may be on at once.
enum CadSnapMode : int {
    SnapEnd = 1,
    SnapMid = 2,
    SnapCentre = 4,
    SnapIntersection = 8,
    SnapPerpendicular = 16,
    SnapAll = 31,
};

struct CadSnapResult
{
    bool found = false;
    CadSnapMode mode = SnapEnd;
    QPointF point;
    int entity = -1;  // index in the drawing's entities (the insert for block contents)
};

// Object snaps over a drawing: end, middle, centre, intersection and perpendicular points of the
// lines, polylines, arcs and circles near the cursor (block contents included). The drawing's
// outlines are cut once into primitives (segments, arcs, points) kept in a uniform grid of
// cells, so that a query looks only at the few primitives near the cursor: a mouse move costs a
// fraction of a millisecond on a drawing of 50,000 entities. End and middle points come from
// the stored coordinates without any shift; intersections and feet are computed relative to the
// cursor, so survey coordinates (x about 500,000, y about 3,000,000) snap without jitter.
// The index is a snapshot: call `rebuild` after the drawing changed.
class CadObjectSnap
{
public:
    // Bounds that keep the index small on any drawing.
    static constexpr int kMaxPrimitives = 2'000'000;
    static constexpr int kMaxCells = 1 << 20;
    static constexpr int kMaxInsertCopies = 1000;
    static constexpr int kMaxDepth = 8;

    explicit CadObjectSnap(const CadDrawing &drawing) : mDrawing(drawing) {}

    void rebuild();
    bool isBuilt() const { return mBuilt; }
    int primitiveCount() const { return int(mPrims.size()); }

    // The best snap point within `aperture` (world units) of `cursor` for the modes in `modes`;
    // `from` is the last point given, for the perpendicular mode. Nearest wins; at equal
    // distance an end point beats an intersection, a middle, a centre and a foot.
    CadSnapResult find(const QPointF &cursor, double aperture, int modes,
                       const QPointF *from = nullptr) const;

    // The entity whose outline passes nearest to `p` within `aperture`, among those `accept`
    // takes (all when empty); -1 when none does.
    int entityNear(const QPointF &p, double aperture,
                   const std::function<bool(int)> &accept = {}) const;

private:
    struct Prim
    {
        enum Type : quint8 { Segment, Arc, Point } type = Segment;
        bool fullCircle = false;
        int entity = -1;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // segment ends; arc centre in x1/y1
        double radius = 0, a1 = 0, a2 = 0;      // arc: radius, start and end (radians, ccw)
        QRectF box;
    };

    void addEntity(const CadEntity &e, const QTransform &t, int entity, int depth);
    void addSegment(const QPointF &a, const QPointF &b, int entity);
    void addArc(const QPointF &c, double r, double a1, double a2, bool full, int entity);
    void addPoint(const QPointF &p, int entity);
    void collect(const QRectF &box, QVector<int> &out) const;
    int cellOf(double offset, int count) const;
    static double distanceTo(const Prim &p, const QPointF &q);

    const CadDrawing &mDrawing;
    std::vector<Prim> mPrims;
    // Cells in rows of mColumns; mCellStart[i]..mCellStart[i+1] index mCellItems.
    std::vector<int> mCellStart, mCellItems;
    std::vector<int> mLarge;  // primitives spanning too many cells, always looked at
    QRectF mBox;
    double mCell = 1;
    int mColumns = 0, mRows = 0;
    bool mBuilt = false;
    mutable std::vector<unsigned> mStamp;
    mutable unsigned mQuery = 0;
    QVector<const void *> mOpenBlocks;
};

} // namespace lumora::media::cad
