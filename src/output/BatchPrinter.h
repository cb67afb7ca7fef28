#pragma once

#include "cell/render/PrintJob.h"
#include "platform/OrderedWorkPool.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace lumora {

namespace cell {
class PrintOutput;
}

// Prints many tables one after another into one output run (a printer or a PDF file), holding
// a few tables at a time so memory stays flat whatever the number of tables. Each table's stored
// document is fetched, read by the engine's bounded reader (on worker threads), and printed with the job's mode and
// copies over the sheets the range names for that table. Links are skipped and counted; a table
// that cannot be fetched or read is counted as failed and the run goes on; the caller's progress
// function may stop the run between tables, and then nothing of it is kept (no PDF file).
class BatchPrinter
{
public:
    struct Item {
        int id = 0;
        QString name;
        bool link = false;      // an outside file linked into the project: not printed
        bool picture = false;   // a picture: its stored bytes printed on a page of their own
    };
    enum Range { AllSheets, FirstSheet, CurrentSheet, ListedSheets };
    struct Result {
        int printed = 0;
        int skipped = 0;        // links
        int failed = 0;
        bool stopped = false;
        bool outputFailed = false;   // the printer or file failed: nothing usable was produced
        QStringList problems;   // "名称: why" for each failed table, and the output's failure
        int pages = 0;
        QList<int> startPages;  // per item, the output page where it starts (1-based); 0: no
                                // page (a link, an empty table); -1: failed
    };

    // The stored document of table `id` (compressed or not); false with a reason.
    std::function<bool(int id, QByteArray *stored, QString *error)> fetch;
    // Called before each table with its position (1-based), the count and its name; false stops.
    std::function<bool(int index, int count, const QString &name)> progress;
    // Milliseconds to wait between tables (lets a slow printer breathe); 0 for none.
    int pauseMs = 0;
    // Leaves out the sheets labelled "填表说明" (the form's instructions), as a hand-over copy
    // of the documents does.
    bool leaveOutInstructions = false;
    // Threads that inflate and decode the tables while this one fetches and prints (see
    // OrderedWorkPool); 0 does everything on this thread. The callbacks above always run on
    // the thread that calls run().
    int workers = workerThreadCount();

    // Prints `items` in order on `out` (opened by the caller) and finishes it, or aborts it
    // when stopped or when the output failed.
    Result run(const QList<Item> &items, cell::PrintOutput &out, cell::PrintJob::Mode mode,
               Range range, const QString &pages, int copies, bool background);

    // The summary a window shows after the run.
    static QString summary(const Result &result);
};

} // namespace lumora
