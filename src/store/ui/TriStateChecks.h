#pragma once

class QTreeWidget;
class QTreeWidgetItem;

namespace lumora {

// The tri-state check boxes of the project tree, kept by the program rather than by the tree
// control: the control's own automatic tri-state asks every child (and each child its
// children) whenever a state is read, which goes as deep as the tree and overflows the stack
// on a very deep one. Here a change is carried down the subtree and up the ancestors by
// loops, and a state read is a plain stored value.
namespace TriStateChecks {

// Gives `item` an unticked check box. Its ancestors are brought up to date when it already
// sits in a tree.
void add(QTreeWidgetItem *item);

// Makes `tree` follow a user's tick: a ticked or unticked node passes its state to its whole
// subtree; every ancestor becomes ticked when all its children are, unticked when none is,
// and partly ticked otherwise.
void follow(QTreeWidget *tree);

// The same bring-up-to-date for a state set on `item` by the program.
void changed(QTreeWidgetItem *item);

// Recomputes the states of `item` (when it has children) and of its ancestors from the
// children, after nodes were added, moved or removed below it.
void refreshFrom(QTreeWidgetItem *item);

} // namespace TriStateChecks

} // namespace lumora
