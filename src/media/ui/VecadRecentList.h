#pragma once

#include <QString>
#include <QStringList>

namespace lumora::media::ui {

// The recently opened drawings: at most 10 full file names, newest first, kept in "recent.txt"
// of the user folder (UTF-8, one name a line) and written again on every change, through a new
// file that replaces the old one only when complete. A missing, huge or garbled file gives an
// empty list; lines that are no absolute file name are dropped.
class VecadRecentList
{
public:
    static constexpr int kMaxEntries = 10;
    static constexpr qint64 kMaxFileSize = 64 * 1024;

    explicit VecadRecentList(const QString &fileName = QString()) : mFileName(fileName) {}

    void setFileName(const QString &fileName) { mFileName = fileName; }
    QString fileName() const { return mFileName; }

    // Reads the file; false (and an empty list) when it is missing or not a list of names.
    bool load();
    // Writes the list; false when the file cannot be written.
    bool save() const;
    // Puts `name` first (once), drops the oldest beyond ten, saves.
    void add(const QString &name);
    void remove(const QString &name);

    const QStringList &files() const { return mFiles; }

private:
    QString mFileName;
    QStringList mFiles;
};

} // namespace lumora::media::ui
