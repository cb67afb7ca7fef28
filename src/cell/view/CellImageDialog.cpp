/*
 * Dialog for the picture of one cell in the TCell control. The constructor reads the cell's image
 * index, size style and alignment with GetCellImage and presets three radio groups whose button
 * ids are the engine's values. setFile only records a checked file name. OK's apply adds that file
 * as a new image, or reuses the cell's existing index, and writes it with SetCellImage. Remove
 * clears the picture at once and closes. Each write runs inside its own DialogUndoStep and sets
 * mChanged.
 */
#include "cell/view/CellImageDialog.h"

#include "cell/TCell.h"
#include "cell/view/DialogUndoStep.h"
#include "cell/view/PictureFileCheck.h"
#include "platform/MessageService.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lumora::cell {

namespace {

// Builds a titled group of radio buttons and registers each with its id, so checkedId returns the
// engine value directly.
QGroupBox *choiceBox(const QString &title, QButtonGroup *group,
                     std::initializer_list<std::pair<const char *, int>> choices)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    for (const auto &[name, id] : choices) {
        auto *button = new QRadioButton(QString::fromUtf8(name));
        group->addButton(button, id);
        layout->addWidget(button);
    }
    return box;
}

// Checks the button with the given id, or the fallback when no button has that id, so an unknown
// stored value still leaves one choice set.
void check(QButtonGroup *group, int id, int fallback)
{
    QAbstractButton *button = group->button(id);
    (button ? button : group->button(fallback))->setChecked(true);
}

} // namespace

CellImageDialog::CellImageDialog(TCell *cell, int col, int row, int sheet, QWidget *parent)
    : QDialog(parent), mCell(cell), mCol(col), mRow(row), mSheet(sheet)
{
    setWindowTitle(QStringLiteral("单元格图片"));
    mStyle = new QButtonGroup(this);
    mHAlign = new QButtonGroup(this);
    mVAlign = new QButtonGroup(this);
    auto *styleBox = choiceBox(QStringLiteral("图片大小"), mStyle,
                               {{"按比例适应单元格", Fit}, {"拉伸填满单元格", Stretch},
                                {"原始大小", Natural}});
    auto *hBox = choiceBox(QStringLiteral("水平位置"), mHAlign,
                           {{"靠左", 1}, {"居中", 2}, {"靠右", 3}});
    auto *vBox = choiceBox(QStringLiteral("垂直位置"), mVAlign,
                           {{"靠上", 1}, {"居中", 2}, {"靠下", 3}});

    // Starting values before the cell is read: fitted, centred both ways.
    int style = Fit, halign = 2, valign = 2;
    cell->GetCellImage(col, row, sheet, mIndex, style, halign, valign);
    // A stored style 2 has no button of its own and is shown as Fit. Other unknown values also
    // fall back to Fit through check.
    check(mStyle, style == 2 ? int(Fit) : style, Fit);
    check(mHAlign, halign, 2);
    check(mVAlign, valign, 2);

    mName = new QLabel(mIndex >= 0 ? QStringLiteral("单元格已有图片") : QStringLiteral("未选择图片"));
    auto *choose = new QPushButton(QStringLiteral("选择图片(&O)..."));
    mRemove = new QPushButton(QStringLiteral("删除图片(&D)"));
    // Remove is offered only when the cell already has a picture.
    mRemove->setEnabled(mIndex >= 0);
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString file = Msg::openFile(QStringLiteral("选择单元格图片"), QString(),
                                           PictureFileCheck::filter());
        if (!file.isEmpty())
            setFile(file);
    });
    // Remove acts at once and closes the dialog; the size and position choices are not applied.
    connect(mRemove, &QPushButton::clicked, this, [this] {
        removePicture();
        accept();
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // OK does not close while there is no picture to write, neither a chosen file nor an
        // existing one.
        if (mFile.isEmpty() && mIndex < 0) {
            Msg::error(QStringLiteral("请选择图片文件"));
            return;
        }
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(mName, 1);
    fileRow->addWidget(choose);
    fileRow->addWidget(mRemove);
    auto *choices = new QHBoxLayout;
    choices->addWidget(styleBox);
    choices->addWidget(hBox);
    choices->addWidget(vBox);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addLayout(choices);
    layout->addWidget(buttons);
}

bool CellImageDialog::setFile(const QString &fileName)
{
    QString error;
    // A refused file leaves any earlier choice in place.
    if (!PictureFileCheck::check(fileName, &error)) {
        Msg::error(error);
        return false;
    }
    mFile = fileName;
    mName->setText(QFileInfo(fileName).fileName());
    return true;
}

int CellImageDialog::apply()
{
    mChanged = 0;
    if (mFile.isEmpty() && mIndex < 0)
        return 0;
    DialogUndoStep step(mCell, QStringLiteral("SetCellImageDlg"));
    // Without a new file, the cell's own image index is written again with the chosen size and
    // position.
    int index = mIndex;
    if (!mFile.isEmpty()) {
        index = mCell->AddImage(mFile);
        // If the new file cannot be added, SetCellImage is skipped and the cell keeps its existing
        // picture.
        if (index < 0)
            Msg::error(QStringLiteral("不是可以识别的图片文件:\n%1").arg(mFile));
    }
    if (index >= 0)
        mCell->SetCellImage(mCol, mRow, mSheet, index, mStyle->checkedId(),
                            mHAlign->checkedId(), mVAlign->checkedId());
    mChanged = step.finish() ? 1 : 0;
    return mChanged;
}

int CellImageDialog::removePicture()
{
    mChanged = 0;
    if (mIndex < 0)
        return 0;
    DialogUndoStep step(mCell, QStringLiteral("SetCellImageDlg"));
    // Index -1 removes the picture; the style and alignment values passed with it are 0.
    mCell->SetCellImage(mCol, mRow, mSheet, -1, 0, 0, 0);
    // 1 only when the undo step recorded the removal.
    mChanged = step.finish() ? 1 : 0;
    return mChanged;
}

} // namespace lumora::cell
