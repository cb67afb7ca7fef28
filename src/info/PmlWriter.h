#pragma once

#include "info/PmlNode.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace lumora {

// Writes an exchange file of project information (.PML; see PML-FORMAT.md). The file is XML
// declared as GB2312 so that older versions read it: characters GB2312 lacks are written as
// character references (&#x…;), line breaks inside values as &#10; (an attribute would turn a
// raw one into a space), so that every value comes back exactly. One top-level row is the
// document element itself; several go under a document element "I0" without attributes.
class PmlWriter
{
public:
    // The bytes of the file for `nodes` (depth-first, parents before children).
    static QByteArray write(const QList<PmlNode> &nodes);
    // Writes the file to `path`; the old file is replaced only when the new one is complete.
    // False with `error` set.
    static bool writeFile(const QString &path, const QList<PmlNode> &nodes, QString *error);

    // `text` in GB2312, characters GB2312 lacks as character references. Only for text whose
    // non-ASCII characters stand where XML allows references (attribute values).
    static QByteArray encodeGb2312(const QString &text);
};

} // namespace lumora
