/*
 * Keeps the view's selection as an ordered index list with a matching set for lookups, and draws
 * its highlight. Picks and windows go through the `CadSelector` made for the current drawing;
 * `add` merges or removes the results and calls `onChanged` only on a real change. The drawing's
 * `changed` signal invalidates the highlight and empties the selection whenever the entity count
 * changes. `paint` redraws the dashed outlines into a cached image only when the selection, the
 * view size, the visible area or the scale changed, and draws the cached image otherwise.
 */
#include "media/ui/CadSelectionSet.h"

#include "media/cad/CadBounds.h"
#include "media/cad/CadDrawing.h"
#include "media/cad/CadSelector.h"
#include "media/cad/CadShape.h"
#include "media/ui/CadView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace lumora::media::ui {

using cad::CadEntity;
using cad::CadKind;

CadSelectionSet::CadSelectionSet() = default;

CadSelectionSet::~CadSelectionSet()
{
    // The connection's lambda captures `this`, so it is cut before the object goes.
    QObject::disconnect(mConnection);
}

void CadSelectionSet::setDrawing(cad::CadDrawing *drawing)
{
    // Same drawing with a selector already made, or no drawing either time: nothing to redo, and
    // the selection survives.
    if (drawing == mDrawing && (mSelector || !drawing))
        return;
    QObject::disconnect(mConnection);
    mDrawing = drawing;
    mSelector.reset(drawing ? new cad::CadSelector(*drawing) : nullptr);
    mEntityCount = drawing ? drawing->entities().size() : 0;
    if (drawing)
        mConnection = QObject::connect(drawing, &cad::CadDrawing::changed, [this] { drawingChanged(); });
    clear();
    mHighlightValid = false;
}

void CadSelectionSet::drawingChanged()
{
    mHighlightValid = false;
    const qsizetype count = mDrawing ? mDrawing->entities().size() : 0;
    // A changed count means indices may now name other entities, so the selection is dropped. With
    // the same count it is kept.
    if (count != mEntityCount) {
        mEntityCount = count;
        clear();
    }
}

bool CadSelectionSet::add(const QList<int> &found, bool remove)
{
    bool changed = false;
    if (remove) {
        // One pass over the selection, however many leave it.
        QSet<int> leaving;
        // With `remove`, only indices actually in the set count as changes.
        for (int i : found)
            if (mSet.remove(i))
                leaving.insert(i);
        changed = !leaving.isEmpty();
        if (changed)
            mIndices.removeIf([&leaving](int i) { return leaving.contains(i); });
    } else {
        // New indices are appended in the order chosen; ones already selected are ignored.
        for (int i : found)
            if (!mSet.contains(i)) {
                mSet.insert(i);
                mIndices.append(i);
                changed = true;
            }
    }
    if (changed) {
        mHighlightValid = false;
        if (onChanged)
            onChanged();
    }
    return changed;
}

int CadSelectionSet::entityAt(const QPointF &world, double tolerance)
{
    // -1 when there is no drawing, so `pick` then selects nothing.
    return mSelector && mDrawing ? mSelector->pick(world, tolerance) : -1;
}

bool CadSelectionSet::pick(const QPointF &world, double tolerance, bool remove)
{
    const int i = entityAt(world, tolerance);
    return i >= 0 && add({i}, remove);
}

bool CadSelectionSet::area(const QRectF &world, bool crossing, bool remove)
{
    if (!mSelector || !mDrawing)
        return false;
    // Normalized, so a window dragged leftward or upward still covers the same area.
    const QRectF r = world.normalized();
    return add(crossing ? mSelector->crossing(r) : mSelector->window(r), remove);
}

bool CadSelectionSet::set(const QList<int> &indices)
{
    const qsizetype count = mDrawing ? mDrawing->entities().size() : 0;
    QList<int> valid;
    QSet<int> seen;
    // Out-of-range and repeated indices are dropped, keeping the first occurrence.
    for (int i : indices)
        if (i >= 0 && i < count && !seen.contains(i)) {
            seen.insert(i);
            valid.append(i);
        }
    // The same indices in the same order are no change and send no `onChanged`.
    if (valid == mIndices)
        return false;
    mIndices = std::move(valid);
    mSet = std::move(seen);
    mHighlightValid = false;
    if (onChanged)
        onChanged();
    return true;
}

bool CadSelectionSet::clear()
{
    if (mIndices.isEmpty())
        return false;
    mIndices.clear();
    mSet.clear();
    mHighlightValid = false;
    if (onChanged)
        onChanged();
    return true;
}

void CadSelectionSet::paint(QPainter &painter, const CadView &view)
{
    if (mIndices.isEmpty() || !mDrawing)
        return;
    const QSize size = view.size();
    const QPointF origin = view.pixelToWorld(QPointF(0, 0));
    const QPointF corner = view.pixelToWorld(QPointF(size.width(), size.height()));
    // The cache is compared at device pixels, and any pan or zoom alters the world corners or the
    // scale, forcing a redraw.
    if (!mHighlightValid || mHighlight.size() != size * view.devicePixelRatioF() || origin != mHighlightOrigin
        || corner != mHighlightCorner || view.scale() != mHighlightScale) {
        const qreal ratio = view.devicePixelRatioF();
        mHighlight = QImage(size * ratio, QImage::Format_ARGB32_Premultiplied);
        mHighlight.setDevicePixelRatio(ratio);
        mHighlight.fill(Qt::transparent);
        QPainter p(&mHighlight);
        // Aliased: a dashed outline over the picture needs no smoothing.
        QPen pen(QColor(0, 90, 255), 2, Qt::DashLine);
        pen.setCosmetic(true);
        pen.setDashPattern({3, 3});  // in pen widths: 6 pixels drawn, 6 left open
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Top-left and bottom-right pixels map to opposite world corners; `normalized` orders them
        // whichever way the y axis runs.
        const QRectF visible = QRectF(QPointF(origin.x(), corner.y()), QPointF(corner.x(), origin.y())).normalized();
        // Each plain entity and each copy of a block counts against `kMaxHighlighted`; once the
        // budget is spent, the rest are not drawn.
        int budget = kMaxHighlighted;
        const cad::CadBounds bounds(*mDrawing);  // one for all, so each block's extent is found once
        const QVector<CadEntity> &entities = mDrawing->entities();
        for (int i : std::as_const(mIndices)) {
            if (budget <= 0)
                break;
            if (i < 0 || i >= entities.size())
                continue;
            const CadEntity &e = entities[i];
            // A layer turned off or frozen since the choice hides its entities' highlight too.
            if (!cad::CadSelector::selectable(*mDrawing, e.layer))
                continue;
            // Entities far outside the view are passed over by their extent.
            const QRectF box = e.kind == CadKind::Insert ? bounds.ofEntity(e) : QRectF();
            // Only block references are tested against the view; other entities are drawn and
            // clipped by the painter. A reference with no extent is skipped.
            if (e.kind == CadKind::Insert && (box.isNull() || !box.intersects(visible.adjusted(-1, -1, 1, 1))))
                continue;
            drawOutline(p, view, e, QTransform(), 0, budget);
        }
        mHighlightOrigin = origin;
        mHighlightCorner = corner;
        mHighlightScale = view.scale();
        mHighlightValid = true;
    }
    painter.drawImage(QPointF(0, 0), mHighlight);
}

void CadSelectionSet::drawOutline(QPainter &painter, const CadView &view, const CadEntity &e, const QTransform &t,
                                  int depth, int &budget)
{
    if (budget <= 0)
        return;
    if (e.kind != CadKind::Insert) {
        --budget;
        const cad::CadShape shape = cad::CadShape::of(e, t);
        QPainterPath path;
        for (const QLineF &s : shape.segments) {
            path.moveTo(view.worldToPixel(s.p1()));
            path.lineTo(view.worldToPixel(s.p2()));
        }
        for (const cad::CadShape::Arc &a : shape.arcs) {
            // Enough pieces for the arc to look round at the view's scale, bounded.
            const double length = std::abs(a.sweep) * a.r * view.scale();
            // About one piece per 4 pixels of arc, between 8 and 256. Example: a quarter circle of
            // radius 10 at 5 pixels per unit is about 78.5 pixels long, which gives 19 pieces.
            const int pieces = std::clamp(int(length / 4), 8, 256);
            for (int k = 0; k <= pieces; ++k) {
                const double angle = a.start + a.sweep * k / pieces;
                const QPointF px = view.worldToPixel(QPointF(a.cx + a.r * std::cos(angle), a.cy + a.r * std::sin(angle)));
                if (k == 0)
                    path.moveTo(px);
                else
                    path.lineTo(px);
            }
        }
        for (const QPolygonF &ring : shape.rings) {
            QPolygonF px;
            px.reserve(ring.size());
            for (const QPointF &q : ring)
                px.append(view.worldToPixel(q));
            path.addPolygon(px);
            // Closing each ring draws the edge from its last point back to its first.
            path.closeSubpath();
        }
        painter.drawPath(path);
        return;
    }
    const cad::CadBlock *b = mDrawing->block(e.name);
    // An unknown block or a reference nested `kMaxDepth` deep draws nothing, which also ends
    // blocks that contain themselves.
    if (!b || depth >= cad::CadBounds::kMaxDepth)
        return;
    // Zero rows or columns still mean one copy.
    for (int r = 0; r < std::max(1, e.rows) && budget > 0; ++r)
        for (int c = 0; c < std::max(1, e.columns) && budget > 0; ++c) {
            --budget;  // a copy counts, so that a large array of an empty block ends too
            // The copy's own transform is applied before the parent's `t`, so nested blocks
            // compose from the inside out.
            const QTransform bt = cad::CadBounds::insertTransform(e, b->baseX, b->baseY, c, r) * t;
            for (const CadEntity &child : b->entities) {
                if (budget <= 0)
                    break;
                drawOutline(painter, view, child, bt, depth + 1, budget);
            }
        }
}

} // namespace lumora::media::ui
