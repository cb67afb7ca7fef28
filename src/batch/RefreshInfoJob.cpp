/*
 * Refreshes project information in each visited table through a lookup closure that memoizes
 * answers per project item and key. The cell fill decides which cells to ask about and write. The
 * closure only consults mValues, and goes to the information service on a first miss.
 */
#include "batch/RefreshInfoJob.h"

#include "editor/CellDefinitions.h"

#include <QDate>

namespace lumora::batch {

RefreshInfoJob::RefreshInfoJob(TInfoServer &info, bool onlyEmpty) : mInfo(info), mOnlyEmpty(onlyEmpty) {}

BatchJob::Verdict RefreshInfoJob::visit(const BatchTable &table, cell::TCell &cell)
{
    // operator[] creates the item's inner hash on first use; the closure only inserts into that
    // inner hash, so this reference stays valid while it runs.
    QHash<QString, std::optional<QString>> &values = mValues[table.PJID];
    const CellDefinitions::InfoLookup lookup = [&](const QString &key, QString *value) {
        auto known = values.constFind(key);
        if (known == values.cend()) {
            ++mLookups;
            QString found;
            // A key the item has no value for is stored as nullopt, so a miss is also asked only
            // once per job.
            known = values.insert(key, CellDefinitions::EngineeringInfoValue(mInfo, table.PJID, key, &found)
                                           ? std::optional<QString>(found)
                                           : std::nullopt);
        }
        if (!known.value())
            return false;
        *value = *known.value();
        return true;
    };
    // No operation date: the fill then leaves 日期 and 星期 cells alone.
    const int changed = CellDefinitions::UpdataEngineeringInfo(cell, lookup, QDate(), !mOnlyEmpty);
    // Changed whenever the fill reports at least one cell written.
    return changed > 0 ? Verdict::Changed : Verdict::Unchanged;
}

} // namespace lumora::batch
