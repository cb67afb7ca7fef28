#pragma once

#include <QString>

namespace lumora {

// File operations the program needs beyond QFile, each reporting failure truthfully.
// Every function returns false (or -1) on failure and, when `error` is given, a text that says
// what went wrong in plain words.
namespace FileOps {

// Copies `from` over `to`. The copy is written to a new file beside `to` and renamed over it
// only when complete, so `to` is never left half-written: after a failure it is as it was.
bool copyFileReplacing(const QString &from, const QString &to, QString *error = nullptr);

// Moves `from` to `to`; with `replace`, an existing `to` is replaced in one step. Works across
// file systems (copy, then remove the source only when the copy is complete).
bool moveFile(const QString &from, const QString &to, bool replace, QString *error = nullptr);

// Moves a file or folder to the desktop trash without asking. False when it could not be
// trashed; the file is then left where it was (never deleted for good instead).
bool DeleteFileWithUndo(const QString &path, QString *error = nullptr);

// Bytes free for the user on the file system that holds `path` (the nearest existing folder of
// it when the path itself does not exist yet); -1 when it cannot be told.
qint64 freeSpace(const QString &path);

// The mount point of the file system holding `path`, for messages that name where the space
// ran out; empty when it cannot be told.
QString mountPointOf(const QString &path);

// True when `path` is a folder the program may create files in (or, when it does not exist,
// whether it could be created there).
bool isWritableDir(const QString &path);

// Forces a file's content to the disk (fsync). False when it could not be opened or synced.
bool syncFile(const QString &path);
// Forces the entries of the folder holding `path` to the disk, so that a file just renamed or
// created there keeps its name after a power cut. False when that could not be done.
bool syncFolderOf(const QString &path);

} // namespace FileOps

// An advisory lock on a file, held while the object lives. A running instance holds it on the
// working copy of the open project so that another instance (or a second open in this one)
// sees the file as in use. The lock goes away with the process, so a crash never leaves a
// project locked for good.
class FileLock
{
public:
    FileLock() = default;
    ~FileLock() { unlock(); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;

    // Takes the lock on an existing file; false when it does not exist, cannot be opened for
    // reading and writing, or is locked already.
    bool lock(const QString &path, QString *error = nullptr);
    // The same for a file that may not exist yet: it is created (empty) when missing. Used to
    // hold a file before it is written, so that no one else writes it meanwhile.
    bool lockOrCreate(const QString &path, QString *error = nullptr);
    // The locked file was renamed to `path`: the lock stays with the file, under its new name.
    void renamed(const QString &path) { mPath = path; }
    void unlock();
    bool isLocked() const { return mFd >= 0; }
    QString path() const { return mPath; }

    // True when the file exists and either cannot be opened for reading and writing or is
    // locked by someone else. A missing file is not in use.
    static bool isInUse(const QString &path);

private:
    int mFd = -1;
    QString mPath;
};

} // namespace lumora
