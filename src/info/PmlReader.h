#pragma once

#include "info/PmlNode.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace lumora {

// Reads an exchange file of project information (.PML; the format is written down in
// PML-FORMAT.md beside this file). The file comes from outside and may be hostile: it is read
// whole within fixed bounds, no document type definition, entity or external reference is
// accepted, and every refusal says why in plain words.
//
// Encodings: a byte-order mark or UTF-16 without one is read as UTF-16 (or UTF-8 for its mark);
// a declared GB2312, GBK or GB18030, or undeclared bytes that are not UTF-8, are read as GB18030
// (which holds the other two); a declared or undeclared UTF-8 as UTF-8. Any other declared
// encoding is refused.
class PmlReader
{
public:
    static constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;
    static constexpr int kMaxElements = 20000;
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxValueLength = 100000;

    // Reads the rows of `bytes` in depth-first order into `nodes`. False with `reason` set when
    // the file is refused; `nodes` is empty then.
    static bool read(const QByteArray &bytes, QList<PmlNode> *nodes, QString *reason);
    // Reads the file at `path` the same way (refusing larger files before reading them).
    static bool readFile(const QString &path, QList<PmlNode> *nodes, QString *reason);

    // Decodes the bytes of a file by the rules above; false with `reason` set when they are
    // refused.
    static bool decode(const QByteArray &bytes, QString *text, QString *reason);
};

} // namespace lumora
