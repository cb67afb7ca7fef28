#pragma once

#include "media/cad/CadEntity.h"
#include "media/cad/CadBlock.h"
#include "media/cad/CadCurrentStyle.h"
#include "media/cad/CadLayer.h"
#include "media/cad/CadLinetype.h"
#include "media/cad/CadTextStyle.h"

#include <QObject>
#include <QRectF>
#include <QUndoStack>

namespace lumora::media::cad {

// One drawing: its tables (layers, linetypes, text styles, blocks) and the entities of model
// space, with the undo stack every change goes through. The editing functions push one undo
// command each; the direct setters (`entitiesRef`, `setLayers` ...) are for readers building a
// drawing from a file, before anything can be undone. `changed` is emitted after every change,
// undo and redo included; "modified" follows the stack's clean state.
class CadDrawing : public QObject
{
    Q_OBJECT

public:
    explicit CadDrawing(QObject *parent = nullptr);

    const QVector<CadEntity> &entities() const { return mEntities; }
    const QVector<CadLayer> &layers() const { return mLayers; }
    const QVector<CadLinetype> &linetypes() const { return mLinetypes; }
    const QVector<CadTextStyle> &textStyles() const { return mStyles; }
    const QVector<CadBlock> &blocks() const { return mBlocks; }

    // Building access for readers; not undoable.
    QVector<CadEntity> &entitiesRef() { return mEntities; }
    QVector<CadLayer> &layersRef() { return mLayers; }
    QVector<CadLinetype> &linetypesRef() { return mLinetypes; }
    QVector<CadTextStyle> &textStylesRef() { return mStyles; }
    QVector<CadBlock> &blocksRef() { return mBlocks; }

    // The layer, block or style of that name (names compare without case, as CAD programs do);
    // null when there is none.
    const CadLayer *layer(const QString &name) const;
    const CadBlock *block(const QString &name) const;
    const CadTextStyle *textStyle(const QString &name) const;
    const CadLinetype *linetype(const QString &name) const;

    // Empties the drawing and sets up the standard tables (layer "0", linetypes BYBLOCK, BYLAYER,
    // CONTINUOUS, style "Standard"); clears the undo stack.
    void clear();

    // Undoable edits. Indices are positions in `entities()`; out-of-range indices are ignored.
    void addEntities(const QVector<CadEntity> &added, const QString &text = QString());
    void removeEntities(QList<int> indices, const QString &text = QString());
    void changeEntities(const QList<int> &indices, const QVector<CadEntity> &after,
                        const QString &text = QString());
    // Adds the layer, or replaces the one of the same name.
    void setLayer(const CadLayer &layer, const QString &text = QString());
    // Makes that layer the current one (`current().layer`) as an undo step; a name that is not a
    // layer of the drawing is ignored.
    void setCurrentLayer(const QString &name, const QString &text = QString());

    QUndoStack &undoStack() { return mUndo; }

    // The layer, colour, linetype, lineweight and text style new entities get.
    CadCurrentStyle &current() { return mCurrent; }
    const CadCurrentStyle &current() const { return mCurrent; }

    // The extent of what is drawn (visible layers, inserts expanded); null when nothing is.
    QRectF extents() const;

    // Raw edits used by the undo commands.
    void insertEntitiesAt(const QList<int> &sortedIndices, const QVector<CadEntity> &items);
    QVector<CadEntity> takeEntitiesAt(const QList<int> &sortedIndices);
    void replaceEntitiesAt(const QList<int> &indices, const QVector<CadEntity> &items);
    void putLayer(const CadLayer &layer);
    void dropLayer(const QString &name);
    void putLayers(const QVector<CadLayer> &layers, const QString &current);
    void notifyChanged() { emit changed(); }

signals:
    void changed();

private:
    QVector<CadEntity> mEntities;
    QVector<CadLayer> mLayers;
    QVector<CadLinetype> mLinetypes;
    QVector<CadTextStyle> mStyles;
    QVector<CadBlock> mBlocks;
    QUndoStack mUndo;
    CadCurrentStyle mCurrent;
};

} // namespace lumora::media::cad
