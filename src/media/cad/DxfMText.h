#pragma once

#include <QString>

namespace lumora::media::cad {

// MTEXT contents. The drawing keeps a multi-line text as plain paragraphs; the formatting codes
// of a file's MTEXT (fonts, heights, colours, stacking, braces) are dropped on reading and
// paragraphs are written back as "\P".
class DxfMText
{
public:
    // "{\fSimSun|b0;第一行}\P第二行" -> "第一行\n第二行"
    static QString plainText(const QString &formatted);
    // Paragraphs joined by "\P"; backslashes and braces escaped.
    static QString formatted(const QString &plain);
};

} // namespace lumora::media::cad
