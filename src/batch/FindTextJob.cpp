/*
 * Searches each visited table whole for the text and records the first matching table and cell,
 * returning Found so the runner stops there.
 */
#include "batch/FindTextJob.h"

namespace lumora::batch {

const QString FindTextJob::kEmptyText = QStringLiteral("请选填写查找内容.");
const QString FindTextJob::kEndReached = QStringLiteral("已到结尾,没有找到内容.");
const QString FindTextJob::kTopReached = QStringLiteral("已到开头,没有找到内容.");

FindTextJob::FindTextJob(QString text, MatchOptions options, bool down)
    : mText(std::move(text)), mOptions(options), mDown(down)
{
}

BatchJob::Verdict FindTextJob::visit(const BatchTable &table, cell::TCell &cell)
{
    // No resume point is passed, so each table is scanned from its beginning in the chosen
    // direction.
    const CellPos at = CellMatch::find(cell, mText, mOptions, mDown);
    if (!at.isValid())
        return Verdict::Unchanged;
    mFoundId = table.id;
    mFound = at;
    return Verdict::Found;
}

} // namespace lumora::batch
