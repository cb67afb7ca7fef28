// TCell: the editing commands of the table editor (fill, series, clips, find and replace,
// lines, sheets, barcodes). Placeholder bodies until the commands land.
#include "cell/TCell.h"

namespace lumora::cell {

int TCell::Fill(int) { return 0; }
int TCell::FillSerial(int, int, int, int, int, int, int, double, double, bool) { return 0; }
int TCell::FillBetweenSheet() { return 0; }
CellClip TCell::CopyRange(int, int, int, int, int) const { return {}; }
int TCell::PasteClip(const CellClip &, int, int, int, int, QString *) { return 0; }
int TCell::ApplyFormats(const CellClip &, int, int, int, int, int) { return 0; }
QList<FoundCell> TCell::FindAll(const FindOptions &) const { return {}; }
int TCell::ReplaceAll(const FindOptions &, const QString &) { return 0; }
bool TCell::ReplaceIn(const FoundCell &, const FindOptions &, const QString &) { return false; }
void TCell::ClearGridLine(int, int, int, int, int) {}
bool TCell::GetGridLineState(int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    return s && s->view().showGrid;
}
int TCell::GetTopLabelState(int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    return s && s->view().showLabelRow ? 1 : 0;
}
int TCell::GetSideLabelState(int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    return s && s->view().showLabelCol ? 1 : 0;
}
int TCell::MoveSheet(int, int) { return 0; }
int TCell::SetGridBackImage(int, int) { return 0; }
int TCell::GetGridBackImage(int) const { return -1; }
int TCell::InsertBarcode(int, int, int, int, const QString &, QString *) { return 0; }
QList<QPair<FoundCell, QString>> TCell::FormulaErrors() const { return {}; }

} // namespace lumora::cell
