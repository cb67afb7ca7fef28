#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace lumora::media::cad {

class CadDrawing;

struct CadRenderOptions
{
    bool allBlack = false;          // every colour black (pictures keep their pixels)
    double minLineWidth = 1.0;      // device pixels
    double pixelsPerMm = 96 / 25.4; // for lineweights
    bool fillBackground = true;     // white
    int maxHatchLines = 100'000;    // a pattern needing more lines is filled grey instead
    qint64 maxPrimitives = 2'000'000; // drawing stops after this many entity copies
    // The picture of an IMAGE entity's file; a null image draws a frame with the file's name.
    std::function<QImage(const QString &)> loadImage;
};

// Draws a drawing onto any QPainter: the view, printing and the export into a table use it. A
// world rectangle is fitted into a device rectangle, centred, y up. Points are taken relative to
// the middle of the world rectangle in double precision before scaling, so survey coordinates
// (x about 500,000, y about 3,000,000) draw without jitter. The background is white and colour 7
// black; texts use the installed CJK font whatever font their style names. Layers off or frozen
// are not drawn; nested inserts stop at 16 levels, a block inserting itself (directly or through
// others) is drawn once, and the number of entity copies drawn is bounded.
class CadRenderer
{
public:
    explicit CadRenderer(const CadDrawing &drawing) : mDrawing(drawing) {}

    // Returns the number of entity copies drawn.
    qint64 render(QPainter &painter, const QRectF &world, const QRectF &target,
                  const CadRenderOptions &options = {}) const;

    // The colour of a palette index (1..255) on a white background; 7 is black.
    static QColor paletteColor(int index);

    // The font family texts are drawn with.
    static QString cjkFamily();

private:
    const CadDrawing &mDrawing;
};

} // namespace lumora::media::cad
