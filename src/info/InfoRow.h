#pragma once

#include <QString>

namespace lumora {

// One row of D_ItemInfo as the information service reads it. `rowId` is the row's own identity
// in the file: rows are changed through it, never through `ID`, which old files may hold twice.
// A NULL PJID reads 0 (the default set); other NULL numbers read 0, a NULL text reads empty.
struct InfoRow {
    qint64 rowId = 0;
    int ID = 0;
    int UID = -1;
    int PJID = 0;
    int NodeType = 1;
    int SortNo = 0;
    QString NodeName;
    QString Value;
    QString F_FILTER;
};

} // namespace lumora
