// CellView: the control's own dialogs. Each opens modally over the view, refuses a read-only
// workbook or a protected sheet (and, for one cell, a cell that may not be edited) first, and
// writes the document as one undo step.
#include "cell/view/CellView.h"

#include "cell/TCell.h"
#include "cell/view/BackImageDialog.h"
#include "cell/view/BarcodeDialog.h"
#include "cell/view/CellImageDialog.h"
#include "cell/view/CellPropertyDialog.h"
#include "cell/view/DialogUndoStep.h"
#include "cell/view/DrawLineDialog.h"
#include "cell/view/FillSeriesDialog.h"
#include "cell/view/FindReplaceDialog.h"
#include "cell/view/FormulaWizardDialog.h"
#include "cell/view/HyperlinkDialog.h"
#include "cell/view/SortSheetsDialog.h"
#include "cell/view/SystemSymbolDialog.h"
#include "platform/MessageService.h"

namespace lumora::cell {

namespace {

// Shared by documentEditable and SortStyleSheetDlg.
const QString kReadOnlyTable = QStringLiteral("不能修改只读表格!");

// The refusal every dialog that changes the document starts with.
bool documentEditable(TCell *cell)
{
    // The workbook is checked first, then protection of GetCurSheet's sheet. Each refusal is shown
    // to the user in an error box.
    if (cell->WorkbookReadonly) {
        Msg::error(kReadOnlyTable);
        return false;
    }
    if (cell->IsSheetProtected(cell->GetCurSheet())) {
        Msg::error(QStringLiteral("表页已保护，不能修改!"));
        return false;
    }
    return true;
}

} // namespace

// The top-left cell of the merged area of (col, row) when the document and that cell may be
// edited; false (the user told) otherwise.
bool CellView::dialogCell(int &col, int &row)
{
    // The commit's result is not checked, so a refused edit stays open and the checks still run.
    commitEdit();
    if (!documentEditable(mCell))
        return false;
    const int sheet = sheetIndex();
    // A position outside the sheet is refused silently, unlike the refusals above and below, which
    // show a message.
    if (col < 1 || row < 1 || col >= mCell->GetCols(sheet) || row >= mCell->GetRows(sheet))
        return false;
    int c2 = col, r2 = row;
    // col and row are in/out: they become the merged range's top-left cell, which the caller's
    // dialog then addresses. c2 and r2 are not used afterwards.
    mCell->GetMergeRange(col, row, sheet, col, row, c2, r2);
    // Editability is judged on that top-left cell, including any veto from OnAllowEditCell
    // handlers.
    if (!cellEditable(col, row)) {
        Msg::error(QStringLiteral("不能修改只读单元格!"));
        return false;
    }
    return true;
}

int CellView::CellPropertyDlg()
{
    commitEdit();
    if (!documentEditable(mCell))
        return 0;
    CellPropertyDialog dialog(mCell, this);
    // Whole-document dialogs return the dialog's changed() result when accepted and 0 when
    // cancelled.
    return dialog.exec() == QDialog::Accepted ? dialog.changed() : 0;
}

// No editability check is made here. The dialog gets mode == 1 as a flag, and finish() gives the
// result however exec ended.
int CellView::FindDialog(int mode)
{
    commitEdit();
    FindReplaceDialog dialog(this, mode == 1, this);
    dialog.exec();
    return dialog.finish();
}

int CellView::InsertSpecialCharDlg()
{
    int col = mCell->GetCurrentCol(), row = mCell->GetCurrentRow();
    if (!dialogCell(col, row))
        return 0;
    SystemSymbolDialog dialog(this);
    // Cancelling, or accepting with no symbol chosen, changes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.symbol().isEmpty())
        return 0;
    // Groups the insert into one undo step. finish() decides whether 1 is returned.
    DialogUndoStep step(mCell, QStringLiteral("InsertSpecialCharDlg"));
    mCell->InsertString(col, row, sheetIndex(), dialog.symbol());
    return step.finish() ? 1 : 0;
}

int CellView::FillSerialDlg()
{
    commitEdit();
    if (!documentEditable(mCell))
        return 0;
    FillSeriesDialog dialog(mCell, this);
    return dialog.exec() == QDialog::Accepted ? dialog.changed() : 0;
}

int CellView::HyperlinkDlg()
{
    int col = mCell->GetCurrentCol(), row = mCell->GetCurrentRow();
    if (!dialogCell(col, row))
        return 0;
    HyperlinkDialog dialog(mCell, col, row, sheetIndex(), this);
    return dialog.exec() == QDialog::Accepted ? dialog.changed() : 0;
}

int CellView::SetGridBackImageDlg()
{
    commitEdit();
    if (!documentEditable(mCell))
        return 0;
    BackImageDialog dialog(mCell, sheetIndex(), this);
    return dialog.exec() == QDialog::Accepted ? dialog.changed() : 0;
}

int CellView::DrawLineDlg()
{
    commitEdit();
    if (!documentEditable(mCell))
        return 0;
    DrawLineDialog dialog(mCell, this);
    return dialog.exec() == QDialog::Accepted ? dialog.changed() : 0;
}

int CellView::SetCellImageDlg()
{
    int col = mCell->GetCurrentCol(), row = mCell->GetCurrentRow();
    if (!dialogCell(col, row))
        return 0;
    CellImageDialog dialog(mCell, col, row, sheetIndex(), this);
    return dialog.exec() == QDialog::Accepted ? dialog.changed() : 0;
}

int CellView::WzdBarCodeDlg()
{
    int col = mCell->GetCurrentCol(), row = mCell->GetCurrentRow();
    if (!dialogCell(col, row))
        return 0;
    BarcodeDialog dialog(mCell, col, row, sheetIndex(), this);
    return dialog.exec() == QDialog::Accepted ? dialog.changed() : 0;
}

int CellView::FormulaWizard(int col, int row)
{
    if (!dialogCell(col, row))
        return 0;
    FormulaWizardDialog dialog(mCell, col, row, sheetIndex(), this);
    return dialog.exec() == QDialog::Accepted ? dialog.changed() : 0;
}

int CellView::SortStyleSheetDlg()
{
    commitEdit();
    // Only a read-only workbook blocks this dialog. Sheet protection is not checked.
    if (mCell->WorkbookReadonly) {
        Msg::error(kReadOnlyTable);
        return 0;
    }
    SortSheetsDialog dialog(mCell, this);
    return dialog.exec() == QDialog::Accepted ? dialog.changed() : 0;
}

} // namespace lumora::cell
