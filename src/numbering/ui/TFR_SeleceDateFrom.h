#pragma once

#include <QDate>
#include <QDialog>

class QAction;
class QCalendarWidget;
class QPushButton;

namespace lumora {

// The date picker ("选择日期:"): a month calendar preset to the given day (today by default).
// A double click or Enter on the calendar, "选择日期(&S)" (button or the calendar's context
// menu) give the chosen day; "选择当天(&D)" moves the calendar to today; "退    出(&E)" or
// Escape close without a day.
class TFR_SeleceDateFrom : public QDialog
{
    Q_OBJECT

public:
    explicit TFR_SeleceDateFrom(const QDate &initial = QDate::currentDate(), QWidget *parent = nullptr);

    QDate date() const;
    void setDate(const QDate &date);
    // "选择当天(&D)".
    void showToday();
    // Asks modally; true with the chosen date in `date`.
    static bool Execute(QWidget *parent, QDate &date);

    QCalendarWidget *Calendar = nullptr;
    QPushButton *OkButton = nullptr;     // "选择日期(&S)"
    QPushButton *TodayButton = nullptr;  // "选择当天(&D)"
    QPushButton *CancelButton = nullptr; // "退    出(&E)"
    QAction *ChooseAction = nullptr;     // context menu "选择日期(&S)"
    QAction *TodayAction = nullptr;      // context menu "选择当天(&D)"
};

} // namespace lumora
