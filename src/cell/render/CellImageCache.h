#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>

class QPainter;

namespace lumora::cell {

// Decoded pictures of documents, shared by every paint. A document stores each picture once as
// its file's bytes; decoding them on every paint would make scrolling slow, so decoded images
// are kept, keyed by a digest of the picture's bytes: the same picture in a thousand tables
// (a company seal, a signature) is decoded once and held once. Every byte an entry holds is
// counted against one memory budget (the decoded pixels, and for vector pictures the bytes
// their parsed form is built from). Bytes that do not decode, or that would decode into an
// absurdly large image, give a null image, remembered as well so a broken picture costs one
// attempt only. Long runs over many tables (a batch print, an export) empty the cache when
// they end, so memory returns to where it was.
//
// Vector pictures (SVG, such as barcodes) are drawn rather than decoded: paintVector() renders
// them at the painted size on any device, so they stay sharp on paper and in PDF files. image()
// gives them as pixels at their natural size for callers that need an image.
class CellImageCache
{
public:
    static QImage image(const QByteArray &data);
    static void clear();
    // The bytes the cache holds now, as counted against its budget.
    static qint64 heldBytes();
    // The budget, in bytes.
    static qint64 budgetBytes();

    static bool isVector(const QByteArray &data);
    // The natural size in pixels of a vector picture; invalid when it does not parse.
    static QSize vectorSize(const QByteArray &data);
    // Draws a vector picture into `target`; false when it does not parse.
    static bool paintVector(QPainter *painter, const QRectF &target, const QByteArray &data);
};

} // namespace lumora::cell
