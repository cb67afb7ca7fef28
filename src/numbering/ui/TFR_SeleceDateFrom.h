#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QPushButton;

namespace lumora {

// The date picker ("选择日期:"): a calendar with 确定 and 取消.
class TFR_SeleceDateFrom : public QDialog
{
    Q_OBJECT

public:
    explicit TFR_SeleceDateFrom(const QDate &initial = QDate::currentDate(), QWidget *parent = nullptr);

    QDate date() const;
    void setDate(const QDate &date);
    // Asks modally; true with the chosen date in `date`.
    static bool Execute(QWidget *parent, QDate &date);

    QCalendarWidget *Calendar = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
};

} // namespace lumora
