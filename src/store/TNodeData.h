#pragma once

#include <QString>

#include <array>

namespace lumora {

// Change state of a node in the trees of the information dialogs; the document trees leave it
// MTNone.
enum class TModiftType { MTNone, MTNew, MTChanged, MTDelete };

// The record every node of a tree control carries: which row it shows and what kind of node
// it is.
struct TNodeData {
    int id = 0;           // ID of the node's row (tree table of the library or project, or T_Example)
    int ModelID = 0;      // ID of the template node it was made from; its own id when none
    int PJid = 0;         // the project item it belongs to; 0 where there is none
    QString FIleName;     // file name of its document, when it has one outside the database
    QString ModelSign;    // sign of the library it was made from ("Default": fits every library)
    int NodeType = 0;
    std::array<QString, 5> Caption; // [0] shown text, [1] value, [2] variable name
    TModiftType ModiftType = TModiftType::MTNone;
};

} // namespace lumora
