#include "media/PictureDecoder.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace lumora::media {

namespace {

QString unreadableMessage(const QString &fileName, const QString &reason)
{
    return QStringLiteral("图片文件已损坏或格式不能识别，不能显示:\n%1\n(%2)").arg(fileName, reason);
}

QString tooLargeMessage(const QString &fileName, QSize size)
{
    return QStringLiteral("图片太大，不能显示:\n%1\n(%2 × %3 像素，超过 1.2 亿像素)")
        .arg(fileName)
        .arg(size.width())
        .arg(size.height());
}

bool overLimit(QSize size)
{
    return qint64(size.width()) * qint64(size.height()) > PictureDecoder::kMaxPixels;
}

} // namespace

PictureDecoder::Result PictureDecoder::decode(const QString &fileName)
{
    Result result;
    const QFileInfo info(fileName);
    if (!info.exists()) {
        result.status = Status::Missing;
        result.message = QStringLiteral("没有找到文件:") + fileName;
        return result;
    }
    result.status = Status::Unreadable;
    // Only plain files: a device or a pipe given as a picture would be read without end.
    if (!info.isFile()) {
        result.message = unreadableMessage(fileName, QStringLiteral("不是普通文件"));
        return result;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.message = unreadableMessage(fileName, file.errorString());
        return result;
    }

    // The content decides the kind; the extension is asked only when the content names none
    // (a reader for a kind without a signature), so a PNG saved as ".jpg" still shows.
    QImageReader reader;
    reader.setDecideFormatFromContent(true);
    reader.setDevice(&file);
    QByteArray format = reader.format();
    if (format.isEmpty()) {
        const QByteArray hint = info.suffix().toLower().toLatin1();
        file.seek(0);
        reader.setDecideFormatFromContent(false);
        reader.setFormat(hint);
        reader.setDevice(&file);
        if (!hint.isEmpty() && reader.canRead())
            format = hint;
    }
    if (format.isEmpty()) {
        result.message = unreadableMessage(fileName, QStringLiteral("不认识的图片格式"));
        return result;
    }
    result.format = format;
    reader.setAutoTransform(true);

    // The header's size first: nothing is allocated for a picture that would be refused.
    result.headerSize = reader.size();
    if (result.headerSize.isValid() && overLimit(result.headerSize)) {
        result.status = Status::TooLarge;
        result.message = tooLargeMessage(fileName, result.headerSize);
        return result;
    }
    // The backstop for headers that give no size or a false one. The limit is process-wide,
    // so it is set for this read only and the program's own put back after it: other readers
    // (pictures inside tables) keep theirs.
    const int programLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(kAllocationLimitMB);
    QImage image;
    const bool read = reader.read(&image);
    QImageReader::setAllocationLimit(programLimit);
    if (!read || image.isNull()) {
        result.message = unreadableMessage(fileName, reader.errorString());
        return result;
    }
    if (overLimit(image.size())) {
        result.status = Status::TooLarge;
        result.message = tooLargeMessage(fileName, image.size());
        return result;
    }
    result.status = Status::Ok;
    result.image = std::move(image);
    return result;
}

QStringList PictureDecoder::pictureSuffixes()
{
    static const QStringList suffixes = [] {
        const QList<QByteArray> installed = QImageReader::supportedImageFormats();
        QStringList list;
        for (const char *s : {"bmp", "jpg", "jpeg", "png", "gif", "tif", "tiff", "webp"}) {
            if (installed.contains(QByteArray(s)))
                list.append(QString::fromLatin1(s));
        }
        return list;
    }();
    return suffixes;
}

bool PictureDecoder::isPictureFile(const QString &fileName)
{
    return pictureSuffixes().contains(QFileInfo(fileName).suffix().toLower());
}

} // namespace lumora::media
