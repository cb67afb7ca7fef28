/*
 * Turns an IMAGE entity's picture name into a path and decodes it only after the file's byte size
 * and the header's pixel dimensions pass the class limits. Every refusal returns a null image.
 */
#include "media/cad/CadPictureFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace lumora::media::cad {

QImage CadPictureFile::load(const QString &name, const QString &baseDir)
{
    if (name.isEmpty())
        return {};
    // Drawings from Windows name pictures with backslashes.
    QString path = QDir::fromNativeSeparators(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (QFileInfo(path).isRelative() && !baseDir.isEmpty())
        path = QDir(baseDir).filePath(path);
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.size() <= 0 || info.size() > kMaxFileSize)
        return {};
    QImageReader reader(path);
    reader.setAllocationLimit(256);  // megabytes
    // The reader takes the size from the header without decoding, so an oversized picture is
    // refused before its pixels are allocated.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

} // namespace lumora::media::cad
