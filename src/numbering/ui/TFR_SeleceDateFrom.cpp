#include "numbering/ui/TFR_SeleceDateFrom.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

TFR_SeleceDateFrom::TFR_SeleceDateFrom(const QDate &initial, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FR_SeleceDateFrom"));
    setWindowTitle(QStringLiteral("选择日期:"));
    auto *layout = new QVBoxLayout(this);
    Calendar = new QCalendarWidget(this);
    Calendar->setSelectedDate(initial.isValid() ? initial : QDate::currentDate());
    Calendar->setGridVisible(true);
    layout->addWidget(Calendar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkButton = new QPushButton(QStringLiteral("确定"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(Calendar, &QCalendarWidget::activated, this, &QDialog::accept);
}

QDate TFR_SeleceDateFrom::date() const
{
    return Calendar->selectedDate();
}

void TFR_SeleceDateFrom::setDate(const QDate &date)
{
    Calendar->setSelectedDate(date);
}

bool TFR_SeleceDateFrom::Execute(QWidget *parent, QDate &date)
{
    TFR_SeleceDateFrom dialog(date, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    date = dialog.date();
    return true;
}

} // namespace lumora
