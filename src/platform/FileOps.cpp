/*
 * Provides file helpers built on Qt and POSIX calls, plus an flock-based FileLock. Copies go
 * through QSaveFile so the target is replaced only on commit; moves try rename and fall back to
 * copy-then-remove across file systems. freeSpace, mountPointOf and isWritableDir climb to the
 * nearest existing ancestor of a path that does not exist yet. FileLock keeps an open descriptor
 * holding an exclusive flock from lock or lockOrCreate until unlock, destruction or being moved
 * from.
 */
#include "platform/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace lumora {

namespace {

// Lets every function accept a null `error` pointer.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString systemError()
{
    // Reads errno, so it must be called before any other call can overwrite it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Climbs parent folders until one exists; for "/a/b/c" where only "/a" exists, it returns "/a". At
// the root absolutePath returns the same path, which ends the loop.
QString nearestExisting(const QString &path)
{
    QFileInfo info(path);
    QString p = info.absoluteFilePath();
    while (!p.isEmpty() && !QFileInfo::exists(p)) {
        const QString parent = QFileInfo(p).absolutePath();
        if (parent == p)
            break;
        p = parent;
    }
    return p;
}

} // namespace

namespace FileOps {

bool copyFileReplacing(const QString &from, const QString &to, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("%1: %2").arg(from, in.errorString()));
        return false;
    }
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("%1: %2").arg(to, out.errorString()));
        return false;
    }
    // Reads in 1 MiB (1048576-byte) chunks, so large files are never held in memory at once.
    constexpr qint64 kChunk = 1 << 20;
    QByteArray buffer;
    while (!in.atEnd()) {
        buffer = in.read(kChunk);
        // An empty read with no error is simply the end of the data; only an error aborts.
        if (buffer.isEmpty() && in.error() != QFile::NoError) {
            setError(error, QStringLiteral("%1: %2").arg(from, in.errorString()));
            // cancelWriting discards the temporary file, leaving `to` as it was.
            out.cancelWriting();
            return false;
        }
        if (out.write(buffer) != buffer.size()) {
            setError(error, QStringLiteral("%1: %2").arg(to, out.errorString()));
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        setError(error, QStringLiteral("%1: %2").arg(to, out.errorString()));
        return false;
    }
    // Permissions are copied onto the committed file, after the rename.
    QFile::setPermissions(to, in.permissions());
    return true;
}

bool moveFile(const QString &from, const QString &to, bool replace, QString *error)
{
    if (!QFileInfo::exists(from)) {
        setError(error, QStringLiteral("%1: 文件不存在").arg(from));
        return false;
    }
    if (!replace && QFileInfo::exists(to)) {
        setError(error, QStringLiteral("%1: 文件已存在").arg(to));
        return false;
    }
    // rename(2) replaces the target in one step on the same file system.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errno != EXDEV) {
        setError(error, QStringLiteral("%1 → %2: %3").arg(from, to, systemError()));
        return false;
    }
    if (!copyFileReplacing(from, to, error))
        return false;
    // If the source cannot be removed, the complete copy stays at `to` and the source stays as
    // well.
    if (!QFile::remove(from)) {
        setError(error, QStringLiteral("%1: 无法删除原文件").arg(from));
        return false;
    }
    return true;
}

bool DeleteFileWithUndo(const QString &path, QString *error)
{
    if (!QFileInfo::exists(path)) {
        setError(error, QStringLiteral("%1: 文件不存在").arg(path));
        return false;
    }
    QFile file(path);
    // moveToTrash needs a trash on the path's file system; without one it returns false and
    // nothing is deleted.
    if (!file.moveToTrash()) {
        setError(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

qint64 freeSpace(const QString &path)
{
    const QString existing = nearestExisting(path);
    if (existing.isEmpty())
        return -1;
    QStorageInfo storage(existing);
    // A missing or unmounted volume reports -1 rather than zero free bytes.
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesAvailable();
}

QString mountPointOf(const QString &path)
{
    const QString existing = nearestExisting(path);
    if (existing.isEmpty())
        return {};
    QStorageInfo storage(existing);
    return storage.isValid() ? storage.rootPath() : QString();
}

bool isWritableDir(const QString &path)
{
    QFileInfo info(path);
    // access with W_OK and X_OK checks write and search permission, both of which are needed to
    // create entries in a folder.
    if (info.exists())
        return info.isDir() && info.isWritable() && ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
    const QString parent = nearestExisting(path);
    return !parent.isEmpty() && QFileInfo(parent).isDir()
           && ::access(QFile::encodeName(parent).constData(), W_OK | X_OK) == 0;
}

bool syncFile(const QString &path)
{
    // A read-only descriptor is enough for fsync to flush the file's data.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool syncFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // O_DIRECTORY makes the open fail when the parent is not a folder; syncing the folder persists
    // renames and new entries in it.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace FileOps

FileLock::FileLock(FileLock &&other) noexcept : mFd(other.mFd), mPath(std::move(other.mPath))
{
    // The moved-from object gets -1, so its destructor does not release the transferred lock.
    other.mFd = -1;
    other.mPath.clear();
}

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    if (this != &other) {
        // Any lock already held here is released before the other one is taken over.
        unlock();
        mFd = other.mFd;
        mPath = std::move(other.mPath);
        other.mFd = -1;
        other.mPath.clear();
    }
    return *this;
}

bool FileLock::lockOrCreate(const QString &path, QString *error)
{
    // Any earlier lock is released first, so after a failure this object holds no lock.
    unlock();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, QStringLiteral("%1: %2").arg(path, systemError()));
        return false;
    }
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        setError(error, QStringLiteral("%1: %2").arg(path, systemError()));
        ::close(fd);
        return false;
    }
    mFd = fd;
    mPath = path;
    return true;
}

bool FileLock::lock(const QString &path, QString *error)
{
    unlock();
    const QByteArray name = QFile::encodeName(path);
    // Without O_CREAT, a missing file fails here, which is how lock differs from lockOrCreate.
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        setError(error, QStringLiteral("%1: %2").arg(path, systemError()));
        return false;
    }
    // flock locks belong to the open file description, so a second open of the same file in this
    // process also conflicts.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        setError(error, QStringLiteral("%1: %2").arg(path, systemError()));
        ::close(fd);
        return false;
    }
    mFd = fd;
    mPath = path;
    return true;
}

void FileLock::unlock()
{
    if (mFd >= 0) {
        ::flock(mFd, LOCK_UN);
        ::close(mFd);
    }
    // Reset even when nothing was held, so unlock can be called any number of times.
    mFd = -1;
    mPath.clear();
}

bool FileLock::isInUse(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (!QFileInfo::exists(path))
        return false;
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    // A file that exists but cannot be opened read-write counts as in use.
    if (fd < 0)
        return true;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    // A probe that got the lock releases it at once, so checking never keeps the file locked.
    if (!locked)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return locked;
}

} // namespace lumora
