#pragma once

#include <QByteArray>
#include <QString>

namespace lumora::cell {

class Book;

// Reads a document written by BookWriter. Nothing in the data is trusted: every count, size,
// index and nesting level is checked against the model's bounds before it is used.
class BookReader
{
public:
    // Parses `data` into `out` (replaced as a whole). Returns false with a short reason in
    // `error` when the data is damaged, foreign or from a newer format; `out` is then
    // unspecified, so callers read into a fresh book.
    static bool read(const QByteArray &data, Book &out, QString *error = nullptr);
};

} // namespace lumora::cell
