// TGridForm: the cell commands of the menus and toolbars that forward to the control - copy as
// text, clear, fill, find and replace, boxed numbers, cell tips, formulas - and the zoom box.
#include "editor/ui/TGridForm.h"

#include "cell/TCell.h"
#include "cell/formula/CellAddress.h"
#include "cell/view/CellView.h"
#include "info/ui/TFRInput.h"
#include "numbering/TAxisServer.h"
#include "platform/MessageService.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>

namespace lumora {

namespace {

constexpr int kReadOnlyInput = 5;
// An audit names at most this many cells; the count says how many there are.
constexpr int kMaxAuditLines = 40;

} // namespace

bool TGridForm::selectionRange(int &c1, int &r1, int &c2, int &r2) const
{
    const cell::TCell *c = cell();
    c->GetSelectRange(c1, r1, c2, r2);
    const int sheet = c->GetCurSheet();
    // The selection stays inside the sheet, whatever the control reports.
    c1 = qMax(c1, 0);
    r1 = qMax(r1, 0);
    c2 = qMin(c2, c->GetCols(sheet) - 1);
    r2 = qMin(r2, c->GetRows(sheet) - 1);
    return c1 <= c2 && r1 <= r2;
}

void TGridForm::copyAsText()
{
    cell::TCell *c = cell();
    int c1, r1, c2, r2;
    if (!c->AllowCopy || !selectionRange(c1, r1, c2, r2))
        return;
    mCellView->commitEdit();
    const int sheet = c->GetCurSheet();
    QStringList lines;
    for (int row = r1; row <= r2; ++row) {
        QString line;
        for (int col = c1; col <= c2; ++col) {
            int sc, sr, ec, er;
            c->GetMergeRange(col, row, sheet, sc, sr, ec, er);
            if (sc == col && sr == row) {
                // One line per row: a cell's own line breaks of any kind go.
                QString text = c->GetCellString2(col, row, sheet);
                text.remove(QLatin1Char('\r'));
                text.remove(QLatin1Char('\n'));
                line += text;
            }
            if (col < c2)
                line += QLatin1Char('\t');
        }
        lines << line;
    }
    QString text = lines.join(QLatin1Char('\n'));
    if (cell::CellView::clipboardTextFilter)
        text = cell::CellView::clipboardTextFilter(text);
    QGuiApplication::clipboard()->setText(text);
}

void TGridForm::clearCells(int option)
{
    int c1, r1, c2, r2;
    if (refuseChange() || !selectionRange(c1, r1, c2, r2))
        return;
    mCellView->commitEdit();
    cell::TCell *c = cell();
    c->BeginUndoGroup(QStringLiteral("清除"));
    c->ClearRange(c1, r1, c2, r2, c->GetCurSheet(), option);
    c->EndUndoGroup();
}

void TGridForm::fillCells(int option)
{
    int c1, r1, c2, r2;
    if (refuseChange() || !selectionRange(c1, r1, c2, r2))
        return;
    mCellView->commitEdit();
    cell()->Fill(option);
}

void TGridForm::findReplace(int mode)
{
    // Finding changes nothing and is offered on any table; replacing is a change.
    if (mode != 0 && refuseChange())
        return;
    mCellView->commitEdit();
    mCellView->FindDialog(mode == 0 ? 0 : 1);
}

void TGridForm::boxNumbers()
{
    const TAxisServer &axis = TAxisServer::instance();
    changeSelection(QStringLiteral("数字加框"), [&axis](cell::TCell *c, int col, int row, int s) {
        if (c->GetCellInput(col, row, s) == kReadOnlyInput || !c->GetFormula(col, row, s).isEmpty())
            return;
        const QString text = c->GetCellString(col, row, s);
        const QString boxed = axis.IntStrToBoxText(text);
        if (!text.isEmpty() && boxed != text)
            c->SetCellString(col, row, s, boxed);
    });
}

void TGridForm::editCellTip()
{
    if (refuseChange())
        return;
    mCellView->commitEdit();
    cell::TCell *c = cell();
    const int sheet = c->GetCurSheet(), col = c->GetCurrentCol(), row = c->GetCurrentRow();
    const QString tip = c->GetCellTip(col, row, sheet);
    const QString answer = TFRInput::ask(QStringLiteral("插入标柱"), QStringLiteral("请输入单元格提示"), tip, this);
    if (answer != tip)
        c->SetCellTip(col, row, sheet, answer);
}

void TGridForm::showCellTips(bool show)
{
    cell()->ShowCellTip = show;
    refreshView();
}

void TGridForm::formulaInput()
{
    if (refuseChange())
        return;
    mCellView->commitEdit();
    mCellView->FormulaWizard(cell()->GetCurrentCol(), cell()->GetCurrentRow());
}

void TGridForm::recalculate()
{
    if (refuseChange())
        return;
    mCellView->commitEdit();
    cell()->CalculateAll();
    Msg::hint(QStringLiteral("计算完毕"));
}

void TGridForm::auditFormulas()
{
    if (refuseChange())
        return;
    mCellView->commitEdit();
    cell::TCell *c = cell();
    c->CalculateAll();
    const auto errors = c->FormulaErrors();
    if (errors.isEmpty()) {
        Msg::hint(QStringLiteral("审核全表正确"));
        return;
    }
    QStringList lines{QStringLiteral("审核全表发现错误:")};
    for (const auto &e : errors) {
        if (lines.size() > kMaxAuditLines) {
            lines << QStringLiteral("……共 %1 处错误").arg(errors.size());
            break;
        }
        lines << QStringLiteral("%1!%2 %3")
                     .arg(c->GetSheetLabel(e.first.sheet), cell::CellAddress::format(e.first.col, e.first.row),
                          e.second);
    }
    Msg::error(lines.join(QLatin1Char('\n')));
}

void TGridForm::setZoomText(const QString &text)
{
    // "n%" sets the current sheet's scale, kept within 10 … 400 %; any other text keeps it.
    // Looking closer is not an edit: no undo step, not modified, allowed on read-only tables.
    cell::TCell *c = cell();
    const int sheet = c->GetCurSheet();
    const QString t = text.trimmed();
    bool ok = false;
    const int n = t.endsWith(QLatin1Char('%')) && t.size() >= 2 ? t.left(t.size() - 1).trimmed().toInt(&ok) : 0;
    if (ok) {
        mCellView->commitEdit();
        c->SetZoomScale(qBound(10, n, 400), sheet);
        mCellView->setZoom(c->GetZoomScale(sheet));
    }
    // The box shows the scale in force.
    const int zoom = c->GetZoomScale(sheet);
    mSyncingBoxes = true;
    mZoomBox->setCurrentText(QStringLiteral("%1%").arg(zoom > 0 ? zoom : 100));
    mSyncingBoxes = false;
}

} // namespace lumora
