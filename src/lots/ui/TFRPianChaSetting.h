#pragma once

#include "lots/DefinitionForm.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace lumora::cell {
class CellDocument;
class TCell;
}

namespace lumora::lots {

// "允许偏差设置": the assessment definition of the cell selected when it opened (the top-left
// cell of the selection's first cell), non-modal and one at a time. "应用" writes the note;
// "选择" takes the selected cells as measured cells. It closes itself when its table's
// document is replaced (another table loaded) or goes away, so that it never writes into
// another table; a read-only table is refused with "不能修改只读表格!".
class TFRPianChaSetting : public QDialog
{
    Q_OBJECT
public:
    // Opens the dialog for the table's current selection, replacing one already open. nullptr
    // (after saying why) for a read-only table.
    static TFRPianChaSetting *open(cell::TCell &cell, QWidget *parent);
    TFRPianChaSetting(cell::TCell &cell, QWidget *parent = nullptr);
    ~TFRPianChaSetting() override;

    DefinitionFields fields() const;
    void setFields(const DefinitionFields &fields);
    // "应用"; false (after the message) when a first limit is missing.
    bool applyDefinition();
    // "选择" without the question (tests).
    void takeSelection();
    int definitionCol() const { return mCol; }
    int definitionRow() const { return mRow; }

private:
    struct Group {
        QComboBox *combine = nullptr, *op1 = nullptr, *op2 = nullptr;
        QLineEdit *limit1 = nullptr, *limit2 = nullptr, *rate = nullptr, *maxDeviation = nullptr;
    };
    QWidget *makeGroup(const QString &title, Group *g);
    void loadGroup(Group &g, const DefinitionFields::Standard &s);
    DefinitionFields::Standard readGroup(const Group &g) const;

    cell::TCell *mCell;
    QPointer<cell::CellDocument> mDocument;
    int mSheet = 0, mCol = 1, mRow = 1;
    Group mNational, mEnterprise;
    QTableWidget *mCells = nullptr;
    static QPointer<TFRPianChaSetting> sOpen;
};

} // namespace lumora::lots
