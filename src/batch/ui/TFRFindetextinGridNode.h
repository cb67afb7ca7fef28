#pragma once

#include "batch/CellMatch.h"
#include "batch/SeriesJob.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace lumora::batch {

class BatchHost;
struct BatchSummary;

// The find window "查找": made once by the tree window, not modal. Three tabs:
//  - "查找": the next cell holding a text (the open table in the editor first, unsaved edits
//    included, then the stored tables after or before the focused node, one press searching on
//    to the next match), or the next node whose name holds it;
//  - "批量替换": replace-all over the chosen scope with StringGrid1's pairs, asking per cell
//    where "询问" is filled;
//  - "指定替换": a numbered series into given cells (StringGrid2), filled on show from the
//    editor's selection.
// Runs go through the host (BatchHost::run); "暂停(&P)" stops them at the next table.
class TFRFindetextinGridNode : public QDialog
{
    Q_OBJECT

public:
    explicit TFRFindetextinGridNode(BatchHost &host, QWidget *parent = nullptr);

    // One press of "查找下一个(&A)". True when something was found.
    bool findNext();
    // "开始(&A)" of "批量替换" and of "指定替换". The summary of the run (refused: not run).
    BatchSummary startReplace();
    BatchSummary startSeries();
    // Fills StringGrid2 from the editor's selection: one row per merged-cell origin.
    void fillSeriesFromSelection();

    // The controls, by their names, for the tree window and tests.
    QTabWidget *PageControl1 = nullptr;
    QComboBox *CbFindText = nullptr;
    QRadioButton *RbInNodes = nullptr;   // 在章节目录中
    QRadioButton *RbInCells = nullptr;   // 在表格内容里
    QRadioButton *RbUp = nullptr;
    QRadioButton *RbDown = nullptr;
    QPushButton *BtFindNext = nullptr;
    QTableWidget *StringGrid1 = nullptr;
    QCheckBox *CbWholeCell = nullptr;    // 匹配整个单元格
    QCheckBox *CbCase = nullptr;         // 区分大小写
    QComboBox *ReplaceScope = nullptr;   // 搜索范围
    QPushButton *BtReplaceStart = nullptr;
    QPushButton *BtReplacePause = nullptr;
    QTableWidget *StringGrid2 = nullptr;
    QComboBox *SeriesScope = nullptr;
    QPushButton *BtSeriesStart = nullptr;
    QPushButton *BtSeriesPause = nullptr;

    static const QString kNote;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeFindPage();
    QWidget *makeReplacePage();
    QWidget *makeSeriesPage();
    MatchOptions options() const;
    QList<int> scopeIds(QComboBox *scope) const;
    void setRunning(bool running);
    void showSummary(const BatchSummary &summary);
    bool findInOpenTable(const QString &text, bool down);

    BatchHost &mHost;
    // The cell found last, and in which table: a further press goes on after it.
    int mLastTable = 0;
    CellPos mLast;
};

} // namespace lumora::batch
