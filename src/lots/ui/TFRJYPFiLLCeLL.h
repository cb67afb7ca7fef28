#pragma once

#include "lots/LotFill.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace lumora::cell {
class CellDocument;
class TCell;
}

namespace lumora::lots {

// "填充学习数据", behind "随机数据" (Ctrl+K): the random fill of measured cells on the control it
// is given, non-modal, one per editor window. Standard ("按国家标准评定" / "按企业标准评定",
// preset from JYPanGB), range ("当前页" / "当前行"), decimals between "保留" and "小数" (0 … 9),
// "填写评定术语"; "填充" fills and shows the status.
class TFRJYPFiLLCeLL : public QDialog
{
    Q_OBJECT
public:
    TFRJYPFiLLCeLL(cell::TCell &cell, QWidget *parent = nullptr);
    // The control may change (another table loaded into another control).
    void setCell(cell::TCell &cell);
    FillOptions options() const;
    // "填充".
    FillResult fill();
    // A seed source for tests (the clock otherwise).
    std::function<quint64()> seed;

private:
    cell::TCell *mCell;
    QPointer<cell::CellDocument> mDocument;
    QRadioButton *mNational = nullptr, *mEnterprise = nullptr, *mPage = nullptr, *mRow = nullptr;
    QSpinBox *mDecimals = nullptr;
    QCheckBox *mTerms = nullptr;
    QLabel *mStatus = nullptr;
};

} // namespace lumora::lots
