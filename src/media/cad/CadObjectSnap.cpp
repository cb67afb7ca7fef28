/*
 * Finds object snap points, and the entity under the cursor, in a CAD drawing. rebuild flattens
 * every shown entity, block inserts included, into segments, arcs and points that remember the
 * top-level entity they came from. It files them in a uniform grid, kept as a prefix-sum array of
 * cell starts plus one flat item list, with very large primitives kept apart. find and entityNear
 * ask collect for the primitives whose boxes meet the aperture square, then rank them. Both return
 * nothing until rebuild has run, and collect's per-primitive stamps, shared by every query, keep
 * one primitive from being taken twice.
 */
#include "media/cad/CadObjectSnap.h"

#include "media/cad/CadBounds.h"
#include "media/cad/CadDrawing.h"
#include "media/cad/CadGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumora::media::cad {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDeg = std::numbers::pi / 180;
constexpr int kMaxSpan = 64;         // a primitive over more cells than this goes to the large list
constexpr int kMaxNear = 48;         // outlines looked at for intersections
constexpr double kEpsilon = 1e-9;

bool finite(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Folds an angle in radians into [0, 2π).
double normalized(double a)
{
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

double cross(const QPointF &a, const QPointF &b) { return a.x() * b.y() - a.y() * b.x(); }
double dot(const QPointF &a, const QPointF &b) { return a.x() * b.x() + a.y() * b.y(); }

// Lower numbers win ties in distance: an end beats an intersection, which beats a mid point, then
// a centre, then any other mode.
int priority(CadSnapMode mode)
{
    switch (mode) {
    case SnapEnd: return 0;
    case SnapIntersection: return 1;
    case SnapMid: return 2;
    case SnapCentre: return 3;
    default: return 4;
    }
}

bool layerShown(const CadDrawing &d, const QString &name)
{
    const CadLayer *l = d.layer(name);
    // A layer not found in the table counts as shown.
    return !l || (!l->off && !l->frozen);
}

} // namespace

int CadObjectSnap::cellOf(double offset, int count) const
{
    // NaN, negative and overflowing offsets land in the first or last cell.
    const double cell = std::floor(offset / mCell);
    // !(cell >= 0) is also true for NaN. Example: with a 10-unit cell and 5 columns, offset 25
    // gives cell 2, offset -3 gives 0 and offset 1000 gives 4.
    if (!(cell >= 0))
        return 0;
    return cell >= count - 1 ? count - 1 : int(cell);
}

void CadObjectSnap::addSegment(const QPointF &a, const QPointF &b, int entity)
{
    // Primitives past kMaxPrimitives are dropped, so the list never grows beyond that count.
    if (!finite(a) || !finite(b) || int(mPrims.size()) >= kMaxPrimitives)
        return;
    Prim p;
    p.type = Prim::Segment;
    p.entity = entity;
    p.x1 = a.x(), p.y1 = a.y(), p.x2 = b.x(), p.y2 = b.y();
    // normalized() makes the width and height non-negative whichever way the segment runs.
    p.box = QRectF(a, b).normalized();
    mPrims.push_back(p);
}

void CadObjectSnap::addArc(const QPointF &c, double r, double a1, double a2, bool full, int entity)
{
    if (!finite(c) || !std::isfinite(r) || r <= 0 || !std::isfinite(a1) || !std::isfinite(a2)
        || int(mPrims.size()) >= kMaxPrimitives)
        return;
    Prim p;
    p.type = Prim::Arc;
    p.fullCircle = full;
    p.entity = entity;
    p.x1 = c.x(), p.y1 = c.y();
    p.radius = r;
    // Angles are kept in radians in [0, 2π) for the sweep tests.
    p.a1 = normalized(a1);
    p.a2 = normalized(a2);
    // The whole circle's square: it holds the outline and the centre.
    p.box = QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r);
    mPrims.push_back(p);
}

void CadObjectSnap::addPoint(const QPointF &pt, int entity)
{
    if (!finite(pt) || int(mPrims.size()) >= kMaxPrimitives)
        return;
    Prim p;
    p.type = Prim::Point;
    p.entity = entity;
    p.x1 = p.x2 = pt.x(), p.y1 = p.y2 = pt.y();
    p.box = QRectF(pt, QSizeF(0, 0));
    mPrims.push_back(p);
}

void CadObjectSnap::addEntity(const CadEntity &e, const QTransform &t, int entity, int depth)
{
    // Hidden layers give nothing to snap to; a block child on a hidden layer is skipped even when
    // its insert is shown.
    if (!layerShown(mDrawing, e.layer) || int(mPrims.size()) >= kMaxPrimitives)
        return;
    const bool plain = t.isIdentity();
    // The identity check skips mapping for model-space entities.
    auto map = [&](double x, double y) { return plain ? QPointF(x, y) : t.map(QPointF(x, y)); };
    // An arc in block coordinates (angles in degrees); a non-uniform scale makes it an ellipse,
    // of which only the ends are kept.
    auto arc = [&](double cx, double cy, double r, double a1, double a2, bool full) {
        if (plain) {
            addArc(QPointF(cx, cy), r, a1 * kDeg, a2 * kDeg, full, entity);
            return;
        }
        // These are the lengths of the images of the unit x and y vectors, equal for a uniform
        // scale with any rotation or mirror.
        const double sx = std::hypot(t.m11(), t.m12()), sy = std::hypot(t.m21(), t.m22());
        const QPointF c = map(cx, cy);
        const QPointF p1 = map(cx + r * std::cos(a1 * kDeg), cy + r * std::sin(a1 * kDeg));
        const QPointF p2 = map(cx + r * std::cos(a2 * kDeg), cy + r * std::sin(a2 * kDeg));
        if (std::abs(sx - sy) > 1e-9 * std::max(sx, sy)) {
            addPoint(p1, entity);
            if (!full)
                addPoint(p2, entity);
            return;
        }
        double b1 = std::atan2(p1.y() - c.y(), p1.x() - c.x());
        double b2 = std::atan2(p2.y() - c.y(), p2.x() - c.x());
        // A mirroring transform turns counter-clockwise into clockwise, so the ends swap to keep
        // the arc counter-clockwise.
        if (t.determinant() < 0)
            std::swap(b1, b2);
        // The radius scales by the uniform factor.
        addArc(c, r * sx, b1, b2, full, entity);
    };
    const QVector<CadVertex> &v = e.points;
    switch (e.kind) {
    case CadKind::Point:
    case CadKind::Text:
    case CadKind::MText:
        if (!v.isEmpty())
            addPoint(map(v[0].x, v[0].y), entity);
        break;
    case CadKind::Line:
        if (v.size() >= 2)
            addSegment(map(v[0].x, v[0].y), map(v[1].x, v[1].y), entity);
        break;
    case CadKind::Leader:
        for (qsizetype i = 0; i + 1 < v.size(); ++i)
            addSegment(map(v[i].x, v[i].y), map(v[i + 1].x, v[i + 1].y), entity);
        break;
    case CadKind::Polyline: {
        const qsizetype n = v.size();
        // A closed polyline gets its closing segment only with more than two vertices; with two,
        // closing would repeat the one segment backwards.
        const qsizetype segments = (e.flags & 1) && n > 2 ? n : n - 1;
        for (qsizetype i = 0; i < segments; ++i) {
            const CadVertex &a = v[i], &b = v[(i + 1) % n];
            if (a.bulge == 0) {
                addSegment(map(a.x, a.y), map(b.x, b.y), entity);
                continue;
            }
            const CadArcShape s = CadGeometry::arcOfBulge(a, b);
            arc(s.cx, s.cy, s.radius, s.startDegrees, s.endDegrees, false);
        }
        // A single vertex gives no segment, so it is offered as a point instead.
        if (n == 1)
            addPoint(map(v[0].x, v[0].y), entity);
        break;
    }
    case CadKind::Arc:
    case CadKind::Circle:
        if (!v.isEmpty())
            arc(v[0].x, v[0].y, e.radius, e.angle1, e.angle2, e.kind == CadKind::Circle);
        break;
    case CadKind::Solid:
    case CadKind::Trace:
        if (v.size() >= 4) {
            // The outline visits the stored corners in the order 0, 1, 3, 2 and back to 0, taking
            // the third and fourth in swapped order.
            const int order[] = {0, 1, 3, 2, 0};
            for (int k = 0; k < 4; ++k)
                addSegment(map(v[order[k]].x, v[order[k]].y), map(v[order[k + 1]].x, v[order[k + 1]].y), entity);
        }
        break;
    case CadKind::Insert: {
        if (v.isEmpty())
            break;
        // The insertion point is offered even when the block cannot be expanded.
        addPoint(map(v[0].x, v[0].y), entity);
        const CadBlock *b = mDrawing.block(e.name);
        const qint64 copies = qint64(std::max(e.columns, 1)) * std::max(e.rows, 1);
        // Expansion stops at kMaxDepth nesting levels, at arrays of more than kMaxInsertCopies
        // copies, and at a block already being expanded higher up, which keeps a block that
        // inserts itself from recursing without end.
        if (!b || depth >= kMaxDepth || copies > kMaxInsertCopies || mOpenBlocks.contains(b))
            break;
        mOpenBlocks.append(b);
        for (int r = 0; r < std::max(e.rows, 1); ++r)
            for (int c = 0; c < std::max(e.columns, 1); ++c) {
                // Block coordinates are mapped by the insert first and then by the parent
                // transform, since a QTransform product applies its left factor first. Every child
                // keeps the top-level entity index, so a snap on a block's contents reports the
                // insert.
                const QTransform bt = CadBounds::insertTransform(e, b->baseX, b->baseY, c, r) * t;
                for (const CadEntity &child : b->entities)
                    addEntity(child, bt, entity, depth + 1);
            }
        mOpenBlocks.removeLast();
        break;
    }
    default:
        break;  // hatches, dimensions, pictures, ellipses and splines offer no snap points
    }
}

void CadObjectSnap::rebuild()
{
    // Everything is rebuilt from scratch, so any change to the drawing needs a full rebuild.
    mPrims.clear();
    mCellStart.clear();
    mCellItems.clear();
    mLarge.clear();
    mOpenBlocks.clear();
    const QVector<CadEntity> &entities = mDrawing.entities();
    for (qsizetype i = 0; i < entities.size(); ++i)
        addEntity(entities[i], QTransform(), int(i), 0);
    mBuilt = true;
    // One stamp per primitive; mQuery starts at 0, so no primitive looks already taken.
    mStamp.assign(mPrims.size(), 0);
    mQuery = 0;
    if (mPrims.empty()) {
        mColumns = mRows = 0;
        return;
    }
    double left = mPrims[0].box.left(), right = mPrims[0].box.right();
    double top = mPrims[0].box.top(), bottom = mPrims[0].box.bottom();
    for (const Prim &p : mPrims) {
        left = std::min(left, p.box.left());
        right = std::max(right, p.box.right());
        top = std::min(top, p.box.top());
        bottom = std::max(bottom, p.box.bottom());
    }
    mBox = QRectF(QPointF(left, top), QPointF(right, bottom));
    // The 1e-9 floor keeps a single point, or a horizontal or vertical line, from giving a
    // zero-size box and dividing by zero.
    const double w = std::max(mBox.width(), 1e-9), h = std::max(mBox.height(), 1e-9);
    const double target = std::clamp<double>(double(mPrims.size()), 1, kMaxCells);
    // Cells are sized for about one primitive each, but no narrower than a 4096th of the width or
    // height, so there are at most 4097 columns and rows. Example: a 1000 by 500 box with 200
    // primitives, and kMaxCells at least 231, gives a cell of sqrt(500000 / 200) = 50, so 21
    // columns and 11 rows.
    mCell = std::max({std::sqrt(w * h / target), w / 4096, h / 4096});
    mColumns = std::clamp(int(w / mCell) + 1, 1, 4097);
    mRows = std::clamp(int(h / mCell) + 1, 1, 4097);
    if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(mCell)) {
        // Coordinates so far apart that their distance overflows: one cell, every primitive
        // looked at by its box.
        mCell = 1;
        mColumns = mRows = 1;
    }
    // Grows the cells by half at a time until the grid fits within kMaxCells.
    while (qint64(mColumns) * mRows > kMaxCells) {
        mCell *= 1.5;
        mColumns = std::clamp(int(w / mCell) + 1, 1, 4097);
        mRows = std::clamp(int(h / mCell) + 1, 1, 4097);
    }
    auto range = [this](const QRectF &box, int &x0, int &x1, int &y0, int &y1) {
        x0 = cellOf(box.left() - mBox.left(), mColumns);
        x1 = cellOf(box.right() - mBox.left(), mColumns);
        y0 = cellOf(box.top() - mBox.top(), mRows);
        y1 = cellOf(box.bottom() - mBox.top(), mRows);
    };
    // One extra slot: counts go in at index cell + 1, so after the prefix sum mCellStart[c] is
    // where cell c's items begin and mCellStart[c + 1] is where they end.
    mCellStart.assign(size_t(mColumns) * mRows + 1, 0);
    std::vector<char> large(mPrims.size(), 0);
    for (size_t i = 0; i < mPrims.size(); ++i) {
        int x0, x1, y0, y1;
        range(mPrims[i].box, x0, x1, y0, y1);
        // A primitive spanning more than kMaxSpan cells would be copied into every one of them; it
        // goes to mLarge instead and is tested on every query.
        if (qint64(x1 - x0 + 1) * (y1 - y0 + 1) > kMaxSpan) {
            large[i] = 1;
            mLarge.push_back(int(i));
            continue;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                ++mCellStart[size_t(y) * mColumns + x + 1];
    }
    for (size_t c = 1; c < mCellStart.size(); ++c)
        mCellStart[c] += mCellStart[c - 1];
    mCellItems.resize(size_t(mCellStart.back()));
    // Write positions start at each cell's beginning and advance as items are filled in; this
    // second pass must cover the same cells as the counting pass.
    std::vector<int> fill(mCellStart.begin(), mCellStart.end() - 1);
    for (size_t i = 0; i < mPrims.size(); ++i) {
        if (large[i])
            continue;
        int x0, x1, y0, y1;
        range(mPrims[i].box, x0, x1, y0, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                mCellItems[size_t(fill[size_t(y) * mColumns + x]++)] = int(i);
    }
}

void CadObjectSnap::collect(const QRectF &box, QVector<int> &out) const
{
    out.clear();
    if (mPrims.empty())
        return;
    // The counter tells queries apart without clearing the stamps each time; only when it wraps to
    // 0 are they all cleared once.
    if (++mQuery == 0) {
        std::fill(mStamp.begin(), mStamp.end(), 0);
        mQuery = 1;
    }
    auto take = [&](int i) {
        // A primitive listed in several cells is tested only once per query.
        if (mStamp[size_t(i)] == mQuery)
            return;
        mStamp[size_t(i)] = mQuery;
        const QRectF &b = mPrims[size_t(i)].box;
        // The grid cell only narrows the search; the primitive's own box must still meet the query
        // box.
        if (b.left() <= box.right() && b.right() >= box.left() && b.top() <= box.bottom()
            && b.bottom() >= box.top())
            out.append(i);
    };
    // Large primitives belong to no cell, so each one is tested on every query.
    for (int i : mLarge)
        take(i);
    // A query box outside the grid's bounds meets no gridded primitive.
    if (box.right() < mBox.left() || box.left() > mBox.right() || box.bottom() < mBox.top()
        || box.top() > mBox.bottom())
        return;
    const int x0 = cellOf(box.left() - mBox.left(), mColumns), x1 = cellOf(box.right() - mBox.left(), mColumns);
    const int y0 = cellOf(box.top() - mBox.top(), mRows), y1 = cellOf(box.bottom() - mBox.top(), mRows);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const size_t cell = size_t(y) * mColumns + x;
            for (int k = mCellStart[cell]; k < mCellStart[cell + 1]; ++k)
                take(mCellItems[size_t(k)]);
        }
}

namespace {

// True when the angle lies on the counter-clockwise sweep from a1 to a2, with equal ends counting
// as a full turn. Example: a1 = 350° and a2 = 10° give a sweep of 20°; an angle of 5° lies 15°
// past a1, so it is on the arc.
bool onSweep(bool full, double a1, double a2, double angle)
{
    if (full)
        return true;
    double sweep = normalized(a2 - a1);
    if (sweep == 0)
        sweep = kTwoPi;
    return normalized(angle - a1) <= sweep + 1e-12;
}

} // namespace

double CadObjectSnap::distanceTo(const Prim &p, const QPointF &q)
{
    switch (p.type) {
    case Prim::Point:
        return std::hypot(q.x() - p.x1, q.y() - p.y1);
    case Prim::Segment: {
        const QPointF a(p.x1, p.y1), d(p.x2 - p.x1, p.y2 - p.y1), f = q - a;
        const double len2 = dot(d, d);
        // The cursor is projected onto the segment, with the projection clamped to its ends; a
        // zero-length segment measures to its first point.
        const double s = len2 > 0 ? std::clamp(dot(f, d) / len2, 0.0, 1.0) : 0;
        return std::hypot(f.x() - d.x() * s, f.y() - d.y() * s);
    }
    case Prim::Arc: {
        const double dx = q.x() - p.x1, dy = q.y() - p.y1;
        // Inside the sweep the distance is radial; outside it, the distance is to the nearer end
        // of the arc.
        if (onSweep(p.fullCircle, p.a1, p.a2, std::atan2(dy, dx)))
            return std::abs(std::hypot(dx, dy) - p.radius);
        const double d1 = std::hypot(dx - p.radius * std::cos(p.a1), dy - p.radius * std::sin(p.a1));
        const double d2 = std::hypot(dx - p.radius * std::cos(p.a2), dy - p.radius * std::sin(p.a2));
        return std::min(d1, d2);
    }
    }
    return 0;
}

CadSnapResult CadObjectSnap::find(const QPointF &cursor, double aperture, int modes,
                                  const QPointF *from) const
{
    CadSnapResult best;
    // Nothing is found before rebuild, with no modes set, or for a non-finite or non-positive
    // aperture.
    if (!mBuilt || modes == 0 || !finite(cursor) || !std::isfinite(aperture) || aperture <= 0)
        return best;
    QVector<int> candidates;
    collect(QRectF(cursor.x() - aperture, cursor.y() - aperture, 2 * aperture, 2 * aperture), candidates);
    // Ranks are distances to the cursor; nothing farther than the aperture is taken.
    double bestRank = aperture;
    CadSnapResult byOutline;
    double outlineRank = aperture;
    auto consider = [&](const QPointF &pt, CadSnapMode mode, int entity, double rank) {
        if (!finite(pt) || rank > aperture)
            return;
        // A candidate replaces the best only when nearer, or when equally near with a mode of
        // lower priority number; an exact tie in both keeps the earlier one.
        if (best.found && (rank > bestRank || (rank == bestRank && priority(mode) >= priority(best.mode))))
            return;
        best.found = true;
        best.mode = mode;
        best.point = pt;
        best.entity = entity;
        bestRank = rank;
    };
    auto distance = [&](const QPointF &pt) { return std::hypot(pt.x() - cursor.x(), pt.y() - cursor.y()); };
    QVector<QPair<double, int>> near;
    for (int i : candidates) {
        const Prim &p = mPrims[size_t(i)];
        if (p.type == Prim::Point) {
            if (modes & SnapEnd)
                consider(QPointF(p.x1, p.y1), SnapEnd, p.entity, distance(QPointF(p.x1, p.y1)));
            continue;
        }
        if (p.type == Prim::Segment) {
            const QPointF a(p.x1, p.y1), b(p.x2, p.y2);
            if (modes & SnapEnd) {
                consider(a, SnapEnd, p.entity, distance(a));
                consider(b, SnapEnd, p.entity, distance(b));
            }
            if (modes & SnapMid) {
                const QPointF m((p.x1 + p.x2) / 2, (p.y1 + p.y2) / 2);
                consider(m, SnapMid, p.entity, distance(m));
            }
            // This is the foot of the perpendicular from the from point, kept only when it falls
            // on the segment within kEpsilon of its ends.
            if ((modes & SnapPerpendicular) && from) {
                const QPointF d = b - a, f = *from - a;
                const double len2 = dot(d, d);
                if (len2 > 0) {
                    const double s = dot(f, d) / len2;
                    if (s >= -kEpsilon && s <= 1 + kEpsilon) {
                        const QPointF foot = a + d * s;
                        consider(foot, SnapPerpendicular, p.entity, distance(foot));
                    }
                }
            }
        } else {
            const QPointF c(p.x1, p.y1);
            auto at = [&](double angle) { return c + QPointF(std::cos(angle), std::sin(angle)) * p.radius; };
            // A full circle has no ends and no mid point; only its centre, perpendicular and
            // intersection points apply.
            if ((modes & SnapEnd) && !p.fullCircle) {
                consider(at(p.a1), SnapEnd, p.entity, distance(at(p.a1)));
                consider(at(p.a2), SnapEnd, p.entity, distance(at(p.a2)));
            }
            if ((modes & SnapMid) && !p.fullCircle) {
                double sweep = normalized(p.a2 - p.a1);
                if (sweep == 0)
                    sweep = kTwoPi;
                // The mid point lies half the counter-clockwise sweep past a1, so an arc that
                // crosses angle 0 gets its true middle.
                const QPointF m = at(p.a1 + sweep / 2);
                consider(m, SnapMid, p.entity, distance(m));
            }
            if (modes & SnapCentre) {
                consider(c, SnapCentre, p.entity, distance(c));
                // Over the outline the centre is offered, behind any point right at the cursor.
                const double outline = distanceTo(p, cursor);
                // The nearest outline within the aperture supplies a centre that is used only when
                // no other snap is found, so pointing at a circle's edge can still snap to its
                // centre.
                if (outline <= aperture && (!byOutline.found || outline < outlineRank)) {
                    byOutline.found = true;
                    byOutline.mode = SnapCentre;
                    byOutline.point = c;
                    byOutline.entity = p.entity;
                    outlineRank = outline;
                }
            }
            if ((modes & SnapPerpendicular) && from) {
                const QPointF f = *from - c;
                const double len = std::hypot(f.x(), f.y());
                if (len > 0) {
                    const double angle = std::atan2(f.y(), f.x());
                    // These are the two points of the circle on the line through the centre and
                    // the from point; only those on the arc's sweep are offered.
                    for (double a : {angle, angle + std::numbers::pi})
                        if (onSweep(p.fullCircle, p.a1, p.a2, a))
                            consider(at(a), SnapPerpendicular, p.entity, distance(at(a)));
                }
            }
        }
        if (modes & SnapIntersection) {
            const double d = distanceTo(p, cursor);
            // Outlines within the aperture are gathered for the intersection pass, each with its
            // distance to the cursor.
            if (d <= aperture)
                near.append({d, i});
        }
    }
    if ((modes & SnapIntersection) && near.size() > 1) {
        // Sorted by distance and cut to kMaxNear, so at most 48 × 47 / 2 = 1128 pairs are tried.
        std::sort(near.begin(), near.end());
        if (near.size() > kMaxNear)
            near.resize(kMaxNear);
        // Computed relative to the cursor, so that far coordinates keep their digits.
        const QPointF o = cursor;
        auto segmentHits = [&](const Prim &s, const Prim &q, QVector<QPointF> &hits) {
            const QPointF a = QPointF(s.x1, s.y1) - o, d = QPointF(s.x2 - s.x1, s.y2 - s.y1);
            if (q.type == Prim::Segment) {
                const QPointF b = QPointF(q.x1, q.y1) - o, e = QPointF(q.x2 - q.x1, q.y2 - q.y1);
                const double denom = cross(d, e);
                // Parallel or nearly parallel segments are skipped; the threshold scales with both
                // lengths, so it does not depend on the drawing units.
                if (std::abs(denom) <= 1e-12 * std::hypot(d.x(), d.y()) * std::hypot(e.x(), e.y()))
                    return;
                // t and u are where the crossing lies along each segment, 0 at its start and 1 at
                // its end.
                const double t = cross(b - a, e) / denom, u = cross(b - a, d) / denom;
                if (t >= -kEpsilon && t <= 1 + kEpsilon && u >= -kEpsilon && u <= 1 + kEpsilon)
                    hits.append(a + d * t + o);
                return;
            }
            const QPointF f = a - (QPointF(q.x1, q.y1) - o);
            // Solves |a + d t - centre|² = r² as A t² + B t + C = 0, with positions taken from the
            // circle's centre.
            const double A = dot(d, d), B = 2 * dot(f, d), C = dot(f, f) - q.radius * q.radius;
            const double disc = B * B - 4 * A * C;
            // A zero-length segment, or a clearly negative discriminant, gives no crossing; a
            // slightly negative one from rounding counts as a tangent.
            if (A == 0 || disc < -1e-12 * B * B)
                return;
            const double root = std::sqrt(std::max(disc, 0.0));
            for (double t : {(-B - root) / (2 * A), (-B + root) / (2 * A)}) {
                const QPointF h = a + d * t;
                const QPointF fromCentre = h - (QPointF(q.x1, q.y1) - o);
                if (t >= -kEpsilon && t <= 1 + kEpsilon
                    && onSweep(q.fullCircle, q.a1, q.a2, std::atan2(fromCentre.y(), fromCentre.x())))
                    hits.append(h + o);
                // A tangent gives a single root, so it is not added twice.
                if (root == 0)
                    break;
            }
        };
        auto arcHits = [&](const Prim &p, const Prim &q, QVector<QPointF> &hits) {
            const QPointF c1 = QPointF(p.x1, p.y1) - o, c2 = QPointF(q.x1, q.y1) - o;
            const QPointF dc = c2 - c1;
            const double d = std::hypot(dc.x(), dc.y());
            // Concentric circles, circles too far apart and a circle lying inside the other give
            // no crossing.
            if (d == 0 || d > p.radius + q.radius + kEpsilon || d < std::abs(p.radius - q.radius) - kEpsilon)
                return;
            // a is the distance from the first centre to the chord through the crossings, and h is
            // half that chord's length. Example: radii 5 and 5 with centres 8 apart give a = 4 and
            // h = 3.
            const double a = (p.radius * p.radius - q.radius * q.radius + d * d) / (2 * d);
            const double h = std::sqrt(std::max(p.radius * p.radius - a * a, 0.0));
            const QPointF m = c1 + dc * (a / d), n(-dc.y() / d, dc.x() / d);
            for (const QPointF &pt : {m + n * h, m - n * h}) {
                const QPointF r1 = pt - c1, r2 = pt - c2;
                if (onSweep(p.fullCircle, p.a1, p.a2, std::atan2(r1.y(), r1.x()))
                    && onSweep(q.fullCircle, q.a1, q.a2, std::atan2(r2.y(), r2.x())))
                    hits.append(pt + o);
                if (h == 0)
                    break;
            }
        };
        QVector<QPointF> hits;
        for (qsizetype i = 0; i < near.size(); ++i)
            for (qsizetype j = i + 1; j < near.size(); ++j) {
                const Prim &p = mPrims[size_t(near[i].second)], &q = mPrims[size_t(near[j].second)];
                hits.clear();
                if (p.type == Prim::Segment)
                    segmentHits(p, q, hits);
                else if (q.type == Prim::Segment)
                    segmentHits(q, p, hits);
                else
                    arcHits(p, q, hits);
                // Intersections are credited to p, which is the nearer of the pair because near is
                // sorted.
                for (const QPointF &h : hits)
                    consider(h, SnapIntersection, p.entity, distance(h));
            }
    }
    // The outline centre is returned only when no ranked snap was found.
    return best.found ? best : byOutline;
}

int CadObjectSnap::entityNear(const QPointF &pt, double aperture, const std::function<bool(int)> &accept) const
{
    // An aperture of 0 is allowed here, so that only an outline passing through the point is
    // taken.
    if (!mBuilt || !finite(pt) || !std::isfinite(aperture) || aperture < 0)
        return -1;
    QVector<int> candidates;
    collect(QRectF(pt.x() - aperture, pt.y() - aperture, 2 * aperture, 2 * aperture), candidates);
    int best = -1;
    double bestDistance = aperture;
    for (int i : candidates) {
        const Prim &p = mPrims[size_t(i)];
        if (accept && !accept(p.entity))
            continue;
        const double d = distanceTo(p, pt);
        // The first candidate within the aperture is taken, and later ones only when strictly
        // nearer, so ties keep the earlier one. The result is a top-level entity index, or -1 when
        // nothing matches or accept refuses every candidate.
        if (d <= bestDistance && (best < 0 || d < bestDistance)) {
            best = p.entity;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace lumora::media::cad
