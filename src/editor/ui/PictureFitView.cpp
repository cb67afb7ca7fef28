/*
 * Shows one picture scaled to fit its widget. ShowPic checks the file, decodes it with decode, and
 * on success swaps it into mImage and drops the cached pixmap. paintEvent asks imageRect for the
 * centred rectangle that fits, and it rescales into mScaled only when that rectangle's size has
 * changed, so plain repaints reuse the pixmap.
 */
#include "editor/ui/PictureFitView.h"

#include "platform/MessageService.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace lumora {

PictureFitView::PictureFitView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FRPicView"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
    setMinimumSize(40, 40);
}

QImage PictureFitView::decode(const QString &fileName, QString *error)
{
    QImageReader reader(fileName);
    // EXIF orientation is applied, so photographs stand upright.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The size comes from the file header before decoding, so an oversized picture is refused
    // without allocating it. The product is taken in 64 bits so that it cannot overflow.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels) {
        *error = QStringLiteral("图片太大 (%1×%2)").arg(size.width()).arg(size.height());
        return QImage();
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        *error = reader.errorString();
        return QImage();
    }
    return image;
}

bool PictureFitView::ShowPic(const QString &fileName)
{
    PicFileName = fileName;
    if (!QFileInfo(fileName).isFile()) {
        Msg::error(QStringLiteral("没有找到文件:") + fileName);
        return false;
    }
    QString error;
    QImage image = decode(fileName, &error);
    if (image.isNull()) {
        Msg::error(QStringLiteral("图片文件已损坏或格式不能识别，不能显示:\n%1\n(%2)")
                       .arg(fileName, error));
        return false;
    }
    mImage = std::move(image);
    // The cache is cleared so the next paint rescales even a new picture of the same size.
    mScaled = QPixmap();
    update();
    return true;
}

QRect PictureFitView::imageRect() const
{
    if (mImage.isNull() || width() <= 0 || height() <= 0)
        return QRect();
    // For example, a 4000×3000 picture in an 800×500 widget fits as 666×500 and is placed at x=67,
    // y=0.
    const QSize fitted = mImage.size().scaled(size(), Qt::KeepAspectRatio);
    // A very thin picture can round to zero width; for example, 1×1000 in a 40×40 widget fits as
    // 0×40.
    if (fitted.isEmpty())
        return QRect();
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void PictureFitView::paintEvent(QPaintEvent *)
{
    const QRect target = imageRect();
    if (target.isEmpty())
        return;
    if (mScaled.size() != target.size())
        mScaled = QPixmap::fromImage(
            mImage.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QPainter p(this);
    p.drawPixmap(target.topLeft(), mScaled);
}

} // namespace lumora
