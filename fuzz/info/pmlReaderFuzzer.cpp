// Feeds arbitrary bytes to the exchange-file reader. Whatever it accepts must survive a round
// trip through the writer unchanged; nothing may crash, hang or read out of bounds.
#include "info/PmlReader.h"
#include "info/PmlWriter.h"

#include <cstdint>
#include <cstdlib>

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<PmlNode> nodes;
    QString reason;
    if (!PmlReader::read(bytes, &nodes, &reason)) {
        if (reason.isEmpty() || !nodes.isEmpty())
            std::abort();
        return 0;
    }
    QList<PmlNode> again;
    if (!PmlReader::read(PmlWriter::write(nodes), &again, &reason) || again.size() != nodes.size())
        std::abort();
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const PmlNode &a = nodes.at(i);
        const PmlNode &b = again.at(i);
        if (a.parent != b.parent || a.name != b.name || a.value != b.value || a.fullName != b.fullName)
            std::abort();
    }
    return 0;
}
