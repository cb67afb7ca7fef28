#pragma once

#include <QMap>
#include <QString>

namespace lumora::media::ui {

// The drawing editor's texts by number, read from the support folder's "Vecad_Strings.txt"
// (UTF-8). A line is `number = "text"`. Lines are taken from the last to the first, so of two
// lines with the same number the first in the file wins. Skipped: blank lines, lines starting
// with a backslash, lines whose number (the trimmed text before the first "=") is not an
// integer, and lines whose text is not quoted: no double quote after the "=", or the line (blanks
// and CR trimmed at its end) not ending in the closing quote. A missing or unreadable file gives
// no texts, and the built-in ones stand.
class VecadStrings
{
public:
    static constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

    static QMap<int, QString> parse(const QByteArray &content);
    static QMap<int, QString> readFile(const QString &path);

    // The texts the window loaded, for whoever shows a caption or prompt by number.
    static void setCurrent(const QMap<int, QString> &texts);
    // The loaded text of `number`, else `builtIn`.
    static QString text(int number, const QString &builtIn);
};

} // namespace lumora::media::ui
