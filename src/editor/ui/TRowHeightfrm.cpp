/*
 * Sets one height for every row in the current selection of the given TCell. The spin box starts
 * at the current row's height, and the unit combo comes from SheetDialogParts. apply reads both
 * and writes them row by row inside one undo group.
 */
#include "editor/ui/TRowHeightfrm.h"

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

TRowHeightfrm::TRowHeightfrm(cell::TCell &cell, QWidget *parent) : QDialog(parent), mCell(cell)
{
    setWindowTitle(QStringLiteral("行高"));
    auto *form = new QFormLayout(this);
    mSize = numberBox(1, 256, cell.GetRowHeight(1, cell.GetCurrentRow(), cell.GetCurSheet()), this);
    mUnit = SheetDialogParts::unitBox(this);
    form->addRow(QStringLiteral("行高"), mSize);
    form->addRow(QStringLiteral("单位"), mUnit);
    form->addRow(okCancel(this, QStringLiteral("确定"), QStringLiteral("取消"), [this] { apply(); }));
}

void TRowHeightfrm::apply()
{
    int c1, r1, c2, r2;
    mCell.GetSelectRange(c1, r1, c2, r2);
    const int sheet = mCell.GetCurSheet();
    // Grouping the loop lets a single undo restore every selected row, rather than taking one undo
    // step per row.
    mCell.BeginUndoGroup(QStringLiteral("行高"));
    // The unit goes over as the combo's index, so the entry order in unitBox has to match what
    // SetRowHeight takes. With a selection of rows 3 … 5, three calls are made.
    for (int row = r1; row <= r2; ++row)
        mCell.SetRowHeight(mUnit->currentIndex(), mSize->value(), row, sheet);
    mCell.EndUndoGroup();
    accept();
}

} // namespace lumora
