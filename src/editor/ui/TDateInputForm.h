#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QPushButton;

namespace lumora {

// The date dialog "输入操作日期:" (non-modal, one per editor window): a month calendar; a click
// or key in it captions the first button 填:"yyyy年M月d日"; that button hands the date text on,
// the second (填 "    年   月    日") the blank "   年 月 日", "取    消" closes. The editor
// writes the text into every editable selected cell with number type 7.
class TDateInputForm : public QDialog
{
    Q_OBJECT

public:
    explicit TDateInputForm(QWidget *parent = nullptr);

    // Starts on `date` (today when invalid).
    void reset(const QDate &date);
    QDate selectedDate() const;
    QCalendarWidget *calendar() const { return mCalendar; }
    QPushButton *dateButton() const { return mDateButton; }
    QPushButton *blankButton() const { return mBlankButton; }

signals:
    // `date` is invalid for the blank form.
    void dateChosen(const QString &text, const QDate &date);

private:
    void updateCaption();

    QCalendarWidget *mCalendar = nullptr;
    QPushButton *mDateButton = nullptr;
    QPushButton *mBlankButton = nullptr;
};

} // namespace lumora
