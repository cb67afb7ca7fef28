/*
 * Dialog that puts a barcode of a chosen kind into one cell through TCell::InsertBarcode. The
 * combo box items carry the engine's kind numbers as data, and a hint label follows the chosen
 * kind. apply checks the text and runs the insert inside a DialogUndoStep. On failure it undoes
 * whatever the step recorded, so a refused text leaves the document unchanged and the dialog open.
 */
#include "cell/view/BarcodeDialog.h"

#include "cell/TCell.h"
#include "cell/view/DialogUndoStep.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora::cell {

namespace {

// QR codes hold the most; a cell picture of more would not scan anyway.
constexpr int kMaxText = 1000;

} // namespace

BarcodeDialog::BarcodeDialog(TCell *cell, int col, int row, int sheet, QWidget *parent)
    : QDialog(parent), mCell(cell), mCol(col), mRow(row), mSheet(sheet)
{
    setWindowTitle(QStringLiteral("插入条形码"));
    mKind = new QComboBox;
    mKind->addItem(QStringLiteral("Code 128"), 0);
    mKind->addItem(QStringLiteral("Code 39"), 1);
    mKind->addItem(QStringLiteral("EAN-13"), 2);
    mKind->addItem(QStringLiteral("QR Code (二维码)"), 3);
    // Starts from the cell's current text, cut to kMaxText characters to match the edit's length
    // limit.
    mText = new QLineEdit(cell->GetCellString(col, row, sheet).left(kMaxText));
    mText->setMaxLength(kMaxText);
    mText->setMinimumWidth(300);
    auto *hint = new QLabel;
    auto showHint = [this, hint] {
        const char *hints[4] = {"字母、数字和符号", "大写字母、数字和 - . $ / + % 空格",
                                "12 位或 13 位数字", "任意文字(可含汉字)"};
        // qBound keeps the index into hints within 0..3 whatever number the item carries.
        const int kind = mKind->currentData().toInt();
        hint->setText(QString::fromUtf8(hints[qBound(0, kind, 3)]));
    };
    connect(mKind, &QComboBox::currentIndexChanged, this, showHint);
    showHint();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("条码类型(&T):"), mKind);
    form->addRow(QStringLiteral("条码内容(&C):"), mText);
    form->addRow(QString(), hint);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The dialog closes only when apply returns 1; an empty or refused text keeps it open.
        if (apply())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

int BarcodeDialog::apply()
{
    mChanged = 0;
    const QString text = mText->text();
    // Text of only spaces is refused before any undo step is opened. Accepted text is passed on
    // untrimmed.
    if (text.trimmed().isEmpty()) {
        Msg::error(QStringLiteral("请输入条形码内容"));
        return 0;
    }
    DialogUndoStep step(mCell, QStringLiteral("WzdBarCodeDlg"));
    QString error;
    const int done =
        mCell->InsertBarcode(mCol, mRow, mSheet, mKind->currentData().toInt(), text, &error);
    // The step is finished before the outcome is checked, so anything a failed insert changed is
    // one recorded step that a single Undo takes back.
    const bool recorded = step.finish();
    if (!done) {
        // The engine inserts nothing on failure; anything it left is taken back.
        if (recorded)
            mCell->Undo();
        Msg::error(error.isEmpty() ? QStringLiteral("不能生成条形码") : QStringLiteral("不能生成条形码\n%1").arg(error));
        return 0;
    }
    // A successful insert that left no recorded step returns 0, which keeps the dialog open.
    mChanged = recorded ? 1 : 0;
    return mChanged;
}

} // namespace lumora::cell
