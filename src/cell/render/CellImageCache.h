#pragma once

#include <QByteArray>
#include <QImage>

namespace lumora::cell {

// Decoded pictures of documents, shared by every paint. A document stores each picture once as
// its file's bytes; decoding them on every paint would make scrolling slow, so decoded images
// are kept (up to a memory budget) keyed by the bytes' identity. Bytes that do not decode, or
// that would decode into an absurdly large image, give a null image, remembered as well so a
// broken picture costs one attempt only.
class CellImageCache
{
public:
    static QImage image(const QByteArray &data);
    static void clear();
};

} // namespace lumora::cell
