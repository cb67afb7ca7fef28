#pragma once

#include <QString>

namespace lumora::cell {

// Checks a picture file chosen for a cell or a sheet background before it goes into the
// document: it must exist, be at most kMaxBytes, decode as a picture QImageReader knows and
// measure at most kMaxSide pixels each way. Files are read only as far as the header for the
// size, so a hostile file is refused before it is decoded.
class PictureFileCheck
{
public:
    static constexpr qint64 kMaxBytes = 20 * 1024 * 1024;
    static constexpr int kMaxSide = 10000;

    // True when the file may be added; otherwise false with `error` holding the message.
    static bool check(const QString &fileName, QString *error);
    // The file filter of the picture dialogs.
    static QString filter();
    // Opens the file dialog and checks the choice; an empty text when cancelled or refused
    // (the refusal told to the user).
    static QString choose(const QString &title);
};

} // namespace lumora::cell
