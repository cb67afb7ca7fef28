/*
 * Computes world bounding rectangles by mapping a few representative points of each entity through
 * a transform and growing a box around them. For an insert, add asks blockBox for the block's
 * extent in block coordinates and maps that box's corners through the insert's transform; blockBox
 * in turn calls add for each block entity. mBlockBoxes caches each block's box under its
 * lower-case name, and mOpen marks blocks being measured, so a block reached again inside its own
 * chain yields a null box. The cache lasts as long as one CadBounds object.
 */
#include "media/cad/CadBounds.h"

#include "media/cad/CadDrawing.h"
#include "media/cad/CadTextBox.h"

#include <QPolygonF>

#include <cmath>

namespace lumora::media::cad {

namespace {

// The first finite point sets a zero-size box, so `any`, not isNull, tells whether anything was
// added; points that map to infinity or NaN are dropped.
void addPoint(QRectF &box, bool &any, const QTransform &t, double x, double y)
{
    const QPointF p = t.map(QPointF(x, y));
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return;
    if (!any) {
        box = QRectF(p, QSizeF(0, 0));
        any = true;
    } else {
        box.setLeft(std::min(box.left(), p.x()));
        box.setRight(std::max(box.right(), p.x()));
        box.setTop(std::min(box.top(), p.y()));
        box.setBottom(std::max(box.bottom(), p.y()));
    }
}

bool layerShown(const CadDrawing &d, const QString &name)
{
    const CadLayer *l = d.layer(name);
    // A layer name missing from the table counts as shown.
    return !l || (!l->off && !l->frozen);
}

} // namespace

QTransform CadBounds::insertTransform(const CadEntity &e, double baseX, double baseY, int column,
                                      int row)
{
    const CadVertex p = e.points.value(0);
    // A block point is moved by minus the base, scaled, shifted to its array cell, rotated, then
    // moved to the insertion point; e.g. base (10,0), insertion (100,0), scale 2 maps (15,0) to
    // (110,0).
    QTransform t;
    t.translate(p.x, p.y);
    t.rotate(e.rotation);
    t.translate(column * e.columnSpacing, row * e.rowSpacing);
    t.scale(e.scaleX, e.scaleY);
    t.translate(-baseX, -baseY);
    return t;
}

QRectF CadBounds::blockBox(const QString &name, int depth) const
{
    const QString key = name.toLower();
    if (const auto it = mBlockBoxes.constFind(key); it != mBlockBoxes.cend())
        return *it;
    const CadBlock *b = mDrawing.block(name);
    // A block already open higher in the chain counts as empty, and that null result is not
    // cached.
    if (!b || mOpen.contains(key))
        return {};
    mOpen.insert(key);
    QRectF box;
    bool any = false;
    for (const CadEntity &child : b->entities)
        if (layerShown(mDrawing, child.layer))
            add(box, any, child, QTransform(), depth);
    mOpen.remove(key);
    if (!any)
        box = QRectF();
    else if (box.width() == 0 && box.height() == 0)
        box.setSize(QSizeF(1e-9, 1e-9));  // a single point still counts
    mBlockBoxes.insert(key, box);
    return box;
}

QRectF CadBounds::ofEntities(const QVector<CadEntity> &entities) const
{
    QRectF box;
    bool any = false;
    for (const CadEntity &e : entities)
        if (layerShown(mDrawing, e.layer))
            add(box, any, e, QTransform(), 0);
    return box;
}

// Unlike ofEntities, the entity's own layer is not checked here; hidden layers inside blocks still
// drop out.
QRectF CadBounds::ofEntity(const CadEntity &e) const
{
    QRectF box;
    bool any = false;
    add(box, any, e, QTransform(), 0);
    return box;
}

void CadBounds::add(QRectF &box, bool &boxAny, const CadEntity &e, const QTransform &t,
                    int depth) const
{
    QRectF own;
    bool any = false;
    auto corners = [&](double x0, double y0, double x1, double y1) {
        addPoint(own, any, t, x0, y0);
        addPoint(own, any, t, x1, y0);
        addPoint(own, any, t, x0, y1);
        addPoint(own, any, t, x1, y1);
    };
    switch (e.kind) {
    case CadKind::Arc:
    // An arc is bounded by its whole circle.
    case CadKind::Circle:
        if (!e.points.isEmpty())
            corners(e.points[0].x - e.radius, e.points[0].y - e.radius, e.points[0].x + e.radius,
                    e.points[0].y + e.radius);
        break;
    case CadKind::Ellipse:
        if (e.points.size() >= 2) {
            // A circle of the major-axis length bounds the ellipse at any rotation and ratio,
            // giving a looser box.
            const double r = std::hypot(e.points[1].x, e.points[1].y);
            corners(e.points[0].x - r, e.points[0].y - r, e.points[0].x + r, e.points[0].y + r);
        }
        break;
    case CadKind::Text:
    case CadKind::MText:
        // The box the text is drawn in (measured in the font it is drawn with); an empty text
        // still stands at its insertion point.
        for (const QPointF &corner : CadTextBox::outline(e))
            addPoint(own, any, t, corner.x(), corner.y());
        if (!any && !e.points.isEmpty())
            addPoint(own, any, t, e.points[0].x, e.points[0].y);
        break;
    case CadKind::Hatch:
        for (const CadHatchLoop &loop : e.loops)
            for (const CadHatchEdge &edge : loop.edges) {
                // Arc edges add their whole circle's box; any other edge type adds its two end
                // points.
                if (edge.type == 2)
                    corners(edge.cx - edge.radius, edge.cy - edge.radius, edge.cx + edge.radius,
                            edge.cy + edge.radius);
                else {
                    addPoint(own, any, t, edge.x1, edge.y1);
                    addPoint(own, any, t, edge.x2, edge.y2);
                }
            }
        break;
    case CadKind::Image:
        if (e.points.size() >= 3) {
            const CadVertex p = e.points[0], u = e.points[1], v = e.points[2];
            addPoint(own, any, t, p.x, p.y);
            // u and v are per-pixel vectors, so scaling them by width and height in pixels reaches
            // the image's far corners.
            addPoint(own, any, t, p.x + u.x * e.width, p.y + u.y * e.width);
            addPoint(own, any, t, p.x + v.x * e.height, p.y + v.y * e.height);
            addPoint(own, any, t, p.x + u.x * e.width + v.x * e.height,
                     p.y + u.y * e.width + v.y * e.height);
        }
        break;
    case CadKind::Insert: {
        const CadBlock *b = mDrawing.block(e.name);
        if (!b || depth >= kMaxDepth)
            break;
        const QRectF inner = blockBox(b->name, depth + 1);
        if (inner.isNull())
            break;
        // The corner copies of an array give its extent.
        const int cols[] = {0, std::max(0, e.columns - 1)};
        const int rows[] = {0, std::max(0, e.rows - 1)};
        // Offsets grow linearly with column and row, so corner copies bound all copies; 3 columns
        // and 2 rows map (0,0), (0,1), (2,0), (2,1).
        for (int c : cols)
            for (int r : rows) {
                // The insert's transform is applied before the outer `t`, so nested inserts
                // compose from the block outward.
                const QTransform bt = insertTransform(e, b->baseX, b->baseY, c, r) * t;
                addPoint(own, any, bt, inner.left(), inner.top());
                addPoint(own, any, bt, inner.right(), inner.top());
                addPoint(own, any, bt, inner.left(), inner.bottom());
                addPoint(own, any, bt, inner.right(), inner.bottom());
            }
        break;
    }
    default:
        // The remaining kinds count their vertices only; polyline bulge arcs are not added.
        for (const CadVertex &v : e.points)
            addPoint(own, any, t, v.x, v.y);
        break;
    }
    if (!any)
        return;
    if (!boxAny) {
        box = own;
        boxAny = true;
    } else
        box = QRectF(QPointF(std::min(box.left(), own.left()), std::min(box.top(), own.top())),
                     QPointF(std::max(box.right(), own.right()), std::max(box.bottom(), own.bottom())));
}

} // namespace lumora::media::cad
