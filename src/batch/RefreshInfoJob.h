#pragma once

#include "batch/BatchJob.h"

#include <QHash>
#include <QString>

#include <optional>

namespace lumora {
class TInfoServer;
}

namespace lumora::batch {

// Brings project information into tables filled earlier ("刷新已填表格工程基本信息"): each table
// takes the values of its own project item (the table's PJID), in the cells and with the values
// the information fill of a new table gives. Dates, 星期, numbers and positions are never
// touched. With `onlyEmpty` ("只刷新基本单元格") cells already filled keep their text.
//
// The information does not change during a run (the run writes only documents and names, and
// the information commands are off meanwhile), so each key of each project item is looked up
// once per job and answered from memory for every further cell and table: thousands of tables
// carry the same few dozen keys.
class RefreshInfoJob : public BatchJob
{
public:
    RefreshInfoJob(TInfoServer &info, bool onlyEmpty);

    Verdict visit(const BatchTable &table, cell::TCell &cell) override;

    // Lookups made of the information service so far (each key and item once).
    int lookups() const { return mLookups; }

private:
    TInfoServer &mInfo;
    bool mOnlyEmpty = true;
    int mLookups = 0;
    // By project item, then by key as the cell gives it: the value, or nothing when it has none.
    QHash<int, QHash<QString, std::optional<QString>>> mValues;
};

} // namespace lumora::batch
