/*
 * Checks a picture file in steps of growing cost: whether it exists, its byte size, then the image
 * header through QImageReader. choose wraps the file dialog and tells the user when a file is
 * refused.
 */
#include "cell/view/PictureFileCheck.h"

#include "platform/MessageService.h"

#include <QFileInfo>
#include <QImageReader>

namespace lumora::cell {

bool PictureFileCheck::check(const QString &fileName, QString *error)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.isFile()) {
        *error = QStringLiteral("图片文件不存在:\n%1").arg(fileName);
        return false;
    }
    // The message shows the limit in whole MB: kMaxBytes / (1024 × 1024) = 20.
    if (info.size() > kMaxBytes) {
        *error = QStringLiteral("图片文件太大(不能超过 %1 MB):\n%2")
                     .arg(kMaxBytes / (1024 * 1024))
                     .arg(fileName);
        return false;
    }
    QImageReader reader(fileName);
    // A file is refused when the reader cannot read its format, or when the header gives no size
    // or a zero side.
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.isEmpty()) {
        *error = QStringLiteral("不是可以识别的图片文件:\n%1").arg(fileName);
        return false;
    }
    if (size.width() > kMaxSide || size.height() > kMaxSide) {
        *error = QStringLiteral("图片太大(%1 × %2 像素, 不能超过 %3 × %3):\n%4")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(kMaxSide)
                     .arg(fileName);
        return false;
    }
    return true;
}

QString PictureFileCheck::filter()
{
    return QStringLiteral("图片文件|*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.svg|所有文件|*.*");
}

QString PictureFileCheck::choose(const QString &title)
{
    const QString file = Msg::openFile(title, QString(), filter());
    // Cancel returns an empty text without a message.
    if (file.isEmpty())
        return QString();
    QString error;
    if (!check(file, &error)) {
        Msg::error(error);
        return QString();
    }
    return file;
}

} // namespace lumora::cell
