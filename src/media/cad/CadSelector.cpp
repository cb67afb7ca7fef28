/*
 * Selects model-space entities by a click or a rectangle. The extent of every entity is kept in
 * mBoxes. It is rebuilt lazily once the drawing's changed signal marks it stale, and pick, window
 * and crossing use it to skip far entities before calling hit or test. Those two build a CadShape
 * for plain entities. For inserts they recurse into the block's entities, composing the insert's
 * transform onto the outer one. mOpen holds the blocks currently being entered, so a block that
 * reaches itself again, or nesting past CadBounds::kMaxDepth, yields nothing. For arrays only the
 * copies whose offset can reach the point or rectangle are visited.
 */
#include "media/cad/CadSelector.h"

#include "media/cad/CadBounds.h"
#include "media/cad/CadDrawing.h"
#include "media/cad/CadShape.h"

#include <cmath>

namespace lumora::media::cad {

namespace {

// Array copies tested at most for one insert; a larger array counts by its extent.
constexpr qint64 kMaxCopies = 4096;

// Edges are closed intervals, so rectangles that only share an edge or a corner count as
// overlapping.
bool overlaps(const QRectF &a, const QRectF &b)
{
    return a.left() <= b.right() && a.right() >= b.left() && a.top() <= b.bottom() && a.bottom() >= b.top();
}

// Inclusive on every side, so a box lying on the rectangle's edge is still inside.
bool inside(const QRectF &a, const QRectF &outer)
{
    return a.left() >= outer.left() && a.right() <= outer.right() && a.top() >= outer.top()
           && a.bottom() <= outer.bottom();
}

// The copies k in [0, count) whose offset k * spacing lies in [lo, hi].
std::pair<int, int> copyRange(double lo, double hi, double spacing, int count)
{
    // A single copy, zero spacing or a non-finite spacing leaves only copy 0 to test.
    if (count <= 1 || spacing == 0 || !std::isfinite(spacing))
        return {0, 0};
    // Dividing by a negative spacing reverses the bounds, hence the swap.
    double a = lo / spacing, b = hi / spacing;
    if (a > b)
        std::swap(a, b);
    // A quotient that overflows to infinity cannot narrow the range, so every copy is kept.
    if (!std::isfinite(a) || !std::isfinite(b))
        return {0, count - 1};
    // The 1e-9 slack keeps a copy whose offset falls exactly on a bound. Example: lo 5, hi 25,
    // spacing 10, count 3 give a 0.5 and b 2.5, so copies 1 to 2. Lo -30 and hi -10 give first 0
    // and last -1, an empty range the callers' loops skip.
    const double first = std::max(0.0, std::ceil(a - 1e-9)), last = std::min(double(count - 1), std::floor(b + 1e-9));
    return {int(first), int(last)};
}

// The frame the copies of an array are laid out in: insertion point and rotation.
QTransform arrayFrame(const CadEntity &insert, const QTransform &t)
{
    // With no points, value(0) yields a default-constructed vertex.
    const CadVertex p = insert.points.value(0);
    // The rotation, in degrees, acts first in the insert's local frame, then the move to the
    // insertion point, then the outer transform t.
    return QTransform().translate(p.x, p.y).rotate(insert.rotation) * t;
}

// The block's extent in the array frame of copy (0, 0): scaled, relative to the base point.
QRectF scaledBlockBox(const CadEntity &insert, const CadBlock &b, const QRectF &blockBox)
{
    // Maps a block point p to scale × (p − base), so the box is where copy (0, 0) lies before
    // rotation and placement.
    const QTransform s = QTransform().scale(insert.scaleX, insert.scaleY).translate(-b.baseX, -b.baseY);
    return s.mapRect(blockBox);
}

} // namespace

CadSelector::CadSelector(const CadDrawing &drawing) : mDrawing(drawing)
{
    // A change to the drawing only marks the extents stale; the work waits for the next query.
    mConnection = QObject::connect(&drawing, &CadDrawing::changed, [this] { mStale = true; });
}

CadSelector::~CadSelector()
{
    // The lambda captures this, so the connection must end before the selector does.
    QObject::disconnect(mConnection);
}

bool CadSelector::selectable(const CadDrawing &d, const QString &layer)
{
    const CadLayer *l = d.layer(layer);
    // A layer the drawing does not know gives null and counts as selectable.
    return !l || (!l->off && !l->frozen);
}

bool CadSelector::modifiable(const CadDrawing &d, const QString &layer)
{
    const CadLayer *l = d.layer(layer);
    return !l || (!l->off && !l->frozen && !l->locked);
}

void CadSelector::rebuild() const
{
    if (!mStale)
        return;
    const QVector<CadEntity> &es = mDrawing.entities();
    // One slot per entity keeps indices aligned with entities(). Unselectable entities keep a
    // default null rectangle, which pick and inRect skip.
    mBoxes = QVector<QRectF>(es.size());
    const CadBounds bounds(mDrawing);
    for (qsizetype i = 0; i < es.size(); ++i) {
        const CadEntity &e = es[i];
        if (!selectable(mDrawing, e.layer))
            continue;
        // CadShape::of builds nothing for an insert, so inserts take their extent from CadBounds.
        mBoxes[i] = e.kind == CadKind::Insert ? bounds.ofEntity(e) : CadShape::of(e).extent();
    }
    mStale = false;
}

CadSelector::Hit CadSelector::hit(const CadEntity &e, const QTransform &t, const QPointF &p, double tol,
                                  int depth) const
{
    Hit best;
    if (!selectable(mDrawing, e.layer))
        return best;
    if (e.kind != CadKind::Insert) {
        const CadShape s = CadShape::of(e, t);
        const double d = s.outlineDistance(p);
        // A hit within the tolerance records its distance. A point inside a solidArea (a text box)
        // counts as distance 0; inside any other area it only sets inArea.
        if (d <= tol)
            best.outline = d;
        if (!s.rings.isEmpty() && s.areaContains(p)) {
            if (s.solidArea)
                best.outline = 0;
            else
                best.inArea = true;
        }
        return best;
    }
    const CadBlock *b = mDrawing.block(e.name);
    // A missing block, nesting too deep, or a block already being entered higher up the recursion
    // gives an empty hit, which ends cycles.
    if (!b || depth >= CadBounds::kMaxDepth || mOpen.contains(b))
        return best;
    const QRectF blockBox = CadBounds(mDrawing).ofEntities(b->entities);
    if (b->entities.isEmpty())
        return best;
    // Pushed before recursing and popped before returning; no return lies between, so mOpen stays
    // balanced.
    mOpen.append(b);
    // Only the copies of an array near the point are looked at.
    const QTransform frame = arrayFrame(e, t);
    bool invertible = false;
    const QTransform back = frame.inverted(&invertible);
    std::pair<int, int> cols{0, std::max(0, e.columns - 1)}, rows{0, std::max(0, e.rows - 1)};
    // With a singular frame the point cannot be brought into array coordinates, so the full
    // default ranges stay.
    if (invertible) {
        const QPointF q = back.map(p);
        // The frame adds only rotation and translation to t, so dividing by t's linear scale,
        // sqrt|det|, puts the tolerance in frame units. Example: t scaling by 2 has det 4 and
        // turns tol 1 into 0.5. The 1e-300 floor avoids dividing by zero.
        const double tolLocal = tol / std::max(std::sqrt(std::abs(t.determinant())), 1e-300);
        const QRectF box = scaledBlockBox(e, *b, blockBox);
        // Copy c spans [c·spacing + box.left, c·spacing + box.right]. It can come within tolLocal
        // of q.x only when c·spacing lies in [q.x − box.right − tolLocal, q.x − box.left +
        // tolLocal]. Rows work the same way in y.
        cols = copyRange(q.x() - box.right() - tolLocal, q.x() - box.left() + tolLocal, e.columnSpacing, e.columns);
        rows = copyRange(q.y() - box.bottom() - tolLocal, q.y() - box.top() + tolLocal, e.rowSpacing, e.rows);
    }
    // Counts the copies visited, row by row; once 4096 are tested, no further copy is looked at.
    qint64 tested = 0;
    for (int r = rows.first; r <= rows.second && tested < kMaxCopies; ++r)
        for (int c = cols.first; c <= cols.second && tested < kMaxCopies; ++c, ++tested) {
            const QTransform bt = CadBounds::insertTransform(e, b->baseX, b->baseY, c, r) * t;
            for (const CadEntity &child : b->entities) {
                const Hit h = hit(child, bt, p, tol, depth + 1);
                // Keeps the smallest non-negative distance over every child of every copy visited.
                if (h.outline >= 0 && (best.outline < 0 || h.outline < best.outline))
                    best.outline = h.outline;
                best.inArea = best.inArea || h.inArea;
            }
        }
    mOpen.removeLast();
    return best;
}

bool CadSelector::test(const CadEntity &e, const QTransform &t, const QRectF &r, int mode, int depth) const
{
    if (!selectable(mDrawing, e.layer))
        return false;
    if (e.kind != CadKind::Insert) {
        const CadShape s = CadShape::of(e, t);
        return mode == 0 ? s.within(r) : s.touches(r);
    }
    const CadBlock *b = mDrawing.block(e.name);
    if (!b || depth >= CadBounds::kMaxDepth || mOpen.contains(b))
        return false;
    mOpen.append(b);
    bool result = false;
    // With one column or row the corner indices repeat, so the same copy may be tested twice.
    const int lastCol = std::max(0, e.columns - 1), lastRow = std::max(0, e.rows - 1);
    if (mode == 0) {
        // The corner copies reach furthest in every direction.
        bool anyChild = false;
        result = true;
        for (int c : {0, lastCol})
            for (int row : {0, lastRow}) {
                const QTransform bt = CadBounds::insertTransform(e, b->baseX, b->baseY, c, row) * t;
                for (const CadEntity &child : b->entities) {
                    // Children on hidden layers are passed over rather than failing the window.
                    if (!selectable(mDrawing, child.layer))
                        continue;
                    anyChild = true;
                    // Once result is false, && skips the remaining recursive tests.
                    result = result && test(child, bt, r, 0, depth + 1);
                }
            }
        // Without anyChild, an insert whose block has no selectable child would count as within
        // every window.
        result = result && anyChild;
    } else {
        const QTransform frame = arrayFrame(e, t);
        bool invertible = false;
        const QTransform back = frame.inverted(&invertible);
        std::pair<int, int> cols{0, lastCol}, rows{0, lastRow};
        if (invertible) {
            // mapRect returns the bounding box of the mapped rectangle, so under rotation the copy
            // ranges may hold extra copies but miss none.
            const QRectF local = back.mapRect(r);
            const QRectF box = scaledBlockBox(e, *b, CadBounds(mDrawing).ofEntities(b->entities));
            cols = copyRange(local.left() - box.right(), local.right() - box.left(), e.columnSpacing, e.columns);
            rows = copyRange(local.top() - box.bottom(), local.bottom() - box.top(), e.rowSpacing, e.rows);
        }
        // qint64 keeps the product from overflowing int. An empty range on either axis gives a
        // count of zero or less, and the loops below do nothing.
        const qint64 copies = qint64(cols.second - cols.first + 1) * (rows.second - rows.first + 1);
        if (copies > kMaxCopies) {
            result = true;  // the extent already overlaps; too many copies to look at one by one
        } else {
            // Stops at the first copy with a touching child.
            for (int row = rows.first; row <= rows.second && !result; ++row)
                for (int c = cols.first; c <= cols.second && !result; ++c) {
                    const QTransform bt = CadBounds::insertTransform(e, b->baseX, b->baseY, c, row) * t;
                    for (const CadEntity &child : b->entities)
                        if (test(child, bt, r, 1, depth + 1)) {
                            result = true;
                            break;
                        }
                }
        }
    }
    mOpen.removeLast();
    return result;
}

int CadSelector::pick(const QPointF &p, double tol) const
{
    rebuild();
    // !(tol >= 0) also turns away a NaN tolerance.
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !(tol >= 0))
        return -1;
    const QVector<CadEntity> &es = mDrawing.entities();
    int best = -1, area = -1;
    double bestDistance = 0;
    for (qsizetype i = 0; i < es.size(); ++i) {
        const QRectF &box = mBoxes[i];
        // The extent grown by tol on every side is the prefilter; a null box marks an unselectable
        // entity.
        if (box.isNull() || p.x() < box.left() - tol || p.x() > box.right() + tol || p.y() < box.top() - tol
            || p.y() > box.bottom() + tol)
            continue;
        const Hit h = hit(es[i], QTransform(), p, tol, 0);
        // With <=, a later entity wins a tie, so among equally near outlines the last in drawing
        // order is picked.
        if (h.outline >= 0 && (best < 0 || h.outline <= bestDistance)) {
            best = int(i);
            bestDistance = h.outline;
        }
        // The last entity whose area holds the point is remembered, but it is returned only when
        // no outline was near.
        if (h.inArea)
            area = int(i);
    }
    return best >= 0 ? best : area;
}

QList<int> CadSelector::window(const QRectF &rect) const
{
    return inRect(rect, 0);
}

QList<int> CadSelector::crossing(const QRectF &rect) const
{
    return inRect(rect, 1);
}

QList<int> CadSelector::inRect(const QRectF &rect, int mode) const
{
    rebuild();
    // normalized gives a rectangle dragged leftward or upward a positive width and height.
    const QRectF r = rect.normalized();
    const QVector<CadEntity> &es = mDrawing.entities();
    QList<int> found;
    for (qsizetype i = 0; i < es.size(); ++i) {
        const QRectF &box = mBoxes[i];
        if (box.isNull() || !overlaps(box, r))
            continue;
        // An entity's extent inside the rectangle decides, but for an insert in a window: its
        // extent counts every copy of its block whole, its block may hold less.
        const bool taken = es[i].kind == CadKind::Insert && mode == 0
                               ? test(es[i], QTransform(), r, 0, 0)
                               : inside(box, r) || (mode == 1 && test(es[i], QTransform(), r, 1, 0));
        if (taken)
            found.append(int(i));
    }
    return found;
}

} // namespace lumora::media::cad
