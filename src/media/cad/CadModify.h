#pragma once

#include <QList>
#include <QPointF>
#include <QString>

namespace lumora::media::cad {

class CadDrawing;

// What a modify command did: the entities that now hold its result (the moved ones, the new
// copies, offsets and pieces; none after an erase), how many selected entities sat on a locked
// layer (or one off or frozen) and were left alone, and how many could not take the command (an
// offset or explode of a kind that has none, an offset that would shrink to nothing).
struct CadModifyResult
{
    QList<int> indices;
    int locked = 0;
    int skipped = 0;
};

// The modify commands of the drawing editor on a selection (indices into the drawing's
// entities; invalid and repeated ones are ignored). Each is one undo step named by its caption;
// nothing is pushed when nothing changes.
class CadModify
{
public:
    static CadModifyResult move(CadDrawing &d, const QList<int> &selection, const QPointF &from, const QPointF &to);
    static CadModifyResult copy(CadDrawing &d, const QList<int> &selection, const QPointF &from, const QPointF &to);
    static CadModifyResult rotate(CadDrawing &d, const QList<int> &selection, const QPointF &base, double degrees);
    // `factor` must be positive and finite; anything else changes nothing.
    static CadModifyResult scale(CadDrawing &d, const QList<int> &selection, const QPointF &base, double factor);
    // Mirrors in the line through a and b: the mirrored copies are added, or with `eraseSource`
    // they replace the originals.
    static CadModifyResult mirror(CadDrawing &d, const QList<int> &selection, const QPointF &a, const QPointF &b,
                                  bool eraseSource = false);
    static CadModifyResult erase(CadDrawing &d, const QList<int> &selection);
    // A parallel copy of each line, arc, circle and polyline at `distance` on the side of `side`.
    static CadModifyResult offset(CadDrawing &d, const QList<int> &selection, double distance, const QPointF &side);
    // Breaks polylines, inserts and dimensions up; their pieces go to the end of the drawing.
    static CadModifyResult explode(CadDrawing &d, const QList<int> &selection);
};

} // namespace lumora::media::cad
