#pragma once

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QTransform>

#include <functional>
#include <memory>

class QPainter;

namespace lumora::media::cad {
class CadDrawing;
class CadSelector;
struct CadEntity;
}

namespace lumora::media::ui {

class CadView;

// The entities selected in the drawing view (indices into the drawing's entities, in the order
// they were chosen) and their highlight. A click adds the entity under it, a window or crossing
// adds what it holds; with `remove` they leave the selection instead. When the drawing gains or
// loses entities (an erase, an undo) the indices no longer name the same entities, so the
// selection empties; a change in place (a property, a move) keeps it.
//
// The highlight draws the selected entities' outlines dashed in blue over the view's kept
// picture. It is drawn into an image kept until the selection, the drawing or the view changes,
// so the overlay's repaints on every mouse move cost a copy only, and at most
// `kMaxHighlighted` outlines are drawn however many entities are selected.
class CadSelectionSet
{
public:
    static constexpr int kMaxHighlighted = 20'000;

    CadSelectionSet();
    ~CadSelectionSet();
    CadSelectionSet(const CadSelectionSet &) = delete;
    CadSelectionSet &operator=(const CadSelectionSet &) = delete;

    // Follows this drawing (null for none); the selection empties when it is another one.
    void setDrawing(cad::CadDrawing *drawing);

    const QList<int> &indices() const { return mIndices; }
    bool isEmpty() const { return mIndices.isEmpty(); }
    bool contains(int index) const { return mSet.contains(index); }

    // Each returns whether the selection changed.
    bool pick(const QPointF &world, double tolerance, bool remove);
    // `crossing`: the entities inside or crossing the rectangle; else those entirely inside.
    bool area(const QRectF &world, bool crossing, bool remove);
    bool set(const QList<int> &indices);
    bool clear();

    // The index of the entity under the point (-1 for none), the selection left as it is.
    int entityAt(const QPointF &world, double tolerance);

    // Called whenever the selection changes, by a call here or because the drawing changed.
    std::function<void()> onChanged;

    // Paints the highlight of the selection over the view.
    void paint(QPainter &painter, const CadView &view);

private:
    bool add(const QList<int> &found, bool remove);
    void drawingChanged();
    void drawOutline(QPainter &painter, const CadView &view, const cad::CadEntity &e, const QTransform &t,
                     int depth, int &budget);

    QPointer<cad::CadDrawing> mDrawing;
    QMetaObject::Connection mConnection;
    std::unique_ptr<cad::CadSelector> mSelector;
    qsizetype mEntityCount = 0;
    QList<int> mIndices;
    QSet<int> mSet;
    // The kept highlight and what it was drawn for.
    QImage mHighlight;
    bool mHighlightValid = false;
    QPointF mHighlightOrigin, mHighlightCorner;
    double mHighlightScale = 0;
};

} // namespace lumora::media::ui
