#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace lumora {

// One line of an outline: its text and the index of its parent line (-1 at the top level).
struct OutlineLine {
    QString text;
    int parent = -1;
};

// Reads an indented text outline (one node a line; the leading spaces and tabs give the depth:
// a tab is one level, spaces count in units of the narrowest space indent of the file). The text is UTF-8, else GB18030; blank lines are skipped; a line may be at most one
// level deeper than the line above it, and a line no deeper than the first is a top-level
// node. The input is refused, naming the line or the reason, when it is over 1 MB or 10,000
// lines, holds binary bytes, or breaks the depth rule; nothing is returned then.
class OutlineReader
{
public:
    static constexpr qsizetype kMaxBytes = 1024 * 1024;
    static constexpr int kMaxLines = 10000;

    // True with the lines in reading order; false with the reason in `error`.
    static bool read(const QByteArray &bytes, QList<OutlineLine> *lines, QString *error);
    // The same for a file.
    static bool readFile(const QString &path, QList<OutlineLine> *lines, QString *error);
};

} // namespace lumora
