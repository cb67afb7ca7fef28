// CellView: the control's editing commands that need the window (clipboard with formats, the
// format painter, several floating pictures, hyperlinks). Placeholder bodies until they land.
#include "cell/view/CellView.h"

namespace lumora::cell {

bool CellView::copyWithFormats() { return copy(); }
bool CellView::cutWithFormats() { return cut(); }
int CellView::Paste(int, int, int, int, int) { return paste() ? 1 : 0; }
void CellView::FormatPainter() {}
bool CellView::openHyperlink(int, int, int) { return false; }

} // namespace lumora::cell
