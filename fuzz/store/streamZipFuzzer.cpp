// UnCompressStream on arbitrary bytes: it must never crash or allocate beyond its bound, must
// leave the input untouched, must give an empty document unless it says Ok, and a document it
// gives must compress and uncompress again to the same bytes.
#include "store/TStreamZip.h"

#include <cstdlib>

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stored(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray copy = stored;
    QByteArray document("previous");
    QString error;
    const TStreamZip::Result result = TStreamZip::UnCompressStream(stored, &document, &error);
    if (stored != copy)
        std::abort();
    if (result != TStreamZip::Result::Ok) {
        if (!document.isEmpty())
            std::abort();
        if (result == TStreamZip::Result::Damaged && error.isEmpty())
            std::abort();
        if (result == TStreamZip::Result::NotCompressed && TStreamZip::hasMarker(stored))
            std::abort();
        return 0;
    }
    if (document.size() > qsizetype(TStreamZip::kMaxDocumentSize))
        std::abort();
    QByteArray again;
    if (TStreamZip::UnCompressStream(TStreamZip::CompressStream(document), &again) != TStreamZip::Result::Ok
        || again != document)
        std::abort();
    return 0;
}
