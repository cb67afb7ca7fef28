/*
 * Jumps the table to a named cell on a chosen sheet. The dialog keeps a reference to the table,
 * and apply() turns the one-based page number into a sheet index before asking the table to go
 * there. The dialog closes only when that succeeds.
 */
#include "editor/ui/TLocatefrm.h"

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

TLocatefrm::TLocatefrm(cell::TCell &cell, QWidget *parent) : QDialog(parent), mCell(cell)
{
    setWindowTitle(QStringLiteral("定位"));
    auto *form = new QFormLayout(this);
    mName = new QLineEdit(this);
    mName->setMaxLength(16);
    // qMax keeps the upper bound at least 1, even when the table reports no sheets.
    mPage = numberBox(1, qMax(1, cell.GetTotalSheets()), cell.GetCurSheet() + 1, this);
    form->addRow(QStringLiteral("单元格"), mName);
    form->addRow(QStringLiteral("页号"), mPage);
    form->addRow(okCancel(this, QStringLiteral("定位"), QStringLiteral("关闭"), [this] { apply(); }));
}

bool TLocatefrm::apply()
{
    const int sheet = mPage->value() - 1;
    // The name is trimmed and upper-cased, so " b3" looks up B3. Any result from GoTo_ other than
    // 1 counts as not found.
    if (sheet < 0 || sheet >= mCell.GetTotalSheets() || mCell.GoTo_(mName->text().trimmed().toUpper(), sheet) != 1) {
        Msg::error(QStringLiteral("没有找到该单元格或表页"));
        return false;
    }
    accept();
    return true;
}

} // namespace lumora
