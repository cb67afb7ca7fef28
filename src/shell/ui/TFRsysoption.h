#pragma once

#include "base/SystemOptions.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace lumora {

class TAppIni;

// The options window ("系统设置"): how a new table is filled, its default margins, how
// inspection lots are evaluated, the axis-number format, the backup interval and the update
// choice. It edits the settings object directly; nothing is written to the configuration file
// before the program ends. The rules live in SystemOptions; the window only shows them.
class TFRsysoption : public QDialog
{
    Q_OBJECT

public:
    explicit TFRsysoption(TAppIni &ini, QWidget *parent = nullptr);

    // The fields as they stand.
    SystemOptions fields() const;
    // "缺省(&D)".
    void setDefaults();
    // "确定(&O)": takes the fields into the settings and closes, or shows why not and stays.
    void confirm();

    QRadioButton *CBUpdataCelHand = nullptr;
    QRadioButton *CBUpdataCelHandDes = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QSpinBox *SEditLMargin = nullptr;
    QSpinBox *SEditTMargin = nullptr;
    QSpinBox *SEditRMargin = nullptr;
    QSpinBox *SEditBMargin = nullptr;
    QRadioButton *RBgb = nullptr;
    QRadioButton *RBqb = nullptr;
    QCheckBox *ckZDPingDing = nullptr;
    QLineEdit *Edit1 = nullptr;
    QSpinBox *BacukTimeEdit1 = nullptr;
    QRadioButton *AutoUpdateOn = nullptr;
    QRadioButton *AutoUpdateOff = nullptr;
    QPushButton *DefaultButton = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void show(const SystemOptions &options);
    std::array<QSpinBox *, 4> margins() const;

    TAppIni &mIni;
};

} // namespace lumora
