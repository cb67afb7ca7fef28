#pragma once

#include "output/BatchPrinter.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace lumora {

// "批量打印勾选的...": prints the ticked tables of the project tree in tree order into one job.
// The dialog asks for the printer (with "打印到PDF文件" last), the range of each table
// ("全部表页", "第一页", "当前表页" or "指定表页(1,3,5-7)"), the mode ("打印全部" or
// "按套打设置打印"), the copies and a pause between tables; then a progress window shows
// "k/n 名称" with a stop button, and a summary tells what was printed, skipped and failed.
// Stopping leaves no file; a failing printer is reported with the table it failed on.
class SelectPrintDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SelectPrintDialog(QWidget *parent = nullptr);

    // Prints `items` with the dialog's choices; `fetch` gives a table's stored document. The
    // summary is shown and returned in the result.
    BatchPrinter::Result printItems(const QList<BatchPrinter::Item> &items,
                                    const std::function<bool(int, QByteArray *, QString *)> &fetch);

    void setPrinter(const QString &name);
    void setRange(BatchPrinter::Range range, const QString &pages = QString());
    void setOverlay(bool storedFlags);
    void setCopies(int copies);
    void setPauseSeconds(int seconds);

    QString userDirectory;
    // Called with each table's position before it prints (tests stop the run with it); the
    // progress window's stop button does the same.
    std::function<bool(int index, int count, const QString &name)> progressHook;

private:
    QComboBox *mPrinters = nullptr;
    QComboBox *mRange = nullptr;
    QLineEdit *mPages = nullptr;
    QComboBox *mMode = nullptr;
    QSpinBox *mCopies = nullptr;
    QSpinBox *mPause = nullptr;
};

} // namespace lumora
