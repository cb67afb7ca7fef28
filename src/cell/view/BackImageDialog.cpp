/*
 * Dialog for the background picture of one sheet in the TCell control. The constructor looks up
 * the sheet's background image by index, shows a scaled thumbnail, and wires the choose and remove
 * buttons to setFile and clearBackground. Those two only record the choice in mFile and mClear and
 * update the preview. Nothing reaches the document until OK calls apply, which writes the choice
 * inside one DialogUndoStep and keeps in mChanged whether anything was recorded.
 */
#include "cell/view/BackImageDialog.h"

#include "cell/TCell.h"
#include "cell/view/DialogUndoStep.h"
#include "cell/view/PictureFileCheck.h"
#include "platform/MessageService.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora::cell {

namespace {

// Side of the square preview in pixels; the label adds 4 pixels around it.
constexpr int kPreview = 240;

QImage thumbnail(QImageReader &reader)
{
    const QSize size = reader.size();
    // Only pictures larger than the preview are scaled down, in proportion, before decoding:
    // 1200×600 reads as 240×120. Smaller pictures, and those whose size the reader cannot tell,
    // are read unscaled.
    if (size.isValid() && (size.width() > kPreview || size.height() > kPreview))
        reader.setScaledSize(size.scaled(kPreview, kPreview, Qt::KeepAspectRatio));
    // Returns a null image when decoding fails, which showPreview turns into an empty label.
    return reader.read();
}

} // namespace

BackImageDialog::BackImageDialog(TCell *cell, int sheet, QWidget *parent)
    : QDialog(parent), mCell(cell), mSheet(sheet)
{
    setWindowTitle(QStringLiteral("表格背景图片"));
    mPreview = new QLabel;
    mPreview->setFixedSize(kPreview + 4, kPreview + 4);
    mPreview->setAlignment(Qt::AlignCenter);
    mPreview->setFrameShape(QFrame::StyledPanel);
    mState = new QLabel;
    auto *choose = new QPushButton(QStringLiteral("选择图片(&O)..."));
    mRemove = new QPushButton(QStringLiteral("删除背景(&D)"));
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString file = Msg::openFile(QStringLiteral("选择背景图片"), QString(),
                                           PictureFileCheck::filter());
        if (!file.isEmpty())
            setFile(file);
    });
    connect(mRemove, &QPushButton::clicked, this, &BackImageDialog::clearBackground);

    const int index = cell->GetGridBackImage(sheet);
    // An index outside the document's image list counts as no background, so Remove stays
    // disabled.
    if (index >= 0 && index < cell->GetImageCount()) {
        QByteArray data = cell->GetImageData(index);
        // The stored bytes are decoded from memory. The buffer reads the local copy data, which
        // outlives the reader.
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        showPreview(thumbnail(reader));
        mState->setText(QStringLiteral("当前表页已有背景图片"));
    } else {
        mState->setText(QStringLiteral("当前表页没有背景图片"));
        mRemove->setEnabled(false);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // OK always closes the dialog, even when apply changes nothing or the picture cannot be added.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *side = new QVBoxLayout;
    side->addWidget(choose);
    side->addWidget(mRemove);
    side->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(mPreview);
    top->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(mState);
    layout->addWidget(buttons);
}

void BackImageDialog::showPreview(const QImage &image)
{
    if (image.isNull())
        mPreview->clear();
    else
        mPreview->setPixmap(QPixmap::fromImage(image));
}

bool BackImageDialog::setFile(const QString &fileName)
{
    QString error;
    // A refused file leaves the earlier choice and preview as they were.
    if (!PictureFileCheck::check(fileName, &error)) {
        Msg::error(error);
        return false;
    }
    QImageReader reader(fileName);
    showPreview(thumbnail(reader));
    mFile = fileName;
    // Choosing a file cancels an earlier removal, and Remove is enabled again so the new choice
    // can be withdrawn.
    mClear = false;
    mState->setText(QFileInfo(fileName).fileName());
    mRemove->setEnabled(true);
    return true;
}

void BackImageDialog::clearBackground()
{
    // Removing also drops any chosen file, so apply takes the clear branch.
    mFile.clear();
    mClear = true;
    showPreview(QImage());
    mState->setText(QStringLiteral("背景图片将被删除"));
    mRemove->setEnabled(false);
}

int BackImageDialog::apply()
{
    mChanged = 0;
    // With neither a file nor a removal chosen, no undo step is opened and nothing is written.
    if (mFile.isEmpty() && !mClear)
        return 0;
    DialogUndoStep step(mCell, QStringLiteral("SetGridBackImageDlg"));
    if (mClear) {
        // When the sheet has no background, nothing is written.
        if (mCell->GetGridBackImage(mSheet) >= 0)
            mCell->SetGridBackImage(mSheet, -1);
    } else {
        // AddImage gives a negative index for a file it cannot use; the error is shown and the
        // background is left as it was.
        const int index = mCell->AddImage(mFile);
        if (index < 0)
            Msg::error(QStringLiteral("不是可以识别的图片文件:\n%1").arg(mFile));
        else
            mCell->SetGridBackImage(mSheet, index);
    }
    // mChanged is 1 only when the undo step reports that something was recorded.
    mChanged = step.finish() ? 1 : 0;
    return mChanged;
}

} // namespace lumora::cell
