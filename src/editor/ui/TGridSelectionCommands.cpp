// TGridForm: the commands that walk the selection - clipboard with formats, merges, borders,
// marks, characters, colours, text direction, print hiding, page breaks and the view toggles.
// Each change refuses a read-only table or protected sheet and is one undo step.
#include "editor/ui/TGridForm.h"

#include "cell/TCell.h"
#include "cell/model/CellStyle.h"
#include "cell/render/SheetPainter.h"
#include "cell/view/CellView.h"
#include "editor/ui/TViewToolbarFrm.h"
#include "lots/LotMarks.h"
#include "platform/MessageService.h"

#include "numbering/ui/TFRRemaneForm1.h"

#include <QColorDialog>
#include <QComboBox>
#include <QSet>
#include <QToolBar>

namespace lumora {

namespace {

// The input value this file treats as read-only: setSelectionReadOnly writes it, and the text
// inserts and clearing skip cells that carry it.
constexpr int kReadOnlyInput = 5;
// The parse bound for the size box: "12 " passes; a size above cell::StyleBounds::kMaxFontSize but
// up to 2000 is refused with a message, while 3000 or "abc" only puts the cell's size back into
// the box.
constexpr int kMaxFontSize = 2000;

// The name dialog of 上标/下标: a prompt, one edit box labelled "内容", OK and Cancel.
QString askScriptText(const QString &prompt, QWidget *parent)
{
    // Cancel and an empty entry both give an empty string, which the caller takes as nothing to
    // insert.
    QString text;
    return TFRRemaneForm1::Execute(parent, prompt, QStringLiteral("内容"), text) ? text : QString();
}

} // namespace

void TGridForm::refreshView()
{
    // The view re-reads what it shows of the sheet (tabs, scroll bars, labels).
    emit cell()->document().changed(cell::DocumentChange::layout(cell()->GetCurSheet()));
}

// Unlike changeSelection, which visits every cell, change runs once per merged area: for A1:C1
// with A1:B1 merged it runs for A1 and C1 only. False means refused or no selection.
bool TGridForm::changeAreas(const QString &text,
                            const std::function<void(cell::TCell *, int, int, int)> &change)
{
    int c1, r1, c2, r2;
    if (refuseChange() || !selectionRange(c1, r1, c2, r2))
        return false;
    cell::TCell *c = cell();
    mCellView->commitEdit();
    const int sheet = c->GetCurSheet();
    // The first cell of each merged area the selection touches, once.
    QList<QPoint> firsts;
    // The set catches repeats while the list keeps the row-by-row order in which areas were first
    // met.
    QSet<QPoint> seen;
    for (int row = r1; row <= r2; ++row)
        for (int col = c1; col <= c2; ++col) {
            // sc and sr start as the cell itself, so a cell outside any merge keeps its own
            // position as its first cell.
            int sc = col, sr = row, ec, er;
            c->GetMergeRange(col, row, sheet, sc, sr, ec, er);
            if (!seen.contains(QPoint(sc, sr))) {
                seen.insert(QPoint(sc, sr));
                firsts << QPoint(sc, sr);
            }
        }
    // The batch holds back toolbar refreshes from undo-stack signals until endBatch, which then
    // refreshes once.
    beginBatch();
    c->BeginUndoGroup(text);
    for (const QPoint &p : std::as_const(firsts))
        change(c, p.x(), p.y(), sheet);
    c->EndUndoGroup();
    endBatch();
    return true;
}

// Clipboard -------------------------------------------------------------------------------

void TGridForm::copyWithFormats()
{
    // Copying changes nothing, so it is allowed on a read-only table.
    mCellView->commitEdit();
    mCellView->copyWithFormats();
}

void TGridForm::cutWithFormats()
{
    if (refuseChange())
        return;
    mCellView->commitEdit();
    mCellView->cutWithFormats();
}

void TGridForm::pasteCells()
{
    cell::TCell *c = cell();
    if (refuseChange() || !c->AllowPaste)
        return;
    mCellView->commitEdit();
    // A paste that returns 0 is reported only when the view left an error text; a silent 0 shows
    // nothing.
    if (mCellView->Paste(c->GetCurrentCol(), c->GetCurrentRow(), 0, 1, 1) == 0
        && !mCellView->CommandLastError().isEmpty())
        Msg::error(mCellView->CommandLastError());
}

// Merges ----------------------------------------------------------------------------------

void TGridForm::mergeSelection()
{
    int c1, r1, c2, r2;
    // A single-cell selection has nothing to merge and is left alone.
    if (refuseChange() || !selectionRange(c1, r1, c2, r2) || (c1 == c2 && r1 == r2))
        return;
    mCellView->commitEdit();
    cell()->MergeCells(c1, r1, c2, r2);
}

void TGridForm::unmergeSelection()
{
    changeSelection(QStringLiteral("取消组合"), [](cell::TCell *c, int col, int row, int s) {
        int sc, sr, ec, er;
        // Only cells for which GetMergeRange returns 1 are unmerged, over the whole range it
        // reports.
        if (c->GetMergeRange(col, row, s, sc, sr, ec, er) == 1)
            c->UnmergeCells(sc, sr, ec, er, s);
    });
}

void TGridForm::mergeEachLine(bool cols)
{
    int c1, r1, c2, r2;
    if (refuseChange() || !selectionRange(c1, r1, c2, r2))
        return;
    // Columns need more than one row and rows more than one column: for B2:D5 by columns this
    // makes three merges, B2:B5, C2:C5 and D2:D5.
    if (cols ? r1 == r2 : c1 == c2)
        return;
    mCellView->commitEdit();
    cell::TCell *c = cell();
    beginBatch();
    c->BeginUndoGroup(cols ? QStringLiteral("列组合") : QStringLiteral("行组合"));
    if (cols)
        for (int col = c1; col <= c2; ++col)
            c->MergeCells(col, r1, col, r2);
    else
        for (int row = r1; row <= r2; ++row)
            c->MergeCells(c1, row, c2, row);
    c->EndUndoGroup();
    endBatch();
}

void TGridForm::setSelectionReadOnly()
{
    changeSelection(QStringLiteral("设置只读"), [](cell::TCell *c, int col, int row, int s) {
        c->SetCellInput(col, row, s, kReadOnlyInput);
    });
    // The lock mark follows the current cell, so the toolbar is refreshed after the cells change.
    refreshToolbarState();
}

// Fonts and text --------------------------------------------------------------------------

void TGridForm::setFontSizeText(const QString &text)
{
    bool ok = false;
    const int size = text.trimmed().toInt(&ok);
    if (!ok || size <= 0 || size > kMaxFontSize) {
        refreshToolbarState();  // the box shows the cell's size again
        return;
    }
    // A document holds sizes up to 400 points: a larger one is refused, and said so.
    if (size > cell::StyleBounds::kMaxFontSize) {
        Msg::error(QStringLiteral("字号不能大于%1").arg(cell::StyleBounds::kMaxFontSize));
        refreshToolbarState();
        return;
    }
    changeSelection(QStringLiteral("字号"), [size](cell::TCell *c, int col, int row, int s) {
        c->SetCellFontSize(col, row, s, size);
    });
}

void TGridForm::toggleWrap()
{
    changeSelection(QStringLiteral("折行显示"), [](cell::TCell *c, int col, int row, int s) {
        // Text style 2 is the state the wrap button shows as checked; each cell flips from its own
        // state, so a mixed selection does not become uniform.
        c->SetCellTextStyle(col, row, s, c->GetCellTextStyle(col, row, s) == 2 ? 0 : 2);
    });
    refreshToolbarState();
}

void TGridForm::setLineSpacing(int spacing)
{
    changeSelection(QStringLiteral("行间距"), [spacing](cell::TCell *c, int col, int row, int s) {
        c->SetCellLineSpace(col, row, s, spacing);
    });
}

void TGridForm::rotateTextDirection()
{
    cell::TCell *c = cell();
    // The next direction comes from the current cell alone and cycles 1, 2, 3, 4: a cell at 4
    // gives 1, and a value of 0 or less counts as 1 and gives 2.
    int now = c->GetCellTextOrientation(c->GetCurrentCol(), c->GetCurrentRow(), c->GetCurSheet());
    if (now <= 0)
        now = 1;
    const int next = now + 1 >= 5 ? 1 : now + 1;
    changeSelection(QStringLiteral("文字方向"), [next](cell::TCell *t, int col, int row, int s) {
        t->SetCellTextOrientation(col, row, s, next);
    });
}

void TGridForm::setCellColors(bool background)
{
    int c1, r1, c2, r2;
    if (refuseChange() || !selectionRange(c1, r1, c2, r2))
        return;
    cell::TCell *c = cell();
    const int sheet = c->GetCurSheet(), col = c->GetCurrentCol(), row = c->GetCurrentRow();
    // The chooser starts from the current cell's palette colour; an invalid one opens the dialog
    // on white.
    const QColor initial = cell::SheetPainter::paletteColor(
        c->book(), background ? c->GetCellBackColor(col, row, sheet) : c->GetCellTextColor(col, row, sheet));
    // A colorChooser hook, when set, replaces the dialog.
    const QColor chosen = colorChooser
        ? colorChooser(initial, this)
        : QColorDialog::getColor(initial.isValid() ? initial : QColor(Qt::white), this,
                                 background ? QStringLiteral("背景颜色") : QStringLiteral("文字颜色"));
    // Cancelling gives an invalid colour and leaves the table unchanged, with no undo group
    // opened.
    if (!chosen.isValid())
        return;
    // The colour joins the palette in the same undo step as the cells that take it.
    const QString text = background ? QStringLiteral("背景颜色") : QStringLiteral("文字颜色");
    beginBatch();
    c->BeginUndoGroup(text);
    // changeSelection opens its own batch and undo group inside this one; with no index the cells
    // keep their colours and the outer group still closes.
    const int index = c->FindColorIndex(cell::SheetPainter::toColorRef(chosen), 1);
    if (index >= 0)
        changeSelection(text, [background, index](cell::TCell *t, int x, int y, int s) {
            if (background)
                t->SetCellBackColor(x, y, s, index);
            else
                t->SetCellTextColor(x, y, s, index);
        });
    c->EndUndoGroup();
    endBatch();
}

void TGridForm::insertScript(bool superscript)
{
    if (refuseChange())
        return;
    const QString prompt = superscript ? QStringLiteral("请输入上标字符") : QStringLiteral("请输入下标字符");
    const QString text = scriptTextAsker ? scriptTextAsker(prompt, this) : askScriptText(prompt, this);
    if (text.isEmpty())
        return;
    cell::TCell *c = cell();
    const int sheet = c->GetCurSheet(), col = c->GetCurrentCol(), row = c->GetCurrentRow();
    // Only the current cell takes the text, not the selection.
    if (c->GetCellInput(col, row, sheet) == kReadOnlyInput)
        return;  // inserts skip read-only cells, as typing does
    mCellView->commitEdit();
    c->BeginUndoGroup(superscript ? QStringLiteral("上标") : QStringLiteral("下标"));
    // Sub and superscript markup is switched on before the marked string is inserted.
    c->SetCellEnableSubSup(col, row, sheet, true);
    c->InsertString(col, row, sheet,
                    (superscript ? QStringLiteral("&Sup") : QStringLiteral("&Sub")) + text + QStringLiteral("&End"));
    c->EndUndoGroup();
}

void TGridForm::insertCommonText(const QString &text)
{
    // Each merged area gets the text once, in its first cell; read-only first cells are skipped.
    changeAreas(QStringLiteral("插入常用字符"), [&text](cell::TCell *c, int col, int row, int s) {
        if (c->GetCellInput(col, row, s) == kReadOnlyInput)
            return;
        c->SetCellEnableSubSup(col, row, s, true);
        c->InsertString(col, row, s, text);
    });
}

void TGridForm::clearCellTexts()
{
    changeAreas(QStringLiteral("清除文字"), [](cell::TCell *c, int col, int row, int s) {
        // Cells already empty are left unset as well as read-only ones.
        if (c->GetCellInput(col, row, s) != kReadOnlyInput && !c->GetCellString(col, row, s).isEmpty())
            c->SetCellString(col, row, s, QString());
    });
}

// Marks, pictures and borders -------------------------------------------------------------------

void TGridForm::insertMark(int kind)
{
    changeAreas(QStringLiteral("插入图形"), [kind](cell::TCell *c, int col, int row, int s) {
        lots::LotMarks::SetCellMark(*c, col, row, s, kind);
    });
}

void TGridForm::clearCellPictures()
{
    int c1, r1, c2, r2;
    if (refuseChange() || !selectionRange(c1, r1, c2, r2))
        return;
    mCellView->commitEdit();
    cell::TCell *c = cell();
    const int sheet = c->GetCurSheet();
    beginBatch();
    c->BeginUndoGroup(QStringLiteral("清除图片"));
    // Cells holding a picture lose it; then line types 6 and 7, the 正斜线 and 反斜线 of the draw menu,
    // are cleared across the selection.
    for (int row = r1; row <= r2; ++row)
        for (int col = c1; col <= c2; ++col)
            if (c->GetCellImageIndex(col, row, sheet) >= 0)
                c->SetCellImage(col, row, sheet, -1, 2, 2, 2);
    c->ClearGridLine(c1, r1, c2, r2, 6);
    c->ClearGridLine(c1, r1, c2, r2, 7);
    c->EndUndoGroup();
    endBatch();
}

int TGridForm::borderStyle() const
{
    // Style values start at 2 at the box's first item: its third item 粗线 gives 4, and no box gives
    // 2.
    return mBorderBox ? mBorderBox->currentIndex() + 2 : 2;
}

void TGridForm::setBorderStyle(int style)
{
    // The inverse of borderStyle; a style outside the box's items leaves it unchanged.
    if (mBorderBox && style >= 2 && style < 2 + mBorderBox->count())
        mBorderBox->setCurrentIndex(style - 2);
}

void TGridForm::drawBorders(int type)
{
    int c1, r1, c2, r2;
    // Types run 0 to 7 as in the draw and erase menus; a bad type returns before the read-only
    // check can report anything.
    if (type < 0 || type > 7 || refuseChange() || !selectionRange(c1, r1, c2, r2))
        return;
    mCellView->commitEdit();
    cell::TCell *c = cell();
    c->BeginUndoGroup(QStringLiteral("画线"));
    c->DrawGridLine(c1, r1, c2, r2, type, borderStyle(), -1);
    c->EndUndoGroup();
}

void TGridForm::eraseBorders(int type)
{
    int c1, r1, c2, r2;
    if (type < 0 || type > 7 || refuseChange() || !selectionRange(c1, r1, c2, r2))
        return;
    mCellView->commitEdit();
    cell::TCell *c = cell();
    c->BeginUndoGroup(QStringLiteral("抹线"));
    c->ClearGridLine(c1, r1, c2, r2, type);
    c->EndUndoGroup();
}

// Print hiding and page breaks ----------------------------------------------------------------

void TGridForm::setPrintHidden(bool hide, bool allCells)
{
    // Only cells whose flag differs are set, so cells already in the wanted state are left
    // untouched.
    if (!allCells) {
        changeSelection(hide ? QStringLiteral("套打时隐藏") : QStringLiteral("套打时显示"),
                        [hide](cell::TCell *c, int col, int row, int s) {
                            if (c->GetCellPrintHide(col, row, s) != hide)
                                c->SetCellPrintHide(col, row, s, hide);
                        });
        return;
    }
    if (refuseChange())
        return;
    mCellView->commitEdit();
    cell::TCell *c = cell();
    const int sheet = c->GetCurSheet();
    // Every cell of the sheet, and none past it.
    beginBatch();
    c->BeginUndoGroup(hide ? QStringLiteral("套打时隐藏") : QStringLiteral("套打时显示"));
    // The loop is bounded by the sheet's own row and column counts.
    for (int row = 0; row < c->GetRows(sheet); ++row)
        for (int col = 0; col < c->GetCols(sheet); ++col)
            if (c->GetCellPrintHide(col, row, sheet) != hide)
                c->SetCellPrintHide(col, row, sheet, hide);
    c->EndUndoGroup();
    endBatch();
}

void TGridForm::togglePageBreak(bool cols)
{
    if (refuseChange())
        return;
    cell::TCell *c = cell();
    const int sheet = c->GetCurSheet();
    if (cols) {
        const int col = c->GetCurrentCol();
        // The break at the current column is toggled; turning one on also shows breaks so it is
        // visible, while turning one off leaves the display as it is.
        const bool on = c->GetColPageBreak(col, sheet);
        c->SetColPageBreak(col, sheet, !on);
        if (!on)
            c->ShowPageBreak(true);
    } else {
        const int row = c->GetCurrentRow();
        const bool on = c->GetRowPageBreak(row, sheet);
        c->SetRowPageBreak(row, sheet, !on);
        if (!on)
            c->ShowPageBreak(true);
    }
    refreshView();
}

void TGridForm::togglePageBreakDisplay()
{
    // Only the display changes, so this is not refused on a read-only table.
    cell()->ShowPageBreak(!cell()->IsPageBreakShown());
    refreshView();
}

// Grid lines and labels are kept with the sheet: changing them is an edit of the table.
void TGridForm::toggleGridLines()
{
    if (refuseChange())
        return;
    cell::TCell *c = cell();
    const int sheet = c->GetCurSheet();
    // The sheet's grid line state is flipped directly, with no undo group of its own.
    c->ShowGridLine(!c->GetGridLineState(sheet), sheet);
}

void TGridForm::toggleLabels()
{
    if (refuseChange())
        return;
    cell::TCell *c = cell();
    const int sheet = c->GetCurSheet();
    // Labels show unless the state is 1, and rows and columns take the same value in one undo
    // step, so a mixed state becomes uniform.
    const bool show = c->GetSideLabelState(sheet) != 1;
    c->BeginUndoGroup(QStringLiteral("显示行列标"));
    c->ShowLabelRow(show, sheet);
    c->ShowLabelCol(show, sheet);
    c->EndUndoGroup();
}

void TGridForm::showToolbarDialog()
{
    // The dialog receives all three toolbars.
    TViewToolbarFrm dialog(mToolBar1, mToolBar2, mToolBar3, this);
    dialog.exec();
}

} // namespace lumora
