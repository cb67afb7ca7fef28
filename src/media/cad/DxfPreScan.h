#pragma once

#include "media/cad/DxfReadReport.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <string>

namespace lumora::media::cad {

// One group of a DXF file: its code and its value as text.
struct DxfGroup
{
    int code = 0;
    QString value;
};

// The check every DXF file passes before the DXF library sees it. The library trusts counts,
// line lengths and numbers it reads (a vertex count allocates that many vertices, a line longer
// than its buffer stops the stream without ending it); this pass reads the file itself and hands
// the library a clean copy:
//  - refuses what is no text DXF: empty, binary DXF, a DWG, no leading SECTION, a group code
//    that is no number, a missing value or EOF marker (truncated);
//  - decodes every text by the file's code page (see DxfTextCodec) and passes it on as UTF-8,
//    cut to the library's line length;
//  - replaces numbers that are no numbers, infinite or beyond ±1e12 by 0, clamps integers;
//  - sets the vertex, knot, control point, leader and dash counts to the number actually given;
//  - keeps hatches for the reader's own hatch parser (the library does not see them) and notes
//    the constant widths of light polylines;
//  - stops taking entities after `kMaxEntities`.
// Every mend is counted in the report.
class DxfPreScan
{
public:
    static constexpr int kMaxEntities = 2'000'000;
    static constexpr int kMaxListCount = 500'000;
    static constexpr double kMaxCoordinate = 1e12;

    struct Result
    {
        bool ok = false;
        QString reason;       // why the file was refused
        std::string stream;   // the clean copy for the library
        QByteArray version;   // $ACADVER
        QByteArray encoding;  // the decoder used for texts
        // By object number (the library ends an object at every group 0 or 9, counting from 0):
        QHash<int, QVector<DxfGroup>> hatches;
        QHash<int, double> polylineWidths;
        // Rotations of texts in degrees as written (the library hands them on in radians).
        QHash<int, double> textAngles;
    };

    // The marker type the clean copy gives a hatch, which the library then passes over.
    static const char *hatchMarker() { return "LUMORA_HATCH"; }

    static Result run(const QByteArray &bytes, DxfReadReport &report);
};

} // namespace lumora::media::cad
