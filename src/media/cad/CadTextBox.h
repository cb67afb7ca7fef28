#pragma once

#include "media/cad/CadEntity.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

namespace lumora::media::cad {

// Where a text (TEXT or MTEXT) stands on the drawing, measured the way the renderer draws it:
// the installed CJK font, the text height as the capital height, the width factor, the
// justification and, for MTEXT, the attachment point and the line spacing. Selection, the
// properties panel and mirroring use it. Without a GUI application (no fonts to measure) the
// widths are estimated: a wide (CJK) character one em, any other 0.55 em.
class CadTextBox
{
public:
    // The point the text is placed by: the alignment point of a justified TEXT, else the
    // insertion point.
    static QPointF anchor(const CadEntity &text);

    // The text's box in its own frame: x along the text direction, y up, in drawing units,
    // relative to `anchor`. A text without characters or height gives a null rectangle.
    static QRectF localBox(const CadEntity &text);

    // The four corners of the box in drawing coordinates (empty for a null box).
    static QPolygonF outline(const CadEntity &text);
};

} // namespace lumora::media::cad
