// Feeds arbitrary bytes to the outline reader of the template-folder import. A refusal names
// its reason and returns nothing; an accepted outline is a sound forest in reading order with
// no blank names; nothing may crash, hang or read out of bounds.
#include "tree/OutlineReader.h"

#include <cstdint>
#include <cstdlib>

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<OutlineLine> lines;
    QString error;
    if (!OutlineReader::read(bytes, &lines, &error)) {
        if (error.isEmpty() || !lines.isEmpty())
            std::abort();
        return 0;
    }
    if (lines.isEmpty() || lines.size() > OutlineReader::kMaxLines)
        std::abort();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const OutlineLine &l = lines.at(i);
        if (l.text.trimmed().isEmpty() || l.parent < -1 || l.parent >= i)
            std::abort();
    }
    return 0;
}
