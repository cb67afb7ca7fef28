#include "output/VolumeContents.h"

namespace lumora {

bool VolumeContents::checkForm(const cell::TCell &, QString *error)
{
    if (error)
        *error = QStringLiteral("目录表格式不正确");
    return false;
}

bool VolumeContents::fill(cell::TCell &, const QList<Entry> &, QString *error)
{
    if (error)
        *error = QStringLiteral("目录表格式不正确");
    return false;
}

} // namespace lumora
