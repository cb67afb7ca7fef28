/*
 * A tool dialog for picking the date to fill in. The calendar's selection keeps the date button's
 * caption showing the text it would fill. The date button emits dateChosen with that text and the
 * date, the blank button emits a blank template with a null QDate, and cancel only hides. The
 * dialog hides rather than closes, so it can be shown again after reset sets a new starting date.
 */
#include "editor/ui/TDateInputForm.h"

#include "editor/CellDefinitions.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

TDateInputForm::TDateInputForm(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("DateInputForm"));
    setWindowTitle(QStringLiteral("输入操作日期:"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("输入操作日期:"), this));
    mCalendar = new QCalendarWidget(this);
    mCalendar->setObjectName(QStringLiteral("MonthCalendar1"));
    mCalendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    layout->addWidget(mCalendar);
    mDateButton = new QPushButton(this);
    mDateButton->setObjectName(QStringLiteral("DateButton"));
    mBlankButton = new QPushButton(QStringLiteral("填 \"    年   月    日\""), this);
    mBlankButton->setObjectName(QStringLiteral("BlankButton"));
    auto *cancel = new QPushButton(QStringLiteral("取    消"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(mDateButton);
    layout->addWidget(mBlankButton);
    layout->addWidget(cancel);

    // Both signals refresh the caption: selectionChanged follows keyboard and mouse moves, and
    // clicked also covers a click on the date already selected.
    connect(mCalendar, &QCalendarWidget::clicked, this, &TDateInputForm::updateCaption);
    connect(mCalendar, &QCalendarWidget::selectionChanged, this, &TDateInputForm::updateCaption);
    connect(mDateButton, &QPushButton::clicked, this, [this] {
        const QDate date = selectedDate();
        // The dialog is hidden before the signal, so it is already out of view when a receiver
        // handles the date.
        hide();
        emit dateChosen(CellDefinitions::dateText(date), date);
    });
    connect(mBlankButton, &QPushButton::clicked, this, [this] {
        hide();
        // A null QDate tells receivers that the blank template was chosen, not a date.
        emit dateChosen(QStringLiteral("   年 月 日"), QDate());
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
    reset(QDate::currentDate());
}

void TDateInputForm::reset(const QDate &date)
{
    // An invalid date falls back to today, so the calendar always has a selection and the caption
    // is never empty.
    mCalendar->setSelectedDate(date.isValid() ? date : QDate::currentDate());
    updateCaption();
}

QDate TDateInputForm::selectedDate() const
{
    return mCalendar->selectedDate();
}

void TDateInputForm::updateCaption()
{
    mDateButton->setText(QStringLiteral("填:\"%1\"").arg(CellDefinitions::dateText(selectedDate())));
}

} // namespace lumora
