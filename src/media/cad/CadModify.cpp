/*
 * Applies the editor's modify commands to a selection of the drawing's entities. Each command
 * first passes the selection through usable, which drops bad and repeated indices and counts those
 * on layers CadSelector refuses. move, copy, rotate, scale and mirror then go through transformed
 * with a CadTransform, while erase, offset and explode edit the drawing directly. Each returns a
 * CadModifyResult whose indices point at the entities that now hold the result.
 */
#include "media/cad/CadModify.h"

#include "media/cad/CadDrawing.h"
#include "media/cad/CadExplode.h"
#include "media/cad/CadOffset.h"
#include "media/cad/CadSelector.h"
#include "media/cad/CadTransform.h"

#include <algorithm>
#include <cmath>

namespace lumora::media::cad {

namespace {

// The valid, distinct indices of the selection, sorted, split into those that may be modified
// and a count of those on locked (or hidden) layers.
QList<int> usable(const CadDrawing &d, QList<int> selection, CadModifyResult &result)
{
    // Sorting first lets unique drop repeats. Example: {5, 2, 5, -1} becomes {-1, 2, 5}; -1 is
    // skipped, and 2 and 5 have their layers checked.
    std::sort(selection.begin(), selection.end());
    selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
    QList<int> out;
    for (int i : selection) {
        if (i < 0 || i >= d.entities().size())
            continue;
        if (CadSelector::modifiable(d, d.entities()[i].layer))
            out.append(i);
        else
            ++result.locked;
    }
    return out;
}

bool finite(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Transforms the usable entities of the selection in place, or adds transformed copies.
CadModifyResult transformed(CadDrawing &d, const QList<int> &selection, const QTransform &t, bool copies,
                            const QString &caption)
{
    CadModifyResult result;
    const QList<int> indices = usable(d, selection, result);
    QVector<CadEntity> items;
    // All transformed entities are built before the drawing is touched, so a single changeEntities
    // or addEntities call makes one undo step.
    for (int i : indices)
        items.append(CadTransform::apply(d.entities()[i], t));
    if (!copies) {
        d.changeEntities(indices, items, caption);
        result.indices = indices;
        return result;
    }
    // Each copy's index is the old entity count plus its position, matching copies appended at the
    // end.
    const int base = int(d.entities().size());
    d.addEntities(items, caption);
    for (qsizetype n = 0; n < items.size(); ++n)
        result.indices.append(base + int(n));
    return result;
}

} // namespace

CadModifyResult CadModify::move(CadDrawing &d, const QList<int> &selection, const QPointF &from, const QPointF &to)
{
    // Non-finite points leave the drawing untouched and return an empty result.
    if (!finite(from) || !finite(to))
        return {};
    return transformed(d, selection, CadTransform::moving(from, to), false, QStringLiteral("移动"));
}

CadModifyResult CadModify::copy(CadDrawing &d, const QList<int> &selection, const QPointF &from, const QPointF &to)
{
    if (!finite(from) || !finite(to))
        return {};
    return transformed(d, selection, CadTransform::moving(from, to), true, QStringLiteral("复制"));
}

CadModifyResult CadModify::rotate(CadDrawing &d, const QList<int> &selection, const QPointF &base, double degrees)
{
    if (!finite(base) || !std::isfinite(degrees))
        return {};
    return transformed(d, selection, CadTransform::rotation(base, degrees), false, QStringLiteral("旋转"));
}

CadModifyResult CadModify::scale(CadDrawing &d, const QList<int> &selection, const QPointF &base, double factor)
{
    // Written as !(factor > 0) so that NaN is refused along with zero and negative factors.
    if (!finite(base) || !(factor > 0) || !std::isfinite(factor))
        return {};
    return transformed(d, selection, CadTransform::scaling(base, factor), false, QStringLiteral("缩放"));
}

CadModifyResult CadModify::mirror(CadDrawing &d, const QList<int> &selection, const QPointF &a, const QPointF &b,
                                  bool eraseSource)
{
    // Coincident points define no mirror line, so nothing happens.
    if (!finite(a) || !finite(b) || a == b)
        return {};
    const QTransform t = CadTransform::mirroring(a, b);
    // Without eraseSource the mirrored entities are added as copies; with it they replace the
    // originals in place.
    return transformed(d, selection, t, !eraseSource, QStringLiteral("镜像"));
}

CadModifyResult CadModify::erase(CadDrawing &d, const QList<int> &selection)
{
    CadModifyResult result;
    d.removeEntities(usable(d, selection, result), QStringLiteral("删除"));
    return result;
}

CadModifyResult CadModify::offset(CadDrawing &d, const QList<int> &selection, double distance, const QPointF &side)
{
    CadModifyResult result;
    if (!finite(side) || !(distance > 0) || !std::isfinite(distance))
        return result;
    QVector<CadEntity> added;
    for (int i : usable(d, selection, result)) {
        // An entity for which CadOffset gives nothing is counted as skipped and does not stop the
        // command.
        if (const auto e = CadOffset::offset(d.entities()[i], distance, side))
            added.append(*e);
        else
            ++result.skipped;
    }
    const int base = int(d.entities().size());
    d.addEntities(added, QStringLiteral("偏移"));
    for (qsizetype n = 0; n < added.size(); ++n)
        result.indices.append(base + int(n));
    return result;
}

CadModifyResult CadModify::explode(CadDrawing &d, const QList<int> &selection)
{
    CadModifyResult result;
    QList<int> broken;
    QVector<CadEntity> pieces;
    // Pieces are all collected before any change, so the indices from usable stay valid throughout
    // the loop.
    for (int i : usable(d, selection, result)) {
        const QVector<CadEntity> p = CadExplode::pieces(d, d.entities()[i]);
        if (p.isEmpty()) {
            ++result.skipped;
            continue;
        }
        broken.append(i);
        pieces += p;
    }
    // With nothing broken, no undo step is pushed.
    if (broken.isEmpty())
        return result;
    const QString caption = QStringLiteral("炸开");
    // The macro makes the removal and the addition a single undo step.
    d.undoStack().beginMacro(caption);
    d.removeEntities(broken, caption);
    // The base is taken after the removal, because removing shifts later entities down; the
    // pieces' indices follow from the reduced count.
    const int base = int(d.entities().size());
    d.addEntities(pieces, caption);
    d.undoStack().endMacro();
    for (qsizetype n = 0; n < pieces.size(); ++n)
        result.indices.append(base + int(n));
    return result;
}

} // namespace lumora::media::cad
