#pragma once

#include <QImage>
#include <QString>

namespace lumora::media::cad {

// The pixels of a picture an IMAGE entity names, read with bounds: only a regular file of at
// most `kMaxFileSize` bytes, decoded through Qt's image plugins with an allocation limit and at
// most `kMaxSide` pixels a side. A relative name is taken from `baseDir` (the drawing's folder).
// A device, a folder, a missing, huge or undecodable file gives a null image, which the
// renderer shows as a frame with the file's name.
class CadPictureFile
{
public:
    static constexpr qint64 kMaxFileSize = 64LL * 1024 * 1024;
    static constexpr int kMaxSide = 10'000;

    static QImage load(const QString &name, const QString &baseDir = QString());
};

} // namespace lumora::media::cad
