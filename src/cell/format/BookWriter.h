#pragma once

#include <QByteArray>

namespace lumora::cell {

class Book;

// Writes a book in the document format (see FORMAT.md). Writing cannot fail.
class BookWriter
{
public:
    static QByteArray write(const Book &book);
};

} // namespace lumora::cell
