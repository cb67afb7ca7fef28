#pragma once

#include "store/ExportTree.h"

#include <QList>

namespace lumora {

// The party filter of the volume window, on a tree of records: which nodes are shown for a
// party. A node is shown when its mark for the party is set ("全部", party -1: every node), and
// so is every ancestor of such a node, up to the top level.
class VolumeFilter
{
public:
    static constexpr int kAllParties = -1;

    // One flag per row of `rows` (ExportTree's display order, parents by index). Parent indices
    // out of range end the walk up; a loop of parent indices is walked once, so a damaged list
    // never hangs.
    static QList<bool> shownFor(const QList<store::ExportTreeRow> &rows, int party);
};

} // namespace lumora
