/*
 * Wraps a BatchRunner with the window's callbacks. run() refuses a run that would overlap another
 * or has no node server, puts the window into running mode, and folds progress, status and the
 * stop request into the runner's continue check. After the run it ends the progress and clears the
 * status, releases the admitted widgets, hands the changed IDs to afterRun, and turns running mode
 * off again.
 */
#include "batch/ui/BatchHost.h"

#include <QCoreApplication>

namespace lumora::batch {

void BatchHost::pauseProgress()
{
    // progress(0, 0) ends the bar, as at the end of run().
    if (progress)
        progress(0, 0);
}

BatchSummary BatchHost::run(const QList<int> &list, BatchJob &job, const QList<QWidget *> &live)
{
    BatchSummary summary;
    // A refusal because a run is active or the server is unset carries no failure text; an empty
    // list carries kNoNodes.
    if (mRunning || !nodes) {
        summary.refused = true;
        return summary;
    }
    if (list.isEmpty()) {
        summary.refused = true;
        summary.failure = BatchRunner::kNoNodes;
        return summary;
    }
    mRunning = true;
    // Cleared at each start, so a stop requested in an earlier run does not stop this one.
    mStopRequested = false;
    if (setRunning)
        setRunning(true);
    if (admitDuringRun)
        admitDuringRun(live);
    BatchRunner runner(*nodes, templateAdministrator,
                       templateTree ? BatchRunner::Tree::Template : BatchRunner::Tree::Project);
    runner.saveOpenTable = saveOpenTable;
    runner.locks = tableLocks ? tableLocks() : nullptr;
    runner.progress = [this](int index, int count, const QString &) {
        if (status)
            status(BatchRunner::progressText(index, count));
        bool go = true;
        if (progress)
            go = progress(index, count);
        else
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Returning false stops the run at this table boundary, whether the bar or requestStop()
        // asked for it.
        return go && !mStopRequested;
    };
    summary = runner.run(list, job);
    if (progress)
        progress(0, 0);
    if (status)
        status(QString());
    if (admitDuringRun)
        admitDuringRun({});
    if (afterRun)
        afterRun(summary.changed);
    if (setRunning)
        setRunning(false);
    // Reset last, after every callback has run, so a second run cannot start inside them.
    mRunning = false;
    return summary;
}

} // namespace lumora::batch
