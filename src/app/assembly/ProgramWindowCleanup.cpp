// "文件清理": the project file clean-up window on the open project. The run goes through the
// batch runner with checked, grouped stores: the open table is stored first (a failure runs
// nothing), each stored table is shown in the window as it is cleaned, and the window ends
// with the report.
#include "app/assembly/ProgramWindow.h"

#include "batch/BatchRunner.h"
#include "batch/ImageCleanupJob.h"
#include "batch/ui/BatchHost.h"
#include "media/ui/TFRShowCell.h"
#include "platform/MessageService.h"
#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "tree/ui/TTreeView1Form.h"

namespace lumora {

namespace {

// Tables stored within this time share one transaction; progress (and the window's stop)
// comes between them, so at least twice a second.
constexpr int kGroupMillis = 250;

void runCleanup(media::ui::TFRShowCell &window, TNodeServer &files, TTreeView1Form &tree)
{
    batch::BatchHost &host = tree.batchHost();
    const QList<int> tables = batch::ImageCleanupJob::tables(files);
    if (tables.isEmpty()) {
        Msg::hint(batch::BatchRunner::kNoNodes);
        return;
    }
    batch::BatchRunner runner(files, false);
    runner.verifyStores = true;
    runner.groupMillis = kGroupMillis;
    runner.saveOpenTable = host.saveOpenTable;
    // On a server project the tables others edit are left out and listed.
    runner.locks = host.tableLocks ? host.tableLocks() : nullptr;
    runner.progress = [&window](int index, int count, const QString &name) {
        return window.progress(index, count, name);
    };
    batch::ImageCleanupJob job;
    job.showing = [&window](const batch::BatchTable &table, cell::TCell &cell) {
        window.showTable(cell, table.index + 1, table.count, table.name);
    };
    if (host.setRunning)
        host.setRunning(true);
    const batch::BatchSummary summary = runner.run(tables, job);
    if (host.afterRun)
        host.afterRun(summary.changed);
    if (host.setRunning)
        host.setRunning(false);
    if (summary.refused) {
        Msg::error(summary.failure);
        return;
    }
    // The report replaces the table shown last; the progress line would name a table no longer there.
    window.progress(0, 0, QString());
    QList<QStringList> rows;
    for (const batch::ImageCleanupJob::ReportRow &r : job.report(summary)) {
        if (!r.reason.isEmpty() && !r.total)
            rows.append({r.name, QString(), QString(), QString(), r.reason});
        else
            rows.append({r.name, QString::number(r.imagesRemoved), QString::number(r.before),
                         QString::number(r.after), r.reason});
    }
    window.showReport({QStringLiteral("表格"), QStringLiteral("删除图片"), QStringLiteral("清理前(字节)"),
                       QStringLiteral("清理后(字节)"), QStringLiteral("说明")},
                      rows);
    if (!summary.failure.isEmpty())
        Msg::error(summary.failure);
    else if (!summary.stopped)
        Msg::message(QStringLiteral("已经清理完毕，请保存工程文件"));
}

} // namespace

void ProgramWindow::wireCleanupCommand()
{
    TNodeServer *files = mFiles.get();
    TTreeView1Form *tree = mTree;
    TMainForm *window = mMainForm.get();
    window->cleanUpFiles = [files, tree, window] {
        if (!files->isProjectOpen())
            return;
        media::ui::TFRShowCell dialog(window);
        dialog.PJFileConn = &files->PJFileConn;
        dialog.runCleanup = [&dialog, files, tree] { runCleanup(dialog, *files, *tree); };
        dialog.exec();
    };
    window->updateCommandStates();
}

} // namespace lumora
