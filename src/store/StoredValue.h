#pragma once

#include <QByteArray>
#include <QString>

namespace lumora {

namespace db {
class Connection;
class Statement;
}

// Reads one stored value (a table's document, an embedded file) of one row the way every
// reader of a project or library must: its size first, then the bytes.
//
// The engine refuses to hand out a value longer than its limit (db::kMaxValueBytes), and a value
// on a damaged page cannot be read at all; a plain select then fails in the middle of a walk
// with the engine's English words, and a caller that does not look takes the table for one
// without a document. Here such a value is Unreadable, with the reason in Chinese, so that the
// caller names the table, refuses to show or print it, and never stores anything over it.
class StoredValue
{
public:
    enum class Outcome {
        Read,       // the bytes are in `bytes` (empty for an empty value)
        Absent,     // no such row, or its value is NULL
        Unreadable, // the row is there, its value cannot be read; `error` says why
    };

    // Reads `column` of the row of `table` whose ID is `id` on `connection`. `table` and
    // `column` are the program's own names. `bytes` is emptied unless the outcome is Read.
    static Outcome read(db::Connection &connection, const QString &table, int id, QByteArray *bytes,
                        QString *error, const QString &column = QStringLiteral("OLE"));

    // The size of the stored value of that row without reading it: -1 without a row or for a
    // NULL value; false when even that cannot be read (`error` says why).
    static bool size(db::Connection &connection, const QString &table, int id, qint64 *bytes,
                     QString *error, const QString &column = QStringLiteral("OLE"));

    // The same read for a walk over many rows whose value sizes it knows already (from
    // octet_length, as size() takes it): `select` is prepared once by prepareRead() and reused
    // for every row, and `size` (-1 for no row or NULL) stands in for size(). Outcomes and
    // error texts as for read().
    static db::Statement prepareRead(db::Connection &connection, const QString &table,
                                     const QString &column = QStringLiteral("OLE"));
    static Outcome readKnownSize(db::Statement &select, int id, qint64 size, QByteArray *bytes,
                                 QString *error);

    // "表格数据超出本程序的长度限制" with the stored size and the limit.
    static QString tooLongText(qint64 bytes);
};

} // namespace lumora
