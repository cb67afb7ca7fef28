#pragma once

#include "batch/BatchRunner.h"
#include "batch/CellMatch.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace lumora {
class TNodeServer;
namespace cell {
class TCell;
}
} // namespace lumora

namespace lumora::batch {

// What the batch dialogs need of the window they run in (the document tree window gives it):
// the node lists, the open table, the progress bar, and the command states. Every member may be
// left empty; the dialog then does without (tests fill what they drive).
//
// run() is the one road of a batch run from a window: the open table is stored first (a failed
// store runs nothing), project and tree commands are disabled while the runner works, progress
// goes to the main window's bar with its stop button and to the status panel, and the open
// table is reloaded when the run changed it.
class BatchHost
{
public:
    enum class Scope {
        Focused,       // 当前选择的节点 (the focused node)
        TickedLeaves,  // 已勾选的节点(仅子级)
        All,           // 全部表格 / 全部节点
        Siblings,      // 仅同级目录表格
        Selected,      // the selected nodes and everything below them
        FollowingDown, // the nodes after the focused one
        FollowingUp,   // the nodes before it, nearest first
    };

    TNodeServer *nodes = nullptr;
    bool templateAdministrator = false;
    // True when the current tree is the template library's (maintenance mode only).
    bool templateTree = false;

    // IDs of the current tree's nodes in `scope` whose type passes `filter`, in tree order.
    std::function<QList<int>(Scope scope, const std::function<bool(int)> &filter)> ids;
    // The focused node of the current tree; 0 when none.
    std::function<int()> focusedId;
    // Stores the open table when it was changed (FinishAndSaveEdit); false when that failed.
    std::function<bool()> saveOpenTable;
    // The open table's node (0: none) and its document in the editor.
    std::function<int()> openTableId;
    std::function<cell::TCell *()> openTable;
    // Moves the editor's cursor to a cell of the open table.
    std::function<void(const CellPos &cell)> moveCursor;
    // Opens table `id` in the editor with the cursor on `cell`; false when it could not.
    std::function<bool(int id, const CellPos &cell)> showCell;
    // Searches node names of the current tree (SelectTvNodeByName); true when found.
    std::function<bool(const QString &text, bool down)> findNodeName;
    // The main window's bar: table `index` (from 1) of `count`; false once the user stopped.
    // 0 of 0 ends it.
    std::function<bool(int index, int count)> progress;
    std::function<void(const QString &text)> status;
    // Project and tree commands off (true) or on again (false).
    std::function<void(bool running)> setRunning;
    // Lets `widgets` take input while the progress holds it (the running dialog's pause
    // button); called with an empty list when the run ends.
    std::function<void(const QList<QWidget *> &widgets)> admitDuringRun;
    // A node the job renamed: the tree shows its new caption.
    std::function<void(int id, const QString &name)> captionChanged;
    // After a run: reload the open table when `changed` holds it, show renamed captions.
    std::function<void(const QList<int> &changed)> afterRun;
    // The table locks of the open server project (null, or unset, for a file project): a run
    // that writes skips and lists the tables others edit.
    std::function<store::server::TableLocks *()> tableLocks;

    // True while a run goes on (a second one is refused).
    bool running() const { return mRunning; }
    // Set by a dialog's "暂停(&P)": the run stops at the next table boundary.
    void requestStop() { mStopRequested = true; }

    // Runs `job` over `ids` as described above and returns what it did. `live` are the
    // widgets of the calling dialog that stay usable during the run (its "暂停(&P)").
    BatchSummary run(const QList<int> &ids, BatchJob &job, const QList<QWidget *> &live = {});
    // Ends the held progress (the bar and its input hold) so that a question can be answered;
    // the next table takes it up again.
    void pauseProgress();

private:
    bool mRunning = false;
    bool mStopRequested = false;
};

} // namespace lumora::batch
