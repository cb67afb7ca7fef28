/*
 * Implements layer-table changes as undo commands that snapshot the whole table and the current
 * layer, both before and after. The private constructor copies the present table into both
 * snapshots, and each factory edits only the after copy. redo and undo then install one snapshot
 * or the other through putLayers. A rename also rewrites matching entity layer names, in model
 * space and in every block, during redo. It records each old spelling so that undo can restore it.
 */
#include "media/cad/CadLayerCommand.h"

#include "media/cad/CadDrawing.h"

namespace lumora::media::cad {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

CadLayerCommand::CadLayerCommand(CadDrawing &drawing, const QString &text)
    : QUndoCommand(text), mDrawing(drawing), mBefore(drawing.layers()), mAfter(drawing.layers()),
      mCurrentBefore(drawing.current().layer), mCurrentAfter(drawing.current().layer)
{
}

CadLayerCommand::CadLayerCommand(CadDrawing &drawing, const CadLayer &after, const QString &text)
    : CadLayerCommand(drawing, text)
{
    // An existing layer is replaced in its own position, keeping the table order; a new name is
    // appended at the end.
    for (CadLayer &l : mAfter)
        if (sameName(l.name, after.name)) {
            l = after;
            return;
        }
    mAfter.append(after);
}

CadLayerCommand *CadLayerCommand::makeCurrent(CadDrawing &drawing, const QString &name, const QString &text)
{
    auto *c = new CadLayerCommand(drawing, text);
    // The current layer takes the table's own spelling of the name; a name not in the table leaves
    // the current layer unchanged.
    for (const CadLayer &l : c->mAfter)
        if (sameName(l.name, name))
            c->mCurrentAfter = l.name;
    return c;
}

CadLayerCommand *CadLayerCommand::remove(CadDrawing &drawing, const QString &name, const QString &text)
{
    auto *c = new CadLayerCommand(drawing, text);
    // removeIf drops every entry whose name matches without case.
    c->mAfter.removeIf([&](const CadLayer &l) { return sameName(l.name, name); });
    return c;
}

CadLayerCommand *CadLayerCommand::rename(CadDrawing &drawing, const QString &from, const QString &to,
                                         const QString &text)
{
    auto *c = new CadLayerCommand(drawing, text);
    c->mRenameFrom = from;
    c->mRenameTo = to;
    for (CadLayer &l : c->mAfter)
        if (sameName(l.name, from))
            l.name = to;
    // If the renamed layer was current, the current layer follows it to the new name.
    if (sameName(c->mCurrentAfter, from))
        c->mCurrentAfter = to;
    return c;
}

void CadLayerCommand::redo()
{
    if (!mRenameTo.isEmpty()) {
        // Cleared on each run because redo runs again after every undo; the entities are rescanned
        // then, not taken from an earlier run.
        mRenamed.clear();
        QVector<CadEntity> &es = mDrawing.entitiesRef();
        for (qsizetype i = 0; i < es.size(); ++i)
            if (sameName(es[i].layer, mRenameFrom)) {
                // Model-space entities are recorded with block -1; each record holds the layer
                // name as it was spelt.
                mRenamed.append({-1, int(i), es[i].layer});
                es[i].layer = mRenameTo;
            }
        QVector<CadBlock> &blocks = mDrawing.blocksRef();
        for (qsizetype b = 0; b < blocks.size(); ++b)
            for (qsizetype i = 0; i < blocks[b].entities.size(); ++i) {
                CadEntity &e = blocks[b].entities[i];
                if (sameName(e.layer, mRenameFrom)) {
                    mRenamed.append({int(b), int(i), e.layer});
                    e.layer = mRenameTo;
                }
            }
    }
    mDrawing.putLayers(mAfter, mCurrentAfter);
}

void CadLayerCommand::undo()
{
    QVector<CadEntity> &es = mDrawing.entitiesRef();
    QVector<CadBlock> &blocks = mDrawing.blocksRef();
    for (const Renamed &r : mRenamed) {
        // Records whose index no longer exists in the drawing are skipped, not written out of
        // range.
        if (r.block < 0 && r.entity < es.size())
            es[r.entity].layer = r.name;
        else if (r.block >= 0 && r.block < blocks.size() && r.entity < blocks[r.block].entities.size())
            blocks[r.block].entities[r.entity].layer = r.name;
    }
    // The table and the current layer come back from the snapshot taken at construction.
    mDrawing.putLayers(mBefore, mCurrentBefore);
}

} // namespace lumora::media::cad
