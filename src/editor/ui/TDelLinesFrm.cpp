/*
 * Builds the row or column delete dialog from the current sheet's size and selection; on 确定 it
 * checks the two spin boxes and deletes the lines through the TCell document.
 */
#include "editor/ui/TDelLinesFrm.h"

#include "cell/TCell.h"
#include "editor/ui/SheetDialogParts.h"
#include "platform/MessageService.h"

#include <QFormLayout>
#include <QSpinBox>

namespace lumora {

using namespace SheetDialogParts;

TDelLinesFrm::TDelLinesFrm(cell::TCell &cell, Lines lines, QWidget *parent)
    : QDialog(parent), mCell(cell), mLines(lines)
{
    const bool rows = lines == Lines::Rows;
    setWindowTitle(rows ? QStringLiteral("删除行") : QStringLiteral("删除列"));
    auto *form = new QFormLayout(this);
    const int sheet = cell.GetCurSheet();
    const int count = rows ? cell.GetRows(sheet) : cell.GetCols(sheet);
    int c1, r1, c2, r2;
    cell.GetSelectRange(c1, r1, c2, r2);
    mFrom = numberBox(1, qMax(1, count - 1), rows ? r1 : c1, this);
    mTo = numberBox(2, qMax(2, count), (rows ? r2 : c2) + 1, this);
    form->addRow(QStringLiteral("从"), mFrom);
    form->addRow(QStringLiteral("到"), mTo);
    form->addRow(okCancel(this, QStringLiteral("确定"), QStringLiteral("取消"), [this] { apply(); }));
}

bool TDelLinesFrm::apply()
{
    const int from = mFrom->value(), to = mTo->value();
    bool done = false;
    if (from < to) {
        if (mLines == Lines::Rows)
            mCell.DeleteRow(from, to - from, mCell.GetCurSheet());
        else
            mCell.DeleteCol(from, to - from, mCell.GetCurSheet());
        done = true;
    } else {
        Msg::error(QStringLiteral("第一个数必须要小于第二个数"));
    }
    // accept() runs on both branches, so the dialog closes even after the error message.
    accept();
    return done;
}

} // namespace lumora
