#pragma once

#include <QString>

namespace lumora::db {
class Connection;
}

namespace lumora {

// The volume position of the inspection-lot templates of a template library: T_FBFXVolume holds
// one row (UID the template node, NodeType 31, VolemuID the T_Volume row) per lot template.
class VolumePositions
{
public:
    struct Result {
        int updated = 0;  // rows that took the new position
        int inserted = 0; // lot templates that had no row and got one
    };

    // Gives node `nodeId` of the library's D_TreeStandard and every node below it volume
    // position `volumeId`: the rows of T_FBFXVolume are updated, and every type-31 node without
    // a row gets one, all in one transaction. The tree is walked whatever its row order; a loop
    // ends. False with the reason in `error` (nothing changed) when a statement fails or the
    // connection cannot write.
    static bool assign(db::Connection &library, int nodeId, int volumeId, Result *result, QString *error);
};

} // namespace lumora
