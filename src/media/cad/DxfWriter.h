#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace lumora::media::cad {

class CadDrawing;

// Writes a drawing as text DXF through the DXF library: R2000 (AC1015, the default) or R12
// (AC1009). Texts are written in code page ANSI_936 (GBK bytes; other characters as `\U+XXXX`).
// Numbers are written in their shortest exact form, so reading a written file gives the same
// numbers and writing it again the same bytes.
//
// R12 knows no LWPOLYLINE, ELLIPSE, SPLINE, MTEXT, HATCH, LEADER or IMAGE: polylines are written
// as POLYLINE, ellipses, splines and leaders as polylines, multi-line texts as one TEXT a line,
// hatches as their boundary lines and arcs; pictures are left out. `changes` counts each of
// these by kind.
class DxfWriter
{
public:
    enum class Version { R2000, R12 };

    static QByteArray toBytes(const CadDrawing &drawing, Version version = Version::R2000,
                              QMap<QString, int> *changes = nullptr);
    // Writes to a new file beside `path` and replaces `path` only when the file is complete.
    // False with the reason in `error` when it cannot be written.
    static bool writeFile(const QString &path, const CadDrawing &drawing,
                          Version version = Version::R2000, QMap<QString, int> *changes = nullptr,
                          QString *error = nullptr);
};

} // namespace lumora::media::cad
