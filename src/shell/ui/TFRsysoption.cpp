/*
 * Builds the system-options dialog over a TAppIni and moves values between its widgets and a
 * SystemOptions value. The constructor puts SystemOptions::fromSettings into the widgets through
 * show(), and fields() reads them back. 缺省 replaces what the widgets show with the defaults of
 * SystemOptions without touching the settings. 确定 hands the fields to applyTo, which either
 * accepts them or fills a refusal text that is shown while the dialog stays open. The four margin
 * boxes are reached only through margins(), always in left, top, right, bottom order.
 */
#include "shell/ui/TFRsysoption.h"

#include "base/TAppIni.h"
#include "platform/MessageService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lumora {

namespace {

// A number field of at most three digits. The range is wider than the setting's: the model
// clamps what was typed, so "2" minutes becomes 3 instead of being thrown back by the field.
QSpinBox *numberField(const char *name, QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(0, 999);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // A typed value outside 0..999 is moved to the nearer bound instead of being reverted to the
    // previous value.
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return spin;
}

QRadioButton *radio(const char *name, const QString &caption, QWidget *parent)
{
    auto *button = new QRadioButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

TFRsysoption::TFRsysoption(TAppIni &ini, QWidget *parent) : QDialog(parent), mIni(ini)
{
    setObjectName(QStringLiteral("FRsysoption"));
    setWindowTitle(QStringLiteral("系统设置"));

    auto *fill = new QGroupBox(QStringLiteral("工程概况填写方式:"), this);
    // Both radios are children of the same group box, which makes them mutually exclusive; show()
    // relies on that by checking just one of each pair.
    CBUpdataCelHand = radio("CBUpdataCelHand", QStringLiteral("新建表时填写表头"), fill);
    CBUpdataCelHandDes = radio("CBUpdataCelHandDes", QStringLiteral("用户在须要时手动更新"), fill);
    auto *fillLayout = new QVBoxLayout(fill);
    fillLayout->addWidget(CBUpdataCelHand);
    fillLayout->addWidget(CBUpdataCelHandDes);
    CheckBox1 = new QCheckBox(QStringLiteral("新建表时填写日期"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    auto *marginBox = new QGroupBox(QStringLiteral("表格缺省边距值:"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("新建表时更新"), marginBox);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    SEditLMargin = numberField("SEditLMargin", marginBox);
    SEditTMargin = numberField("SEditTMargin", marginBox);
    SEditRMargin = numberField("SEditRMargin", marginBox);
    SEditBMargin = numberField("SEditBMargin", marginBox);
    auto *marginGrid = new QGridLayout(marginBox);
    marginGrid->addWidget(CheckBox2, 0, 0, 1, 3);
    marginGrid->addWidget(new QLabel(QStringLiteral("(套打表时不选)"), marginBox), 0, 3, 1, 3);
    // The captions follow the index order of margins(): left, top, right, bottom.
    const QString captions[] = {QStringLiteral("左(&L):"), QStringLiteral("上(&T):"), QStringLiteral("右(&R):"),
                                QStringLiteral("下(&B):")};
    for (int side = 0; side < 4; ++side) {
        auto *label = new QLabel(captions[side], marginBox);
        // The label's &L, &T, &R or &B mnemonic moves focus to its spin box.
        label->setBuddy(margins()[side]);
        // Two sides per row below the check-box row, three cells each (label, box, "mm"): side 2,
        // the right margin, gets row 1 + 2/2 = 2 and column (2 % 2) * 3 = 0; side 1, the top
        // margin, gets row 1 and column 3.
        const int row = 1 + side / 2;
        const int column = (side % 2) * 3;
        marginGrid->addWidget(label, row, column);
        marginGrid->addWidget(margins()[side], row, column + 1);
        marginGrid->addWidget(new QLabel(QStringLiteral("mm"), marginBox), row, column + 2);
    }

    auto *standard = new QGroupBox(QStringLiteral("检验批评定标准:"), this);
    RBgb = radio("RBgb", QStringLiteral("按国家标准评定"), standard);
    RBqb = radio("RBqb", QStringLiteral("按企业标准评定"), standard);
    auto *standardLayout = new QHBoxLayout(standard);
    standardLayout->addWidget(RBgb);
    standardLayout->addWidget(RBqb);
    ckZDPingDing = new QCheckBox(QStringLiteral("输入数据时检验批自动评定"), this);
    ckZDPingDing->setObjectName(QStringLiteral("ckZDPingDing"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BacukTimeEdit1 = numberField("BacukTimeEdit1", this);
    auto *axisRow = new QFormLayout;
    axisRow->addRow(QStringLiteral("轴线号输入格式{1}[1]:"), Edit1);
    axisRow->addRow(QStringLiteral("工程文件自动备份间隔时间(分钟):"), BacukTimeEdit1);

    auto *update = new QGroupBox(QStringLiteral("自动升级设置"), this);
    update->setObjectName(QStringLiteral("RadioGroup1"));
    AutoUpdateOn = radio("AutoUpdateOn", QStringLiteral("自动升级(系统进入时自动检查是否须有更新)"), update);
    AutoUpdateOff = radio("AutoUpdateOff", QStringLiteral("手动升级(由用户点击工具栏在线升级更新)"), update);
    auto *updateLayout = new QVBoxLayout(update);
    updateLayout->addWidget(AutoUpdateOn);
    updateLayout->addWidget(AutoUpdateOff);

    DefaultButton = new QPushButton(QStringLiteral("缺省(&D)"), this);
    DefaultButton->setObjectName(QStringLiteral("DefaultButton"));
    OkButton = new QPushButton(QStringLiteral("确定(&O)"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("取消(&C)"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(DefaultButton);
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    connect(DefaultButton, &QPushButton::clicked, this, &TFRsysoption::setDefaults);
    // 确定 is not wired to accept directly: confirm decides whether the dialog closes. 取消 rejects
    // without reading the fields, so nothing typed there reaches the settings.
    connect(OkButton, &QPushButton::clicked, this, &TFRsysoption::confirm);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fill);
    layout->addWidget(CheckBox1);
    layout->addWidget(marginBox);
    layout->addWidget(standard);
    layout->addWidget(ckZDPingDing);
    layout->addLayout(axisRow);
    layout->addWidget(update);
    layout->addLayout(buttons);

    // The widgets start from the settings as they stand when the dialog is built.
    show(SystemOptions::fromSettings(mIni));
}

// Built anew on each call from the four members; index 0..3 names the same side here, in the
// captions and in marginsMm.
std::array<QSpinBox *, 4> TFRsysoption::margins() const
{
    return {SEditLMargin, SEditTMargin, SEditRMargin, SEditBMargin};
}

void TFRsysoption::show(const SystemOptions &options)
{
    (options.UpdataCelHand ? CBUpdataCelHand : CBUpdataCelHandDes)->setChecked(true);
    CheckBox1->setChecked(options.UpdataDate);
    CheckBox2->setChecked(options.UpdataCelPrintMargin);
    for (int side = 0; side < 4; ++side)
        margins()[side]->setValue(options.marginsMm[side]);
    (options.JYPanGB ? RBgb : RBqb)->setChecked(true);
    ckZDPingDing->setChecked(options.ZDPingDing);
    Edit1->setText(options.axisFormat);
    BacukTimeEdit1->setValue(options.backupMinutes);
    (options.AutoUpdate ? AutoUpdateOn : AutoUpdateOff)->setChecked(true);
}

SystemOptions TFRsysoption::fields() const
{
    SystemOptions o;
    o.UpdataCelHand = CBUpdataCelHand->isChecked();
    o.UpdataDate = CheckBox1->isChecked();
    o.UpdataCelPrintMargin = CheckBox2->isChecked();
    for (int side = 0; side < 4; ++side) {
        // interpretText makes the box parse its displayed text into value() before that is read,
        // so a number still being edited is not lost.
        margins()[side]->interpretText();
        o.marginsMm[side] = margins()[side]->value();
    }
    o.JYPanGB = RBgb->isChecked();
    o.ZDPingDing = ckZDPingDing->isChecked();
    o.axisFormat = Edit1->text();
    BacukTimeEdit1->interpretText();
    o.backupMinutes = BacukTimeEdit1->value();
    o.AutoUpdate = AutoUpdateOn->isChecked();
    return o;
}

void TFRsysoption::setDefaults()
{
    // Starts from the current fields, so anything SystemOptions::setDefaults leaves untouched
    // keeps what is on screen. Only the widgets change; the settings are reached through 确定 alone.
    SystemOptions o = fields();
    o.setDefaults();
    show(o);
}

void TFRsysoption::confirm()
{
    QString refusal;
    if (!fields().applyTo(mIni, &refusal)) {
        Msg::hint(refusal);
        // The dialog stays open with focus in the axis-format field, so the user can correct the
        // entry and press 确定 again.
        Edit1->setFocus();
        return;
    }
    accept();
}

} // namespace lumora
