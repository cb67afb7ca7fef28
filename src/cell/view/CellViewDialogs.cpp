// CellView: the control's own dialogs. Placeholder bodies until the dialogs land.
#include "cell/view/CellView.h"

namespace lumora::cell {

int CellView::CellPropertyDlg() { return 0; }
int CellView::FindDialog(int) { return 0; }
int CellView::InsertSpecialCharDlg() { return 0; }
int CellView::FillSerialDlg() { return 0; }
int CellView::HyperlinkDlg() { return 0; }
int CellView::SetGridBackImageDlg() { return 0; }
int CellView::DrawLineDlg() { return 0; }
int CellView::SetCellImageDlg() { return 0; }
int CellView::WzdBarCodeDlg() { return 0; }
int CellView::FormulaWizard(int, int) { return 0; }
int CellView::SortStyleSheetDlg() { return 0; }

} // namespace lumora::cell
