/*
 * Makes a byte-for-byte copy of a database file under a temporary name, and renames it onto the
 * target only after checks pass. copyBytes opens the source and compares its identity with the
 * expected one. It then creates the part file exclusively, fills it through copyAll, flushes and
 * closes it, confirms the source identity has not moved, and has looksWhole open the copy through
 * the engine. Every failure after the start goes through one path that deletes the part file with
 * its companions.
 */
#include "store/DatabaseFileCopy.h"

#include "platform/FileOps.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DatabaseHelpers.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    // Owns at most one descriptor; -1 means there is nothing to close. Setting fd to -1 takes the
    // descriptor back, so its close can be done and checked by hand.
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Copies `size` bytes from `in` to `out`, in the kernel where the file system allows it.
bool copyAll(int in, int out, qint64 size, int *code)
{
    off_t inOffset = 0;
    off_t outOffset = 0;
    // copy_file_range is tried first. An error saying the file systems or kernel cannot do it
    // switches to pread/pwrite for the rest of the copy, and the same chunk is tried again because
    // no offset moved. copy_file_range advances both offsets itself; the fallback advances them by
    // hand.
    bool kernel = true;
    QByteArray buffer;
    while (inOffset < size) {
        // Chunks are at most 8 MiB: a 20 MiB file goes as 8, 8 and 4 MiB, or in more pieces when a
        // call returns less.
        const size_t want = size_t(std::min<qint64>(size - inOffset, 8 << 20));
        ssize_t done = -1;
        if (kernel) {
            done = ::copy_file_range(in, &inOffset, out, &outOffset, want, 0);
            if (done < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernel = false;
                continue;
            }
        } else {
            buffer.resize(qsizetype(want));
            done = ::pread(in, buffer.data(), want, inOffset);
            if (done > 0) {
                // A short write continues from where it stopped. EINTR retries, and a write of
                // zero bytes is reported as ENOSPC.
                for (ssize_t written = 0; written < done;) {
                    const ssize_t w = ::pwrite(out, buffer.constData() + written, size_t(done - written),
                                               outOffset + written);
                    if (w < 0 && errno == EINTR)
                        continue;
                    if (w <= 0) {
                        *code = w < 0 ? errno : ENOSPC;
                        return false;
                    }
                    written += w;
                }
                inOffset += done;
                outOffset += done;
            }
        }
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0) {
            *code = errno;
            return false;
        }
        if (done == 0) { // the file is shorter than it was a moment ago
            *code = EIO;
            return false;
        }
    }
    return true;
}

} // namespace

QString DatabaseFileCopy::partName(const QString &target)
{
    return target + QStringLiteral(".new");
}

bool DatabaseFileCopy::looksWhole(const QString &path, qint64 size, QString *error)
{
    db::Connection copy;
    if (!copy.open(path, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly)) {
        if (error)
            *error = copy.lastError();
        return false;
    }
    const qint64 pages = copy.queryInt(QStringLiteral("pragma page_count"), {}, -1);
    const qint64 pageSize = copy.queryInt(QStringLiteral("pragma page_size"), {}, -1);
    const qint64 objects = copy.queryInt(QStringLiteral("select count(*) from sqlite_master"), {}, -1);
    if (pages <= 0 || pageSize <= 0 || pages * pageSize != size || objects <= 0) {
        if (error)
            *error = QStringLiteral("%1: 复制的文件不完整 (%2 页 × %3 字节, 文件 %4 字节)")
                         .arg(path)
                         .arg(pages)
                         .arg(pageSize)
                         .arg(size);
        return false;
    }
    return true;
}

bool DatabaseFileCopy::copyBytes(const QString &source, const QString &target,
                                 const FileIdentity &expected, QString *error)
{
    const QString part = partName(target);
    const auto fail = [&](const QString &why) {
        db::DatabaseFiles::removeWithCompanions(part);
        if (error)
            *error = why;
        return false;
    };
    // A part file left by an interrupted copy is removed first, since O_EXCL below would refuse to
    // create it.
    db::DatabaseFiles::removeWithCompanions(part);
    Descriptor in;
    in.fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0)
        return fail(source + QStringLiteral(": ") + systemError(errno));
    // The identity is read through the open descriptor, so the checks apply to the very file being
    // read, not to whatever the path names later.
    const FileIdentity before = FileIdentity::ofDescriptor(in.fd);
    if (!before.isValid())
        return fail(source + QStringLiteral(": 不是普通文件"));
    if (expected.isValid() && before != expected)
        return fail(source + QStringLiteral(": 打开工程之后文件被其他程序改变或替换, 没有为它制作备份"));
    struct stat st {};
    // The copy keeps the source's permission bits plus owner read and write, so 0444 gives 0644.
    // When fstat fails it gets 0600.
    const mode_t mode = ::fstat(in.fd, &st) == 0 ? (st.st_mode & 0777) | S_IRUSR | S_IWUSR : 0600;
    {
        Descriptor out;
        out.fd = ::open(QFile::encodeName(part).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (out.fd < 0)
            return fail(part + QStringLiteral(": ") + systemError(errno));
        int code = 0;
        if (!copyAll(in.fd, out.fd, before.size, &code))
            return fail(part + QStringLiteral(": ") + systemError(code));
        // The copy's bytes are flushed to disk before the copy is checked and renamed.
        if (::fsync(out.fd) != 0)
            return fail(part + QStringLiteral(": ") + systemError(errno));
        const int fd = out.fd;
        out.fd = -1;
        if (::close(fd) != 0)
            return fail(part + QStringLiteral(": ") + systemError(errno));
    }
    if (FileIdentity::ofDescriptor(in.fd) != before)
        return fail(source + QStringLiteral(": 复制时文件被其他程序改写, 没有为它制作备份"));
    QString why;
    if (!looksWhole(part, before.size, &why))
        return fail(why);
    if (!FileOps::moveFile(part, target, false, &why))
        return fail(why);
    FileOps::syncFolderOf(target);
    return true;
}

} // namespace lumora
