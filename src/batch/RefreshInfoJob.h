#pragma once

#include "batch/BatchJob.h"

namespace lumora {
class TInfoServer;
}

namespace lumora::batch {

// Brings project information into tables filled earlier ("刷新已填表格工程基本信息"): each table
// takes the values of its own project item (the table's PJID), in the cells and with the values
// the information fill of a new table gives. Dates, 星期, numbers and positions are never
// touched. With `onlyEmpty` ("只刷新基本单元格") cells already filled keep their text.
class RefreshInfoJob : public BatchJob
{
public:
    RefreshInfoJob(TInfoServer &info, bool onlyEmpty);

    Verdict visit(const BatchTable &table, cell::TCell &cell) override;

private:
    TInfoServer &mInfo;
    bool mOnlyEmpty = true;
};

} // namespace lumora::batch
