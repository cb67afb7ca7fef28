#pragma once

#include "media/cad/DxfReadReport.h"

#include <QByteArray>
#include <QString>

namespace lumora::media::cad {

class CadDrawing;

// Reads text DXF files of any version into a drawing. Every file first passes DxfPreScan; the
// DXF library then reads the clean copy, and the reader turns what it reports into entities,
// layers, linetypes, text styles and blocks (hatches it reads itself). Texts arrive decoded.
// Entities with a mirrored extrusion (0, 0, -1) are stored mirrored into world coordinates.
// Hostile values are bounded: text heights, array inserts, image sizes; every mend and every
// entity left out is counted in the report, by kind.
class DxfReader
{
public:
    static constexpr qint64 kMaxFileSize = 256LL * 1024 * 1024;
    static constexpr int kMaxArrayCopies = 10'000;
    static constexpr int kMaxHatchEdges = 100'000;

    // Reads the file into `drawing` (emptied first, undo history cleared). On failure returns
    // false with the message naming the file and the reason in `error`; the drawing is then
    // left as it was.
    static bool readFile(const QString &path, CadDrawing &drawing, DxfReadReport &report,
                         QString *error);
    // The same from bytes already in memory; `name` is used in the message.
    static bool readBytes(const QByteArray &bytes, const QString &name, CadDrawing &drawing,
                          DxfReadReport &report, QString *error);
};

} // namespace lumora::media::cad
