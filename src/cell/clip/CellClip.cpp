// CellClip: the program's clipboard format. Placeholder bodies until the format lands.
#include "cell/clip/CellClip.h"

namespace lumora::cell {

QString CellClip::mimeType()
{
    return QStringLiteral("application/x-lumora-cells");
}

QByteArray CellClip::toMimeData() const { return {}; }

std::optional<CellClip> CellClip::fromMimeData(const QByteArray &, QString *error)
{
    if (error)
        *error = QStringLiteral("剪贴板内容无法识别");
    return std::nullopt;
}

} // namespace lumora::cell
