#pragma once

#include "store/TreeReader.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace lumora::db {
class Connection;
}

namespace lumora {

// A project's visible tree with one party's participation marks, for the hand-over package: which
// nodes a party's volumes show and how they fall into volumes. No window is involved.
//
// A node takes part when its trimmed mark is not empty ("全部": every node takes part); a node is
// shown when it takes part or lies above one that does. A damaged tree (a loop, a missing parent)
// shows each node once or leaves it out, as the tree window does.
class VolumeTree
{
public:
    struct Volume {
        QString name;       // the caption the package names its files after
        QList<int> nodes;   // the shown nodes of the volume in tree order (its root left out)
    };

    // The mark column of a party ("施工单位" → shigong_zj, …); empty for "全部" and for a name
    // that is no party.
    static QString markColumn(const QString &party);
    static bool isParty(const QString &party);

    // Reads the tree and `party`'s marks. False with the reason when the project cannot be read
    // or `party` is not one of the six parties nor "全部".
    bool read(db::Connection &project, const QString &party, QString *error);

    bool isShown(int id) const { return mShown.contains(id); }
    const store::TreeRow *row(int id) const;

    // The volumes: each of `selected` (a node selected with one of its ancestors counts once)
    // with its shown subtree; with none selected, each shown child of each project folder, the
    // documents lying directly in a project folder making one volume named after it. Volumes
    // without a shown node below (or, for a selected document, the document itself) are left
    // out.
    QList<Volume> volumes(const QList<int> &selected) const;

private:
    QList<int> shownBelow(int id) const;

    QList<store::TreeRow> mRows;
    QList<int> mOrder;          // indices into mRows in display order
    QHash<int, int> mIndex;     // ID → index into mRows, reachable nodes only
    QSet<int> mShown;
};

} // namespace lumora
