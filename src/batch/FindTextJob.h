#pragma once

#include "batch/BatchJob.h"
#include "batch/CellMatch.h"

namespace lumora::batch {

// Finds the first cell holding a text in the visited tables (read only): each table is searched
// whole in the chosen direction (from its first sheet going down, from its last going up), and
// the run stops at the first table with a match.
class FindTextJob : public BatchJob
{
public:
    FindTextJob(QString text, MatchOptions options, bool down);

    bool writes() const override { return false; }
    Verdict visit(const BatchTable &table, cell::TCell &cell) override;

    // Where the run stopped: the table and the cell. foundId 0 when nothing matched.
    int foundId() const { return mFoundId; }
    CellPos foundCell() const { return mFound; }

    static const QString kEmptyText;  // "请选填写查找内容."
    static const QString kEndReached; // "已到结尾,没有找到内容."
    static const QString kTopReached; // "已到开头,没有找到内容."

private:
    QString mText;
    MatchOptions mOptions;
    bool mDown = true;
    int mFoundId = 0;
    CellPos mFound;
};

} // namespace lumora::batch
