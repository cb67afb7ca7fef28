/*
 * Checks a block name against the drawing and turns the entities wholly inside a window into that
 * block. The block, the removal of the picked entities and the replacing insert are pushed as one
 * undo macro. make runs the name check again after picking, so an unusable name leaves the drawing
 * unchanged, just as an empty window does.
 */
#include "media/cad/CadBlockMaker.h"

#include "media/cad/CadBlockCommand.h"
#include "media/cad/CadBounds.h"
#include "media/cad/CadDrawing.h"
#include "media/cad/CadShapes.h"

#include <algorithm>

namespace lumora::media::cad {

QString CadBlockMaker::nameProblem(const CadDrawing &drawing, const QString &name)
{
    // Characters a block name may not contain; control characters below 32 are refused by the
    // separate test.
    static const QString bad = QStringLiteral("<>/\\\":;?*|,=`");
    if (name.isEmpty())
        return QStringLiteral("块名不能为空, 请重新输入:");
    if (name.size() > 255
        || std::any_of(name.begin(), name.end(), [](QChar c) { return bad.contains(c) || c < QChar(32); }))
        return QStringLiteral("块名含有无效字符, 请重新输入:");
    if (drawing.block(name))
        return QStringLiteral("块 \"%1\" 已存在, 请输入其他块名:").arg(name);
    return QString();
}

int CadBlockMaker::make(CadDrawing &drawing, const QString &name, const QPointF &base, const QRectF &area,
                        const QString &layer, const QString &undoText)
{
    const QRectF window = area.normalized();
    const QVector<CadEntity> &entities = drawing.entities();
    CadBounds bounds(drawing);
    QList<int> picked;
    CadBlock block;
    block.name = name;
    block.baseX = base.x();
    block.baseY = base.y();
    for (qsizetype i = 0; i < entities.size(); ++i) {
        const CadLayer *l = drawing.layer(entities[i].layer);
        if (l && (l->locked || l->off || l->frozen))
            continue;
        const QRectF box = bounds.ofEntity(entities[i]);
        // An entity with no extent is skipped, except a point, whose box is a null rectangle
        // standing at its position and is still tested against the window.
        if (box.isNull() && entities[i].kind != CadKind::Point)
            continue;
        if (box.left() >= window.left() && box.right() <= window.right() && box.top() >= window.top()
            && box.bottom() <= window.bottom()) {
            picked.append(int(i));
            block.entities.append(entities[i]);
        }
    }
    if (picked.isEmpty() || !nameProblem(drawing, name).isEmpty())
        return 0;
    QUndoStack &undo = drawing.undoStack();
    undo.beginMacro(undoText);
    undo.push(new CadBlockCommand(drawing, block, undoText));
    drawing.removeEntities(picked, undoText);
    // The insert at the base point with scale 1 and rotation 0 shows the block's entities where
    // they stood, since they kept their world coordinates.
    CadEntity in = CadShapes::insert(name, base, 1, 0);
    in.layer = layer;
    drawing.addEntities({in}, undoText);
    undo.endMacro();
    return int(picked.size());
}

} // namespace lumora::media::cad
