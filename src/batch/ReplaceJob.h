#pragma once

#include "batch/BatchJob.h"
#include "batch/CellMatch.h"

#include <QList>

#include <functional>

namespace lumora::batch {

// Replaces texts in every cell of the visited tables ("批量替换"). Each cell takes the first pair
// whose find text it matches (CellMatch), at most one pair per run; every occurrence of that
// text in the cell is then replaced. Cells holding a formula are never changed (writing text
// would drop the formula); a result longer than the engine's text limit is refused for that
// cell and listed. A pair with "询问" asks first, with the table's cell named; No leaves the cell,
// Cancel abandons the table (nothing of it is stored) and stops the run.
class ReplaceJob : public BatchJob
{
public:
    struct Pair {
        QString find;
        QString replace;
        bool ask = false;
    };
    enum class Answer { Yes, No, Cancel };
    using Ask = std::function<Answer(const BatchTable &table, const CellPos &cell, const QString &text)>;

    ReplaceJob(QList<Pair> pairs, MatchOptions options, Ask ask = {});

    Verdict visit(const BatchTable &table, cell::TCell &cell) override;

    // Cells replaced over the run.
    int replacedCells() const { return mReplaced; }

    static const QString kAskText; // "要替换这个单元格的内容吗? "

private:
    QList<Pair> mPairs;
    MatchOptions mOptions;
    Ask mAsk;
    int mReplaced = 0;
};

} // namespace lumora::batch
