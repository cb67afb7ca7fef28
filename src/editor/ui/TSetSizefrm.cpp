/*
 * Resizes the current sheet of the given TCell. The row and column counts are shown one less than
 * the sheet reports and written back one more. apply sets columns, then rows, inside a single undo
 * group, so one undo reverts both.
 */
#include "editor/ui/TSetSizefrm.h"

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

TSetSizefrm::TSetSizefrm(cell::TCell &cell, QWidget *parent) : QDialog(parent), mCell(cell)
{
    setWindowTitle(QStringLiteral("设置表页尺寸"));
    auto *form = new QFormLayout(this);
    const int sheet = cell.GetCurSheet();
    // A sheet reporting 11 rows opens at 10. A sheet reporting 1 or 0 would give 0 or -1, so qMax
    // keeps the start at the spin box's minimum of 1.
    mRows = numberBox(1, 32767, qMax(1, cell.GetRows(sheet) - 1), this);
    mCols = numberBox(1, 256, qMax(1, cell.GetCols(sheet) - 1), this);
    form->addRow(QStringLiteral("行数"), mRows);
    form->addRow(QString(), new QLabel(QStringLiteral("有效行数  1-65535"), this));
    form->addRow(QStringLiteral("列数"), mCols);
    form->addRow(QString(), new QLabel(QStringLiteral("有效列数  1-256"), this));
    form->addRow(okCancel(this, QStringLiteral("确定"), QStringLiteral("取消"), [this] { apply(); }));
}

void TSetSizefrm::apply()
{
    const int sheet = mCell.GetCurSheet();
    mCell.BeginUndoGroup(QStringLiteral("表尺寸"));
    // This is the inverse of the constructor's minus one: entering 10 columns sets 11, so
    // reopening the dialog shows 10 again.
    mCell.SetCols(mCols->value() + 1, sheet);
    mCell.SetRows(mRows->value() + 1, sheet);
    mCell.EndUndoGroup();
    accept();
}

} // namespace lumora
