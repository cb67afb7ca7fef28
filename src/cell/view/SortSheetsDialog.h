#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

class QListWidget;

namespace lumora::cell {

class TCell;

// The sheet order dialog of the control ("表页排序"): the sheet labels in their order, moved
// with "上移" and "下移". OK moves the sheets of the document the same way (TCell::MoveSheet
// for each move), one undo step; the current sheet follows its sheet.
class SortSheetsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SortSheetsDialog(TCell *cell, QWidget *parent = nullptr);

    // Moves the selected label one place up (-1) or down (+1); false at the ends.
    bool moveSelected(int by);
    int apply();
    int changed() const { return mChanged; }
    QListWidget *sheetList() const { return mList; }
    // The moves made so far, as (from, to) positions.
    QList<QPair<int, int>> moves() const { return mMoves; }

private:
    TCell *mCell;
    int mChanged = 0;
    QListWidget *mList = nullptr;
    QList<QPair<int, int>> mMoves;
};

} // namespace lumora::cell
