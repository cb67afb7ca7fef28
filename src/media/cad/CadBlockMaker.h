#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

namespace lumora::media::cad {

class CadDrawing;

// Makes a block of the entities inside a window, as "生成块..." does: the entities wholly inside
// the window (not on layers that are locked, off or frozen) become the block, with their world
// coordinates and the base point given, and are replaced by one insert at that base point, so
// the drawing looks the same. Block, removal and insert are one undo step.
class CadBlockMaker
{
public:
    // Why `name` cannot name a new block of `drawing` (empty, too long, a character block
    // names may not hold, or taken), as a prompt; empty when it can.
    static QString nameProblem(const CadDrawing &drawing, const QString &name);

    // Makes the block; returns the number of entities it took (0: nothing was inside and
    // nothing changed).
    static int make(CadDrawing &drawing, const QString &name, const QPointF &base, const QRectF &window,
                    const QString &layer, const QString &undoText);
};

} // namespace lumora::media::cad
