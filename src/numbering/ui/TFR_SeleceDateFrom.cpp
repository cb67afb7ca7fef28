/*
 * Builds a modal date picker around a calendar that opens on the given date, or on today when that
 * date is invalid. The OK button, the calendar's "选择日期" context action and activating a day all
 * accept. The "today" button and action only move the selection to today and keep the dialog open.
 * Execute copies the selected date back only when the dialog is accepted.
 */
#include "numbering/ui/TFR_SeleceDateFrom.h"

#include <QAction>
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
    Calendar->setObjectName(QStringLiteral("MonthCalendar1"));
    Calendar->setSelectedDate(initial.isValid() ? initial : QDate::currentDate());
    Calendar->setGridVisible(true);
    layout->addWidget(Calendar);

    // The calendar's context menu offers the two choices too.
    ChooseAction = new QAction(QStringLiteral("选择日期(&S)"), Calendar);
    TodayAction = new QAction(QStringLiteral("选择当天(&D)"), Calendar);
    // The actions belong to the calendar, so they appear in its right-click menu.
    Calendar->setContextMenuPolicy(Qt::ActionsContextMenu);
    Calendar->addAction(ChooseAction);
    Calendar->addAction(TodayAction);

    auto *buttons = new QHBoxLayout;
    OkButton = new QPushButton(QStringLiteral("选择日期(&S)"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    TodayButton = new QPushButton(QStringLiteral("选择当天(&D)"), this);
    TodayButton->setObjectName(QStringLiteral("TodayButton"));
    // Not auto-default, so Enter keeps going to OK rather than to whichever button last had focus.
    TodayButton->setAutoDefault(false);
    CancelButton = new QPushButton(QStringLiteral("退    出(&E)"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    buttons->addWidget(OkButton);
    buttons->addWidget(TodayButton);
    buttons->addStretch(1);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ChooseAction, &QAction::triggered, this, &QDialog::accept);
    connect(TodayButton, &QPushButton::clicked, this, &TFR_SeleceDateFrom::showToday);
    connect(TodayAction, &QAction::triggered, this, &TFR_SeleceDateFrom::showToday);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // A double click or Enter on a day.
    connect(Calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    Calendar->setFocus();
}

QDate TFR_SeleceDateFrom::date() const
{
    return Calendar->selectedDate();
}

void TFR_SeleceDateFrom::setDate(const QDate &date)
{
    Calendar->setSelectedDate(date);
}

void TFR_SeleceDateFrom::showToday()
{
    Calendar->setSelectedDate(QDate::currentDate());
    // Also scrolls the shown month to today's, in case another month was being browsed.
    Calendar->showToday();
}

bool TFR_SeleceDateFrom::Execute(QWidget *parent, QDate &date)
{
    TFR_SeleceDateFrom dialog(date, parent);
    // Cancelling returns false and leaves `date` unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    date = dialog.date();
    return true;
}

} // namespace lumora
