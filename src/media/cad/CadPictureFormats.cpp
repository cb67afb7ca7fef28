/*
 * Decides whether a chosen file can become an inserted picture. The checks run in order: suffixes
 * with no decoder, then suffixes outside the known list, then a bounded read. The first failure
 * gives the message. The dialog filter lists the same nine suffixes as pipe-separated pairs of
 * label and patterns.
 */
#include "media/cad/CadPictureFormats.h"

#include "media/cad/CadPictureFile.h"

#include <QFileInfo>
#include <QStringList>

namespace lumora::media::cad {

QString CadPictureFormats::dialogFilter()
{
    return QStringLiteral("图像文件|*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;*.ico;*.png;*.mng|所有文件|*.*");
}

QString CadPictureFormats::refusal(const QString &file, QSize *size)
{
    const QString name = QFileInfo(file).fileName();
    // Only the lower-cased suffix is compared, so "Photo.PNG" matches "png"; the content is
    // checked only by the read below.
    const QString suffix = QFileInfo(file).suffix().toLower();
    static const QStringList noDecoder = {QStringLiteral("pcx"), QStringLiteral("wmf"), QStringLiteral("emf"),
                                          QStringLiteral("jbg"), QStringLiteral("j2k")};
    static const QStringList known = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                                      QStringLiteral("bmp"), QStringLiteral("tif"),  QStringLiteral("tiff"),
                                      QStringLiteral("ico"), QStringLiteral("png"),  QStringLiteral("mng")};
    if (noDecoder.contains(suffix))
        return QStringLiteral("不能插入%1格式的图像: %2\n请先将它另存为 PNG 或 JPG 图像。").arg(suffix.toUpper(), name);
    if (!known.contains(suffix))
        return QStringLiteral("不支持的图像格式: %1").arg(name);
    // Read within the picture bounds of the drawing: a damaged, huge or unreadable file is
    // refused here rather than drawn as an empty frame.
    const QImage image = CadPictureFile::load(file);
    if (image.isNull())
        return QStringLiteral("无法读取图像文件: %1").arg(name);
    // `size` may be null when the caller needs only the verdict; an empty return means the file is
    // accepted.
    if (size)
        *size = image.size();
    return QString();
}

} // namespace lumora::media::cad
