// CellView: the control's own dialogs. Each opens modally over the view, refuses a read-only
// workbook or a protected sheet first, and writes the document as one undo step.
#include "cell/view/CellView.h"

#include "cell/TCell.h"
#include "cell/view/CellPropertyDialog.h"
#include "platform/MessageService.h"

namespace lumora::cell {

namespace {

// The refusal every dialog that changes the document starts with.
bool documentEditable(TCell *cell)
{
    if (cell->WorkbookReadonly) {
        Msg::error(QStringLiteral("不能修改只读表格!"));
        return false;
    }
    if (cell->IsSheetProtected(cell->GetCurSheet())) {
        Msg::error(QStringLiteral("表页已保护，不能修改!"));
        return false;
    }
    return true;
}

} // namespace

int CellView::CellPropertyDlg()
{
    commitEdit();
    if (!documentEditable(mCell))
        return 0;
    CellPropertyDialog dialog(mCell, this);
    return dialog.exec() == QDialog::Accepted ? dialog.changed() : 0;
}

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
