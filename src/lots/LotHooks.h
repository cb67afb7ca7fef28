#pragma once

namespace lumora::cell {
class TCell;
}

namespace lumora::lots {

// The lot calculations of the edit pipeline, with the signature of its hooks
// (TCell&, sheet, column, row); the program assembly puts them into editPipelineHooks().
//
// lotsEvaluateValue: the single-value evaluation of the edited cell when the setting
//   ZDPingDing is on, by the standard of JYPanGB (both on when no settings exist).
// lotsAfterEdit: the concrete-strength and room-dimension results of the edited sheet, which see
//   the new text of the edited cell.
void lotsEvaluateValue(cell::TCell &cell, int sheet, int col, int row);
void lotsAfterEdit(cell::TCell &cell, int sheet, int col, int row);

// The settings the lot commands follow: JYPanGB (true: national standard) and ZDPingDing.
bool lotsNationalStandard();
bool lotsAutoEvaluate();

} // namespace lumora::lots
