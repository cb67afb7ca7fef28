/*
 * Renders a world region of a drawing into a white RGB image sized to fit a paper box at kDpi,
 * capped at kMaxSide pixels on the longer side. It can also test whether an image has any
 * non-white pixel, and save it as PNG.
 */
#include "media/cad/CadPictureExport.h"

#include "media/cad/CadDrawing.h"
#include "media/cad/CadRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace lumora::media::cad {

QSize CadPictureExport::pictureSize(const QSizeF &worldSize, const QSizeF &paperMm, double *pixelsPerMm)
{
    // Cleared first, so a caller sees 0 whenever no size comes back.
    if (pixelsPerMm)
        *pixelsPerMm = 0;
    const double ww = worldSize.width(), wh = worldSize.height();
    if (!(ww > 0) || !(wh > 0) || !std::isfinite(ww) || !std::isfinite(wh))
        return {};
    double pw = paperMm.width(), ph = paperMm.height();
    if (!(pw > 0) || !(ph > 0) || !std::isfinite(pw) || !std::isfinite(ph))
        pw = ph = 100;
    // The region's proportions inside the paper box.
    const double fit = std::min(pw / ww, ph / wh);
    double mmW = ww * fit, mmH = wh * fit;
    double perMm = kDpi / 25.4;
    const double longer = std::max(mmW, mmH) * perMm;
    // Lowers the pixels per millimetre so the longer side reaches exactly kMaxSide while the
    // proportions are kept.
    if (longer > kMaxSide)
        perMm *= kMaxSide / longer;
    // At least one pixel per side, so a very thin region still yields an image.
    const int w = std::clamp(int(std::lround(mmW * perMm)), 1, kMaxSide);
    const int h = std::clamp(int(std::lround(mmH * perMm)), 1, kMaxSide);
    if (pixelsPerMm)
        *pixelsPerMm = perMm;
    return QSize(w, h);
}

QImage CadPictureExport::render(const CadDrawing &drawing, const QRectF &world, const QSizeF &paperMm,
                                bool blackOnWhite, const std::function<QImage(const QString &)> &loadImage)
{
    double perMm = 0;
    const QSize size = pictureSize(world.size(), paperMm, &perMm);
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    // Pixels per millimetre times 1000 gives the dots per metre the image stores.
    image.setDotsPerMeterX(int(std::lround(perMm * 1000)));
    image.setDotsPerMeterY(int(std::lround(perMm * 1000)));
    image.fill(Qt::white);
    QPainter painter(&image);
    CadRenderOptions options;
    options.allBlack = blackOnWhite;
    options.pixelsPerMm = perMm;
    options.minLineWidth = kMinLineMm * perMm;
    options.loadImage = loadImage;
    // The world rectangle is mapped onto the whole image.
    CadRenderer(drawing).render(painter, world, QRectF(QPointF(0, 0), QSizeF(size)), options);
    painter.end();
    return image;
}

bool CadPictureExport::isBlank(const QImage &image)
{
    if (image.isNull())
        return true;
    // Other formats are converted so each scanline can be read as QRgb; the mask below ignores
    // alpha.
    const QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if ((line[x] & 0xFFFFFF) != 0xFFFFFF)
                return false;
    }
    return true;
}

bool CadPictureExport::writePng(const QImage &image, const QString &path, QString *error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("没有可写出的图形");
        return false;
    }
    // Creates missing folders; if this fails, the error shows up when the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves any existing file
    // untouched.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        if (error)
            *error = QStringLiteral("不能写入文件 %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

} // namespace lumora::media::cad
