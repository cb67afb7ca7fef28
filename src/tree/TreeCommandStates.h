#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumora {

// What a command of the tree window should look like: enabled and visible, each left as it was
// when not given.
struct CommandState {
    std::optional<bool> enabled;
    std::optional<bool> visible;
    bool operator==(const CommandState &) const = default;
};

// Command states by command name (the names of the window's actions).
using CommandStates = QMap<QString, CommandState>;

// What the project tree's command states depend on.
struct ProjectTreeFacts {
    int selected = 0;              // selected nodes of the project tree
    bool focused = false;          // the project tree has a focused node
    int type = -1;                 // the focused node's NodeType, -1 without one
    bool belowTableTemplate = false; // the focused node or an ancestor is of type 2 or 31
    bool projectTreeIsCurrent = false;
};

// What the template tree's command states depend on.
struct TemplateTreeFacts {
    int selected = 0;
    int type = -1; // the focused node's NodeType
};

// What the commands acting on the current tree depend on.
struct CurrentTreeFacts {
    bool focused = false;  // the current tree has a focused node
    int selected = 0;      // selected nodes of the current tree
    int focusedType = -1;
    int clipMode = -1;     // the node store's clipboard mode
    int clipCount = 0;     // entries on the node store's clipboard
    bool administrator = false;
};

// The states of the project-tree commands after a focus change there.
CommandStates projectTreeStates(const ProjectTreeFacts &facts);
// The states of the template-tree commands after a focus change there.
CommandStates templateTreeStates(const TemplateTreeFacts &facts);
// Paste and the single-node commands of the current tree.
CommandStates currentTreeStates(const CurrentTreeFacts &facts);

// True for a command of the tree window that changes the open project (creates, moves,
// renames or deletes nodes, or writes tables): greyed while the user may only read it.
bool changesProject(const QString &command);
// Every such command.
const QStringList &projectChangingCommands();

} // namespace lumora
