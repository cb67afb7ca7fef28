#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

namespace lumora {

// Files the editor hands to other programs: linked office documents, pictures and embedded
// documents are written to working files in the program's TEMP folder and opened there with
// the desktop's default application. A stored document is never opened in place.
namespace WorkingFile {

// The folder for working files: the directory service's TEMP folder (the system's temporary
// folder + "/Lumora" without one), plus `sub` when given. Created when missing; empty when it
// cannot be.
QString folder(const QString &sub = QString());

// A file name made safe for the working folder: no folder parts, no control characters, no
// leading dots, at most 120 characters; "文档" when nothing is left.
QString safeName(const QString &name);

// Writes `bytes` to the file `name` (made safe) in folder(sub). The bytes go to a new file
// first, which replaces an older working file of that name only when complete. Returns the
// full path, or an empty text with `error` set.
QString write(const QString &name, const QByteArray &bytes, QString *error = nullptr,
              const QString &sub = QString());

// Reads a whole file of at most `limit` bytes; false with `error` when it is missing, larger
// or unreadable.
bool read(const QString &path, QByteArray *bytes, qint64 limit, QString *error = nullptr);

// Opens a local file with the desktop's default application; false when none took it.
bool openExternally(const QString &path);

// What openExternally calls; tests put a recorder here so that nothing is launched. An empty
// function restores the desktop's opener. Returns the previous one.
using Opener = std::function<bool(const QUrl &)>;
Opener setOpener(Opener opener);

// The usual extension (with its dot, lower case) of a document judged by its first bytes:
// PDF, the old and new office formats, OpenDocument, RTF and common pictures; ".dat" when
// nothing fits.
QString suffixForContent(const QByteArray &bytes);

} // namespace WorkingFile

} // namespace lumora
