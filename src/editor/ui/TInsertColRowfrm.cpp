/*
 * Asks for a single count in a small modal dialog. The caller passes the row or column caption,
 * runs the dialog and reads count() once it is accepted; countBox() exposes the same spin box.
 */
#include "editor/ui/TInsertColRowfrm.h"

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

TInsertColRowfrm::TInsertColRowfrm(const QString &label, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("插入行列"));
    auto *form = new QFormLayout(this);
    mCount = numberBox(1, 32767, 1, this);
    // An empty label falls back to the generic caption, so callers may pass an empty string.
    form->addRow(label.isEmpty() ? QStringLiteral("插入行列数") : label, mCount);
    form->addRow(okCancel(this, QStringLiteral("确定"), QStringLiteral("取消"), [this] { accept(); }));
}

int TInsertColRowfrm::count() const
{
    return mCount->value();
}

} // namespace lumora
