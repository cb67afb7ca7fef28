#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace lumora::cell {
class CellView;
class TCell;
} // namespace lumora::cell

namespace lumora::db {
class Connection;
}

namespace lumora::media::ui {

// The project file clean-up window "清理文件": a spreadsheet control filling the window and
// the buttons "开始" and "关闭", on top of the other windows. The opener sets `PJFileConn` to the
// project's working copy and `runCleanup` to the run over the project's tables, then shows it
// modally.
//
// "开始" runs `runCleanup` once; during the run it is disabled, so a second run can never
// start over the first. The run shows each table in the control through showTable(), reports
// "n / total" through progress() (which lets window messages run) and ends with showReport().
// "关闭", Esc or closing the window during a run only asks the run to stop after the current
// table; the window closes when the run has ended.
class TFRShowCell : public QDialog
{
    Q_OBJECT

public:
    explicit TFRShowCell(QWidget *parent = nullptr);
    ~TFRShowCell() override;

    db::Connection *PJFileConn = nullptr;
    std::function<void()> runCleanup;

    cell::TCell &control() { return *mCell; }
    cell::CellView *view() const { return mView; }
    QPushButton *startButton() const { return mStart; }
    QPushButton *closeButton() const { return mClose; }
    QLabel *progressLabel() const { return mProgress; }

    // For the run: shows `document` in the control (its book is shared, not copied) and
    // "index / count" with its name; both are painted at the next progress().
    void showTable(const cell::TCell &document, int index, int count, const QString &name);
    // Shows "index / count" and the table's name, lets pending window messages run; false once
    // the user asked to stop.
    bool progress(int index, int count, const QString &name);
    // Puts the report into the control: `header` in row 1, then one row per entry.
    void showReport(const QStringList &header, const QList<QStringList> &rows);

    bool running() const { return mRunning; }
    bool stopRequested() const { return mStopRequested; }

    // "开始" (the button's click).
    void start();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // Resets the control to an empty document of `cols` × `rows` data cells.
    void resetControl(int cols, int rows);

    std::unique_ptr<cell::TCell> mCell;
    cell::CellView *mView = nullptr;
    QLabel *mProgress = nullptr;
    QPushButton *mStart = nullptr;
    QPushButton *mClose = nullptr;
    bool mRunning = false;
    bool mStopRequested = false;
    bool mCloseAfterRun = false;
};

} // namespace lumora::media::ui
