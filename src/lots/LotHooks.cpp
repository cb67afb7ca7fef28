/*
 * Connects the edit pipeline to the lot calculations: reads the two settings, defaulting both to
 * true without a settings instance, and skips all work on read-only workbooks.
 */
#include "lots/LotHooks.h"

#include "lots/ConcreteStrength.h"
#include "lots/LotEvaluation.h"
#include "lots/RoomDimensions.h"

#include "base/TAppIni.h"
#include "cell/TCell.h"

namespace lumora::lots {

bool lotsNationalStandard()
{
    const TAppIni *ini = TAppIni::instance();
    return ini ? ini->JYPanGB : true;
}

bool lotsAutoEvaluate()
{
    const TAppIni *ini = TAppIni::instance();
    return ini ? ini->ZDPingDing : true;
}

void lotsEvaluateValue(cell::TCell &cell, int sheet, int col, int row)
{
    // Both the setting and the read-only state are checked here, so evaluateValue itself does not
    // check either.
    if (!lotsAutoEvaluate() || cell.WorkbookReadonly)
        return;
    LotEvaluation::evaluateValue(cell, sheet, col, row, lotsNationalStandard());
}

void lotsAfterEdit(cell::TCell &cell, int sheet, int col, int row)
{
    // Both calculations recompute the whole sheet, so the edited position is not needed.
    Q_UNUSED(col);
    Q_UNUSED(row);
    if (cell.WorkbookReadonly)
        return;
    ConcreteStrength::calculate(cell, sheet);
    RoomDimensions::calculate(cell, sheet);
}

} // namespace lumora::lots
