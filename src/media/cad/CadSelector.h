#pragma once

#include "media/cad/CadEntity.h"

#include <QList>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTransform>

namespace lumora::media::cad {

struct CadBlock;
class CadDrawing;

// Finds entities of model space by a click or a window, as a CAD program does: entities on
// layers that are off or frozen cannot be selected; those on locked layers can (the modify
// commands leave them untouched and count them). Positions and tolerances are in drawing units.
//  - `pick`: the entity whose outline passes nearest to the point, within the tolerance; a
//    click inside a text's box counts as on it; a click inside a hatch, solid or picture picks
//    it when no outline is near (the topmost of several).
//  - `window`: the entities lying entirely inside the rectangle.
//  - `crossing`: the entities inside the rectangle or crossing its edge.
// Inserts are tested through their block's entities (nested, arrays too). Every entity's extent
// is kept as a prefilter, rebuilt after the drawing changes, so a click and a window over the
// 50,000-entity drawing look at the few entities near them only.
class CadSelector
{
public:
    explicit CadSelector(const CadDrawing &drawing);
    ~CadSelector();
    CadSelector(const CadSelector &) = delete;
    CadSelector &operator=(const CadSelector &) = delete;

    // The index of the entity picked; -1 when none.
    int pick(const QPointF &point, double tolerance) const;
    QList<int> window(const QRectF &rect) const;
    QList<int> crossing(const QRectF &rect) const;

    // Whether entities on this layer can be selected (neither off nor frozen) and modified
    // (also not locked). An unknown layer counts as an ordinary one.
    static bool selectable(const CadDrawing &drawing, const QString &layer);
    static bool modifiable(const CadDrawing &drawing, const QString &layer);

    // Forgets the kept extents (also done whenever the drawing emits `changed`).
    void invalidate() { mStale = true; }

private:
    struct Hit
    {
        double outline = -1;  // distance to the nearest outline; negative when none
        bool inArea = false;
    };
    void rebuild() const;
    Hit hit(const CadEntity &e, const QTransform &t, const QPointF &p, double tol, int depth) const;
    // mode 0: within, 1: touches.
    bool test(const CadEntity &e, const QTransform &t, const QRectF &r, int mode, int depth) const;
    QList<int> inRect(const QRectF &rect, int mode) const;

    const CadDrawing &mDrawing;
    QMetaObject::Connection mConnection;
    mutable bool mStale = true;
    mutable QVector<QRectF> mBoxes;  // null: not selectable
    mutable QList<const CadBlock *> mOpen;
};

} // namespace lumora::media::cad
