#pragma once

#include "cell/clip/FindOptions.h"

#include <QDialog>
#include <QList>
#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lumora::cell {

class CellView;
class DialogUndoStep;
class TCell;

// Find ("查找") and find and replace ("替换") of the control. "查找下一个" moves the current
// cell of the view to the next match after it (switching sheets when searching all of them,
// starting again from the first match after the last), "全部查找" lists every match (a double
// click goes there), "替换" replaces in the current cell when it matches and moves on,
// "全部替换" replaces every match. Read-only cells and protected sheets are never changed.
// Every replacement made while the dialog is open is one undo step.
class FindReplaceDialog : public QDialog
{
    Q_OBJECT

public:
    FindReplaceDialog(CellView *view, bool replace, QWidget *parent = nullptr);
    ~FindReplaceDialog() override;

    // The buttons' actions. findNext returns false when nothing was found; replaceOne true
    // when the current cell changed; replaceAll the number of cells changed.
    bool findNext();
    int findAll();
    bool replaceOne();
    int replaceAll();
    // 1 when anything was replaced while the dialog was open (the undo step is closed).
    int finish();

    FindOptions options() const;
    QLineEdit *findEdit() const { return mFind; }
    QLineEdit *replaceEdit() const { return mReplace; }
    QCheckBox *matchCaseBox() const { return mMatchCase; }
    QCheckBox *wholeCellBox() const { return mWholeCell; }
    QCheckBox *allSheetsBox() const { return mAllSheets; }
    QCheckBox *byColumnsBox() const { return mByColumns; }
    QListWidget *resultList() const { return mResults; }

protected:
    void done(int result) override;

private:
    bool ready();
    bool writable();
    void goTo(const FoundCell &at);
    void notFound();
    void startStep();

    CellView *mView;
    TCell *mCell;
    QLineEdit *mFind = nullptr;
    QLineEdit *mReplace = nullptr;
    QCheckBox *mMatchCase = nullptr;
    QCheckBox *mWholeCell = nullptr;
    QCheckBox *mAllSheets = nullptr;
    QCheckBox *mByColumns = nullptr;
    QListWidget *mResults = nullptr;
    QList<FoundCell> mFound;
    std::unique_ptr<DialogUndoStep> mStep;
    bool mChanged = false;
};

} // namespace lumora::cell
