/*
 * Keeps the recent-drawings list in memory and mirrors it to one text file. load() rebuilds the
 * list from the file and rejects oversized, non-UTF-8 or NUL-containing content. add() and
 * remove() change the list and rewrite the file at once through QSaveFile.
 */
#include "media/ui/VecadRecentList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace lumora::media::ui {

bool VecadRecentList::load()
{
    // Cleared first, so every failed load leaves an empty list. A file with no usable lines still
    // returns true.
    mFiles.clear();
    const QFileInfo info(mFileName);
    if (mFileName.isEmpty() || !info.isFile() || info.size() > kMaxFileSize)
        return false;
    QFile file(mFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(file.readAll());
    if (decode.hasError() || text.contains(QChar(0)))
        return false;
    for (const QString &raw : text.split(u'\n')) {
        // Trimming also removes the CR of a CRLF line. Relative names, names over 4096 characters
        // and repeats are skipped, and reading stops at ten names.
        const QString name = raw.trimmed();
        if (name.isEmpty() || !QDir::isAbsolutePath(name) || name.size() > 4096
            || mFiles.contains(name))
            continue;
        mFiles.append(name);
        if (mFiles.size() == kMaxEntries)
            break;
    }
    return true;
}

bool VecadRecentList::save() const
{
    if (mFileName.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(mFileName).absolutePath());
    QSaveFile file(mFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &name : mFiles)
        file.write(name.toUtf8() + '\n');
    return file.commit();
}

void VecadRecentList::add(const QString &name)
{
    if (name.isEmpty())
        return;
    // Made absolute against the current directory, so the same file given relatively or absolutely
    // is one entry. The save result is not reported.
    const QString full = QFileInfo(name).absoluteFilePath();
    mFiles.removeAll(full);
    mFiles.prepend(full);
    while (mFiles.size() > kMaxEntries)
        mFiles.removeLast();
    save();
}

void VecadRecentList::remove(const QString &name)
{
    // The comparison is exact, so `name` must match the stored absolute form.
    if (mFiles.removeAll(name) > 0)
        save();
}

} // namespace lumora::media::ui
