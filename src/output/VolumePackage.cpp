#include "output/VolumePackage.h"

namespace lumora {

VolumePackageResult writeVolumePackage(db::Connection &, const VolumePackageRequest &)
{
    VolumePackageResult result;
    result.error = QStringLiteral("组卷输出不可用");
    return result;
}

QList<VolumeContents::Entry> volumeContentsEntries(db::Connection &, const QList<int> &, QStringList *)
{
    return {};
}

} // namespace lumora
