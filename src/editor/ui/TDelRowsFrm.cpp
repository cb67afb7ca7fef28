/*
 * Builds a row-only delete dialog whose spin boxes are preset from the selected rows of the
 * current sheet; 确定 deletes the rows in between or reports that the order is wrong.
 */
#include "editor/ui/TDelRowsFrm.h"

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

TDelRowsFrm::TDelRowsFrm(cell::TCell &cell, QWidget *parent) : QDialog(parent), mCell(cell)
{
    setWindowTitle(QStringLiteral("删除行"));
    auto *form = new QFormLayout(this);
    const int count = cell.GetRows(cell.GetCurSheet());
    int c1, r1, c2, r2;
    cell.GetSelectRange(c1, r1, c2, r2);
    mFrom = numberBox(1, qMax(1, count - 1), r1, this);
    // Preset to the row after the selection's last, so with rows 4 to 7 selected the boxes read 4
    // and 8, and 确定 removes 8 − 4 = 4 rows starting at row 4.
    mTo = numberBox(2, qMax(2, count), r2 + 1, this);
    form->addRow(QStringLiteral("从"), mFrom);
    form->addRow(QStringLiteral("到"), mTo);
    form->addRow(okCancel(this, QStringLiteral("确定"), QStringLiteral("取消"), [this] { apply(); }));
}

bool TDelRowsFrm::apply()
{
    const int from = mFrom->value(), to = mTo->value();
    bool done = false;
    if (from < to) {
        mCell.DeleteRow(from, to - from, mCell.GetCurSheet());
        done = true;
    } else {
        Msg::error(QStringLiteral("第一个数必须要小于第二个数"));
    }
    // Runs after both branches, so the dialog closes whether or not rows were deleted.
    accept();
    return done;
}

} // namespace lumora
