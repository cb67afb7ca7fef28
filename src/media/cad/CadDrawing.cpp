/*
 * Holds the drawing's tables and entities and routes each undoable edit through its QUndoStack as
 * a command that calls back into the raw insert, take, replace and layer functions here on redo
 * and undo. The public editing functions clean their input and push nothing when nothing is left,
 * so empty steps never reach the stack. Each raw function and clear emit changed once per call.
 */
#include "media/cad/CadDrawing.h"

#include "media/cad/CadBounds.h"
#include "media/cad/CadEntitiesCommand.h"
#include "media/cad/CadLayerCommand.h"

#include <algorithm>

namespace lumora::media::cad {

namespace {

// A linear search without case; the first match wins when names repeat.
template<typename T>
const T *findNamed(const QVector<T> &list, const QString &name)
{
    for (const T &item : list)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

} // namespace

CadDrawing::CadDrawing(QObject *parent) : QObject(parent)
{
    // Running clear here gives a new drawing the same tables as a cleared one.
    clear();
}

const CadLayer *CadDrawing::layer(const QString &name) const { return findNamed(mLayers, name); }
const CadBlock *CadDrawing::block(const QString &name) const { return findNamed(mBlocks, name); }
const CadTextStyle *CadDrawing::textStyle(const QString &name) const
{
    return findNamed(mStyles, name);
}
const CadLinetype *CadDrawing::linetype(const QString &name) const
{
    return findNamed(mLinetypes, name);
}

void CadDrawing::clear()
{
    mEntities.clear();
    mBlocks.clear();
    mLayers = {CadLayer{QStringLiteral("0")}};
    mCurrent.layer = QStringLiteral("0");
    mLinetypes = {CadLinetype{QStringLiteral("BYBLOCK"), QString(), {}},
                  CadLinetype{QStringLiteral("BYLAYER"), QString(), {}},
                  CadLinetype{QStringLiteral("CONTINUOUS"), QStringLiteral("Solid line"), {}}};
    CadTextStyle standard;
    standard.name = QStringLiteral("Standard");
    standard.font = QStringLiteral("txt");
    mStyles = {standard};
    // The stack is emptied too, since its commands hold entity indices into the old content.
    mUndo.clear();
    emit changed();
}

void CadDrawing::addEntities(const QVector<CadEntity> &added, const QString &text)
{
    if (added.isEmpty())
        return;
    mUndo.push(new CadEntitiesCommand(*this, CadEntitiesCommand::Mode::Add, {}, added, text));
}

void CadDrawing::removeEntities(QList<int> indices, const QString &text)
{
    // Sorting and removing duplicates matter because the remove command takes entities from the
    // back and puts them back by ascending position.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    indices.removeIf([this](int i) { return i < 0 || i >= mEntities.size(); });
    if (indices.isEmpty())
        return;
    mUndo.push(new CadEntitiesCommand(*this, CadEntitiesCommand::Mode::Remove, indices, {}, text));
}

void CadDrawing::changeEntities(const QList<int> &indices, const QVector<CadEntity> &after,
                                const QString &text)
{
    QList<int> kept;
    QVector<CadEntity> items;
    // Pairs stop at the shorter list, and an out-of-range index drops its paired entity too,
    // keeping both lists aligned.
    for (qsizetype n = 0; n < indices.size() && n < after.size(); ++n)
        if (indices[n] >= 0 && indices[n] < mEntities.size()) {
            kept.append(indices[n]);
            items.append(after[n]);
        }
    if (kept.isEmpty())
        return;
    mUndo.push(new CadEntitiesCommand(*this, CadEntitiesCommand::Mode::Replace, kept, items, text));
}

void CadDrawing::setLayer(const CadLayer &layer, const QString &text)
{
    if (layer.name.isEmpty())
        return;
    mUndo.push(new CadLayerCommand(*this, layer, text));
}

void CadDrawing::setCurrentLayer(const QString &name, const QString &text)
{
    const CadLayer *l = layer(name);
    // Making the current layer current again pushes no step; the command gets the table's spelling
    // of the name.
    if (!l || l->name == mCurrent.layer)
        return;
    mUndo.push(CadLayerCommand::makeCurrent(*this, l->name, text));
}

QRectF CadDrawing::extents() const
{
    return CadBounds(*this).ofEntities(mEntities);
}

void CadDrawing::insertEntitiesAt(const QList<int> &sortedIndices, const QVector<CadEntity> &items)
{
    for (qsizetype n = 0; n < sortedIndices.size() && n < items.size(); ++n)
        mEntities.insert(std::min<qsizetype>(sortedIndices[n], mEntities.size()), items[n]);
    emit changed();
}

QVector<CadEntity> CadDrawing::takeEntitiesAt(const QList<int> &sortedIndices)
{
    QVector<CadEntity> taken(sortedIndices.size());
    // Taking from the back keeps earlier indices valid; an out-of-range index leaves a default
    // entity in its slot.
    for (qsizetype n = sortedIndices.size() - 1; n >= 0; --n)
        if (sortedIndices[n] < mEntities.size())
            taken[n] = mEntities.takeAt(sortedIndices[n]);
    emit changed();
    return taken;
}

void CadDrawing::replaceEntitiesAt(const QList<int> &indices, const QVector<CadEntity> &items)
{
    for (qsizetype n = 0; n < indices.size() && n < items.size(); ++n)
        if (indices[n] < mEntities.size())
            mEntities[indices[n]] = items[n];
    emit changed();
}

void CadDrawing::putLayer(const CadLayer &layer)
{
    for (CadLayer &l : mLayers)
        if (l.name.compare(layer.name, Qt::CaseInsensitive) == 0) {
            // An existing layer is replaced in place, its name spelling included, keeping its
            // position in the table.
            l = layer;
            emit changed();
            return;
        }
    mLayers.append(layer);
    emit changed();
}

void CadDrawing::putLayers(const QVector<CadLayer> &layers, const QString &current)
{
    mLayers = layers;
    // The current layer is set as given, without checking that it is in the list.
    mCurrent.layer = current;
    emit changed();
}

void CadDrawing::dropLayer(const QString &name)
{
    mLayers.removeIf([&](const CadLayer &l) { return l.name.compare(name, Qt::CaseInsensitive) == 0; });
    emit changed();
}

} // namespace lumora::media::cad
