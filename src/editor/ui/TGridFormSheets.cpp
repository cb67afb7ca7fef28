// TGridForm: commands on rows, columns and sheets, shared by the label menus, the 格式 menu
// and ToolBar2. Each refreshes the undo state, refuses a read-only table or protected sheet and
// changes the table as one undo step.
#include "editor/ui/TGridForm.h"

#include "cell/TCell.h"
#include "cell/model/Limits.h"
#include "cell/view/CellView.h"
#include "editor/ui/TColWidthfrm.h"
#include "editor/ui/TDelColsFrm.h"
#include "editor/ui/TDelRowsFrm.h"
#include "editor/ui/TInsertColRowfrm.h"
#include "editor/ui/TLocatefrm.h"
#include "editor/ui/TProtectSheetfrm.h"
#include "editor/ui/TRowHeightfrm.h"
#include "editor/ui/TSetSizefrm.h"
#include "editor/ui/TUnProtectSheetFrm.h"
#include "numbering/ui/TFRRemaneForm1.h"
#include "platform/MessageService.h"

#include <QLineEdit>

namespace lumora {

namespace {

// A sheet made by the sheet-tab menu starts with one column and one row besides its labels.
constexpr int kNewSheetCols = 2;
constexpr int kNewSheetRows = 2;

// The selection's first line and how many lines it spans.
void selectedLines(const cell::TCell &c, bool cols, int &first, int &count)
{
    int c1, r1, c2, r2;
    c.GetSelectRange(c1, r1, c2, r2);
    first = cols ? c1 : r1;
    count = (cols ? c2 - c1 : r2 - r1) + 1;
}

// False, after saying so, when `count` more lines do not fit into the sheet.
bool roomForLines(const cell::TCell &c, bool cols, int count)
{
    const int sheet = c.GetCurSheet();
    const int now = cols ? c.GetCols(sheet) : c.GetRows(sheet);
    const int most = cols ? cell::limits::kMaxCols : cell::limits::kMaxRows;
    if (count >= 1 && count <= most - now)
        return true;
    Msg::error(cols ? QStringLiteral("表格最多%1列，不能再插入").arg(most - 1)
                    : QStringLiteral("表格最多%1行，不能再插入").arg(most - 1));
    return false;
}

bool roomForSheet(const cell::TCell &c)
{
    if (c.GetTotalSheets() < cell::limits::kMaxSheets)
        return true;
    Msg::error(QStringLiteral("表格最多%1个表页，不能再增加").arg(cell::limits::kMaxSheets));
    return false;
}

// A label for a sheet about to be added: "表页N", N the number of sheets it makes, or the next
// number free among the labels.
QString freshSheetLabel(const cell::TCell &c)
{
    QStringList labels;
    for (int s = 0; s < c.GetTotalSheets(); ++s)
        labels << c.GetSheetLabel(s);
    for (int n = c.GetTotalSheets() + 1;; ++n) {
        const QString label = QStringLiteral("表页%1").arg(n);
        if (!labels.contains(label))
            return label;
    }
}

} // namespace

bool TGridForm::startSheetCommand(bool refuse)
{
    refreshToolbarState();
    if (refuse && refuseChange())
        return false;
    // An edit the cell refuses stays open, and the command waits for it.
    return mCellView->commitEdit();
}

// Rows and columns ------------------------------------------------------------------------------

void TGridForm::insertLines(bool cols)
{
    if (!startSheetCommand())
        return;
    int first, count;
    selectedLines(*cell(), cols, first, count);
    insertLinesAt(cols, first, count);
}

void TGridForm::appendLines(bool cols)
{
    if (!startSheetCommand())
        return;
    cell::TCell &c = *cell();
    int first, count;
    selectedLines(c, cols, first, count);
    const int sheet = c.GetCurSheet();
    insertLinesAt(cols, cols ? c.GetCols(sheet) : c.GetRows(sheet), count);
}

// Inserts `count` rows or columns before line `at` of the current sheet, or says that the
// sheet has no room for them.
void TGridForm::insertLinesAt(bool cols, int at, int count)
{
    cell::TCell &c = *cell();
    if (!roomForLines(c, cols, count))
        return;
    if (cols)
        c.InsertCol(at, count, c.GetCurSheet());
    else
        c.InsertRow(at, count, c.GetCurSheet());
    documentTouched();
}

void TGridForm::deleteLines(bool cols)
{
    if (!startSheetCommand())
        return;
    cell::TCell &c = *cell();
    int first, count;
    selectedLines(c, cols, first, count);
    if (cols)
        c.DeleteCol(first, count, c.GetCurSheet());
    else
        c.DeleteRow(first, count, c.GetCurSheet());
    documentTouched();
}

void TGridForm::insertLinesDialog(bool cols)
{
    if (!startSheetCommand())
        return;
    TInsertColRowfrm dialog(cols ? QStringLiteral("插入列数:") : QStringLiteral("插入行数:"), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    insertLinesAt(cols, cols ? cell()->GetCurrentCol() : cell()->GetCurrentRow(), dialog.count());
}

void TGridForm::deleteLinesDialog(bool cols)
{
    if (!startSheetCommand())
        return;
    if (cols) {
        TDelColsFrm dialog(*cell(), this);
        dialog.exec();
    } else {
        TDelRowsFrm dialog(*cell(), this);
        dialog.exec();
    }
    documentTouched();
}

void TGridForm::lineSizeDialog(bool cols)
{
    if (!startSheetCommand())
        return;
    if (cols) {
        TColWidthfrm dialog(*cell(), this);
        dialog.exec();
    } else {
        TRowHeightfrm dialog(*cell(), this);
        dialog.exec();
    }
    mCellView->viewport()->update();
    documentTouched();
}

void TGridForm::bestFitLines(bool cols)
{
    if (!startSheetCommand())
        return;
    cell::TCell &c = *cell();
    const int sheet = c.GetCurSheet();
    int first, count;
    selectedLines(c, cols, first, count);
    c.BeginUndoGroup(cols ? QStringLiteral("最适合列宽") : QStringLiteral("最适合行高"));
    for (int line = first; line < first + count; ++line) {
        const int best = cols ? c.GetColBestWidth(line, sheet) : c.GetRowBestHeight(line, sheet);
        if (best == 0)
            continue;
        if (cols)
            c.SetColWidth(1, best, line, sheet);
        else
            c.SetRowHeight(1, best, line, sheet);
    }
    c.EndUndoGroup();
    documentTouched();
}

void TGridForm::hideLines(bool cols, bool hide)
{
    if (!startSheetCommand())
        return;
    cell::TCell &c = *cell();
    const int sheet = c.GetCurSheet();
    int first, count;
    selectedLines(c, cols, first, count);
    const int last = first + count - 1;
    if (cols && hide)
        c.SetColHidden(first, last, sheet);
    else if (cols)
        c.SetColUnhidden(first, last, sheet);
    else if (hide)
        c.SetRowHidden(first, last, sheet);
    else
        c.SetRowUnhidden(first, last, sheet);
    documentTouched();
}

// The sheet's size ------------------------------------------------------------------------------

void TGridForm::sheetSizeDialog()
{
    if (!startSheetCommand())
        return;
    TSetSizefrm dialog(*cell(), this);
    dialog.exec();
    documentTouched();
}

void TGridForm::endSheetAtCurrentCell()
{
    if (!startSheetCommand())
        return;
    cell::TCell &c = *cell();
    const int sheet = c.GetCurSheet();
    const int col = c.GetCurrentCol(), row = c.GetCurrentRow();
    c.BeginUndoGroup(QStringLiteral("设置表格大小"));
    c.SetCols(col + 1, sheet);
    c.SetRows(row + 1, sheet);
    c.EndUndoGroup();
    documentTouched();
}

void TGridForm::locateDialog()
{
    // Going to a cell changes nothing: allowed on read-only tables and protected sheets.
    if (!startSheetCommand(false))
        return;
    TLocatefrm dialog(*cell(), this);
    if (dialog.exec() == QDialog::Accepted)
        mCellView->moveTo(cell()->GetCurrentCol(), cell()->GetCurrentRow());
}

// Sheets ----------------------------------------------------------------------------------------

void TGridForm::insertSheet()
{
    addSheet(false);
}

// A new sheet of 2 × 2 (labels included) with a label of its own, before the current sheet or
// after the last, made current; one undo step.
void TGridForm::addSheet(bool append)
{
    if (!startSheetCommand())
        return;
    cell::TCell &c = *cell();
    if (!roomForSheet(c))
        return;
    const int at = append ? c.GetTotalSheets() : c.GetCurSheet();
    const QString label = freshSheetLabel(c);
    c.BeginUndoGroup(append ? QStringLiteral("追加表页") : QStringLiteral("插入表页"));
    if (c.InsertSheet(at, 1) == 1) {
        c.SetSheetLabel(at, label);
        c.SetCols(kNewSheetCols, at);
        c.SetRows(kNewSheetRows, at);
        c.SetCurSheet(at);
    }
    c.EndUndoGroup();
    documentTouched();
}

void TGridForm::deleteSheet()
{
    if (!startSheetCommand())
        return;
    cell::TCell &c = *cell();
    // The engine keeps the last sheet whatever it is told: say so before asking anything.
    if (c.GetTotalSheets() <= 1) {
        Msg::error(QStringLiteral("表格至少要保留一个表页,不能删除!"));
        return;
    }
    const int sheet = c.GetCurSheet();
    if (!Msg::confirm(kTitleHint, QStringLiteral("真的要删除选择的表页\"%1\"吗? ").arg(c.GetSheetLabel(sheet))))
        return;
    c.DeleteSheet(sheet, 1);
    documentTouched();
}

void TGridForm::appendSheet()
{
    addSheet(true);
}

void TGridForm::renameSheet()
{
    if (!startSheetCommand())
        return;
    cell::TCell &c = *cell();
    const int sheet = c.GetCurSheet();
    TFRRemaneForm1 dialog(QStringLiteral("设置页签"), QStringLiteral("设置当前页签"), QStringLiteral("页签:"),
                          c.GetSheetLabel(sheet), this);
    dialog.setObjectName(QStringLiteral("SheetLabelDialog"));
    dialog.edit()->setMaxLength(255);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString label = dialog.text();
    if (label.isEmpty()) {
        Msg::error(QStringLiteral("页签不可以为空，请输入"));
        return;
    }
    c.SetSheetLabel(sheet, label);
    documentTouched();
}

void TGridForm::sortSheets()
{
    if (!startSheetCommand())
        return;
    mCellView->SortStyleSheetDlg();
    documentTouched();
}

void TGridForm::appendCopyOfSheet()
{
    if (!startSheetCommand())
        return;
    cell::TCell &c = *cell();
    if (!roomForSheet(c))
        return;
    const int from = c.GetCurSheet();
    const int at = c.GetTotalSheets();
    const QString label = freshSheetLabel(c);
    c.BeginUndoGroup(QStringLiteral("追加并复制表页"));
    if (c.InsertSheet(at, 1) == 1) {
        c.SetSheetLabel(at, label);  // the copy keeps it
        c.CopySheet(at, from);
        c.SetCurSheet(at);
    }
    c.EndUndoGroup();
    documentTouched();
}

void TGridForm::protectSheet()
{
    // The protection itself is what this command changes: only a read-only table refuses.
    if (!startSheetCommand(false))
        return;
    cell::TCell &c = *cell();
    if (c.WorkbookReadonly) {
        refuseChange();
        return;
    }
    if (c.IsSheetProtected(c.GetCurSheet())) {
        TUnProtectSheetFrm dialog(c, this);
        dialog.exec();
    } else {
        TProtectSheetfrm dialog(c, this);
        dialog.exec();
    }
    documentTouched();
}

} // namespace lumora
