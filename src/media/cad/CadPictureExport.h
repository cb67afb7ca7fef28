#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>

namespace lumora::media::cad {

class CadDrawing;

// The picture of a drawing that goes into a table: a world region (the part of the drawing the
// view shows) rendered through the renderer for the paper size of its place in the table. The
// region is fitted into the paper size keeping its proportions, at 300 dots per inch and at most
// 4,000 pixels on the longer side; no line is thinner than 0.2 mm. Black on white turns every
// colour black on a white ground (pictures keep their pixels); otherwise the colours stay as
// drawn. The screen is never grabbed, so nothing of the window (crosshair, grips, other windows)
// lands in the picture.
class CadPictureExport
{
public:
    static constexpr double kDpi = 300;
    static constexpr int kMaxSide = 4000;
    static constexpr double kMinLineMm = 0.2;

    // The picture's size in pixels for a world region of `worldSize` fitted into `paperMm`
    // (millimetres); `pixelsPerMm` gets the resulting resolution. A paper size that is not
    // positive counts as 100 × 100 mm; an empty region gives an empty size.
    static QSize pictureSize(const QSizeF &worldSize, const QSizeF &paperMm,
                             double *pixelsPerMm = nullptr);

    // Renders `world` of the drawing. A null image when the region or the size is empty.
    static QImage render(const CadDrawing &drawing, const QRectF &world, const QSizeF &paperMm,
                         bool blackOnWhite,
                         const std::function<QImage(const QString &)> &loadImage = {});

    // True when every pixel is white: nothing of the drawing shows.
    static bool isBlank(const QImage &image);

    // Writes the picture as PNG to a new file beside `path` that replaces `path` only when
    // complete. False with the reason in `error`.
    static bool writePng(const QImage &image, const QString &path, QString *error = nullptr);
};

} // namespace lumora::media::cad
