/*
 * Shows one checkbox for each of three toolbars, each showing or hiding its toolbar the moment it
 * is toggled. There is no apply step: the close button only accepts, and every change is already
 * made.
 */
#include "editor/ui/TViewToolbarFrm.h"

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

TViewToolbarFrm::TViewToolbarFrm(QWidget *toolBar1, QWidget *toolBar2, QWidget *toolBar3, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("工具栏"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("显示工具栏"), this);
    auto *inner = new QVBoxLayout(group);
    const char *const captions[] = {"常用工具栏", "格式工具栏", "辅助工具栏"};
    QWidget *bars[] = {toolBar1, toolBar2, toolBar3};
    for (int i = 0; i < 3; ++i) {
        // QPointer becomes null if the toolbar is deleted while the dialog is open, and the toggle
        // handler then does nothing.
        QPointer<QWidget> bar = bars[i];
        auto *box = mBoxes[i] = new QCheckBox(QString::fromUtf8(captions[i]), group);
        // isHidden is used rather than isVisible, so a bar not hidden inside a window not yet
        // shown still starts ticked.
        box->setChecked(bar && !bar->isHidden());
        // A null toolbar gives a box that is unticked and disabled.
        box->setEnabled(bar != nullptr);
        connect(box, &QCheckBox::toggled, this, [bar](bool on) {
            if (bar)
                bar->setVisible(on);
        });
        inner->addWidget(box);
    }
    layout->addWidget(group);
    auto *close = new QPushButton(QStringLiteral("关 闭"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
}

} // namespace lumora
