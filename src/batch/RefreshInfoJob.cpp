#include "batch/RefreshInfoJob.h"

#include "editor/CellDefinitions.h"

#include <QDate>

namespace lumora::batch {

RefreshInfoJob::RefreshInfoJob(TInfoServer &info, bool onlyEmpty) : mInfo(info), mOnlyEmpty(onlyEmpty) {}

BatchJob::Verdict RefreshInfoJob::visit(const BatchTable &table, cell::TCell &cell)
{
    // No operation date: the fill then leaves 日期 and 星期 cells alone.
    const int changed = CellDefinitions::UpdataEngineeringInfo(cell, mInfo, table.PJID, QDate(), !mOnlyEmpty);
    return changed > 0 ? Verdict::Changed : Verdict::Unchanged;
}

} // namespace lumora::batch
