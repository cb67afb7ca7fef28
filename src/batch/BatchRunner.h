#pragma once

#include "batch/BatchJob.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace lumora {
class TNodeServer;
}
namespace lumora::store::server {
class TableLocks;
}

namespace lumora::batch {

// What a run did, for the window's summary and for tests.
struct BatchSummary {
    int visited = 0;         // tables handed to the job
    QList<int> changed;      // tables stored, in run order
    QStringList skipped;     // "名称: why" for each table left out
    QStringList notes;       // what the job listed (cells refused, rows skipped)
    bool stopped = false;    // the user stopped the run (or the job abandoned it)
    int foundId = 0;         // the table where a find stopped; 0 when none
    QString failure;         // a store that failed: the run stopped there, naming the table
    bool refused = false;    // nothing ran: the open table could not be saved or the list was empty
    // Compressed size of each stored table before and after (bytes), by node ID.
    struct StoredSize {
        qint64 before = 0;
        qint64 after = 0;
    };
    QHash<int, StoredSize> sizes;

    // The text a window shows at the end of a run.
    QString text() const;
};

// Runs one job over many tables of the open project (or, in maintenance mode, of the working
// template library) without a window.
//
// It takes node IDs in tree order and looks each node up when its turn comes, so a node
// deleted meanwhile is skipped, never used. Each stored document goes through the stored-stream
// reader and the engine's bounded reader; one that does not decode is skipped and never
// written. The job reads or changes the document in memory; a changed document is compressed
// and stored through the node store together with the node's new name, in one transaction.
// Read-only documents (templates and examples outside maintenance mode) are handed only to jobs
// that do not write. A store that fails leaves that table as it was and stops the run.
//
// Progress is reported before each table (index from 1); returning false stops the run there,
// at a table boundary, with every table either wholly old or wholly new.
class BatchRunner
{
public:
    enum class Tree { Project, Template };

    BatchRunner(TNodeServer &nodes, bool templateAdministrator, Tree tree = Tree::Project);

    // Before each table: its position (from 1), the count and its name. False stops the run.
    std::function<bool(int index, int count, const QString &name)> progress;
    // Stores the table open in the editor before the run reads anything; false stops the run
    // before anything is read or written.
    std::function<bool()> saveOpenTable;

    // Checked stores: before a table's store commits, its stream is read back from the database
    // and must decode to exactly the document written; otherwise that store is rolled back (the
    // table keeps its old document), the table is listed in `skipped` and the run goes on.
    bool verifyStores = false;
    // Called inside a checked store after the new stream is written and before it is read back
    // (tests spoil a write here to see the check keep the old document).
    std::function<void(int id)> afterWrite;
    // Grouped stores: the tables stored within about this many milliseconds share one
    // transaction (0: one per table), which is far cheaper than one each. Progress, which may
    // let window messages run, is then reported only between groups, with no transaction open;
    // a group that fails to commit stops the run and leaves its tables as they were.
    int groupMillis = 0;
    // The table locks of a server project (null for a file project): a job that writes takes
    // each table's lock as it reaches it, skips and lists a table someone else edits, and lets
    // go of the locks it took once the table's store has committed.
    store::server::TableLocks *locks = nullptr;

    BatchSummary run(const QList<int> &ids, BatchJob &job);

    // "正在操作共[第%d个共%d个]" for table `index` (from 1) of `count`.
    static QString progressText(int index, int count);
    static const QString kNoNodes; // "没有可操作节点!"

private:
    // Stores one table in a transaction (a savepoint of an open group). `*notAsWritten` is set
    // when the checked store read back something else and was rolled back.
    bool store(const BatchTable &table, const QByteArray &document, const QString &name, QString *error,
               qint64 *storedSize = nullptr, bool *notAsWritten = nullptr);
    // Reads the stream of `table` back and compares its document with `document`.
    bool storedAsWritten(const BatchTable &table, const QByteArray &document, QString *error);

    TNodeServer &mNodes;
    bool mTemplateAdministrator = false;
    Tree mTree = Tree::Project;
};

} // namespace lumora::batch
