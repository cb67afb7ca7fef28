/*
 * A dialog that sets the width of the selected columns. The constructor fills the width box with
 * the width of the current column on the current sheet. The OK button calls apply, which writes
 * the box's value in the chosen unit to each selected column as one undo group, then closes the
 * dialog.
 */
#include "editor/ui/TColWidthfrm.h"

#include "cell/TCell.h"
#include "editor/ui/SheetDialogParts.h"
#include "platform/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lumora {

using namespace SheetDialogParts;

TColWidthfrm::TColWidthfrm(cell::TCell &cell, QWidget *parent) : QDialog(parent), mCell(cell)
{
    setWindowTitle(QStringLiteral("列宽"));
    auto *form = new QFormLayout(this);
    // numberBox clamps the current width into 1..2560, so an out-of-range width still opens the
    // dialog.
    mSize = numberBox(1, 2560, cell.GetColWidth(1, cell.GetCurrentCol(), cell.GetCurSheet()), this);
    mUnit = SheetDialogParts::unitBox(this);
    form->addRow(QStringLiteral("列宽"), mSize);
    form->addRow(QStringLiteral("单位"), mUnit);
    form->addRow(okCancel(this, QStringLiteral("确定"), QStringLiteral("取消"), [this] { apply(); }));
}

void TColWidthfrm::apply()
{
    int c1, r1, c2, r2;
    mCell.GetSelectRange(c1, r1, c2, r2);
    const int sheet = mCell.GetCurSheet();
    // One undo group undoes every column in a single step. Begin and End must stay paired.
    mCell.BeginUndoGroup(QStringLiteral("列宽"));
    for (int col = c1; col <= c2; ++col)
        mCell.SetColWidth(mUnit->currentIndex(), mSize->value(), col, sheet);
    mCell.EndUndoGroup();
    accept();
}

} // namespace lumora
