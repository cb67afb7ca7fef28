#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <QStringList>

#include <memory>

class QMenu;

namespace lumora::test {

// A fresh folder for one test, removed when the test ends.
class TempDir
{
public:
    TempDir();
    bool isValid() const { return mDir.isValid(); }
    QString path() const { return mDir.path(); }
    // The path of `name` inside the folder.
    QString file(const QString &name) const;
    // Writes `content` to `name` (creating sub-folders) and returns its path.
    QString write(const QString &name, const QByteArray &content) const;

private:
    QTemporaryDir mDir;
};

// Reads a whole file; an empty array when it cannot be read.
QByteArray readAll(const QString &path);

// A stored-document stream ("XLZ" marker, unscrambled) whose header states `stated` bytes and
// whose zlib data inflates to `real` zero bytes. Deflated piece by piece: making a stream that
// inflates to gigabytes needs no memory of that size.
QByteArray inflateBomb(quint32 stated, qint64 real);

// The captions of a menu's visible items, in order.
QStringList visibleCaptions(const QMenu &menu);

} // namespace lumora::test
