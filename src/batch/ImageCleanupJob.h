#pragma once

#include "batch/BatchJob.h"
#include "batch/BatchRunner.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace lumora {
class TNodeServer;
}

namespace lumora::batch {

// The image clean-up of every stored table of a project ("文件清理"): each table the runner
// reads loses the images nothing in it uses (media::ImageCleanup) and is written back, also
// when nothing changed. The runner's checked, grouped stores (BatchRunner::verifyStores,
// groupMillis) keep every document either as it was or wholly cleaned.
class ImageCleanupJob : public BatchJob
{
public:
    // One line of the report: a table changed (images removed, stored size before and after),
    // a table skipped (`reason`), or the totals (`total`).
    struct ReportRow {
        QString name;
        int imagesRemoved = 0;
        qint64 before = 0;
        qint64 after = 0;
        QString reason;
        bool total = false;
    };

    // The project's stored tables the clean-up walks: rows of D_DataResources with a document
    // whose FileType is 6 and whose node is a project table (opensAsTable). Linked files
    // (NodeType 6, also .CLL and .CLT), embedded documents (139) and other stored files are
    // never among them. In the order the project tree shows them, then those it does not show
    // (hidden nodes) by ID. Empty when the project cannot be read.
    static QList<int> tables(TNodeServer &nodes);

    // Called with each table before it is cleaned (the clean-up window shows it).
    std::function<void(const BatchTable &table, cell::TCell &cell)> showing;

    Verdict visit(const BatchTable &table, cell::TCell &cell) override;

    // The images removed from table `id` in this run (0 when none or not visited).
    int imagesRemoved(int id) const { return mRemoved.value(id); }
    // The report of a run: a row per stored table that changed, in run order; a row per table
    // skipped with the reason; then the totals (tables changed, images removed, sizes).
    QList<ReportRow> report(const BatchSummary &summary) const;

private:
    QHash<int, int> mRemoved;
    QHash<int, bool> mChanged;
    QHash<int, QString> mNames;
};

} // namespace lumora::batch
