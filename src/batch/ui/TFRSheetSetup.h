#pragma once

#include "batch/PageSetupJob.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace lumora::batch {

// "批量设置选择节点和它的所有子节点表格": the orientation and the four margins (whole
// millimetres, 0 to 999) a page setup of many tables gives. Confirming checks every field and
// names the first that is wrong.
class TFRSheetSetup : public QDialog
{
    Q_OBJECT

public:
    explicit TFRSheetSetup(QWidget *parent = nullptr);

    // The checked values; false with the message shown when a field is wrong.
    bool values(PageSetupJob::Margins *margins, int *orientation);

    QRadioButton *RbPortrait = nullptr;  // 纵向
    QRadioButton *RbLandscape = nullptr; // 横向
    QLineEdit *SEditLMargin = nullptr;
    QLineEdit *SEditRMargin = nullptr;
    QLineEdit *SEditTMargin = nullptr;
    QLineEdit *SEditBMargin = nullptr;

    void accept() override;
};

} // namespace lumora::batch
