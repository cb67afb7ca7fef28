/*
 * Reads identities from stat or fstat, where only regular files give a valid one. Writes them as
 * five space-separated integers, which fromText reads back in the same order.
 */
#include "store/FileIdentity.h"

#include <QFile>
#include <QStringList>

#include <sys/stat.h>

namespace lumora {

QString FileIdentity::toText() const
{
    return QStringLiteral("%1 %2 %3 %4 %5").arg(size).arg(inode).arg(device).arg(modifiedNs).arg(changedNs);
}

FileIdentity FileIdentity::fromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    FileIdentity identity;
    // Any count other than five, or a part that is not an integer, gives an invalid identity
    // rather than a partly filled one.
    if (parts.size() != 5)
        return identity;
    qint64 *fields[] = {&identity.size, &identity.inode, &identity.device, &identity.modifiedNs,
                        &identity.changedNs};
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        *fields[i] = parts.at(i).toLongLong(&ok);
        if (!ok)
            return {};
    }
    return identity;
}

namespace {

FileIdentity identityOf(const struct stat &st)
{
    FileIdentity identity;
    identity.size = qint64(st.st_size);
    identity.inode = qint64(st.st_ino);
    identity.device = qint64(st.st_dev);
    // Seconds and nanoseconds are folded into one number: 2 s and 5 ns give 2000000005.
    identity.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    identity.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return identity;
}

} // namespace

FileIdentity FileIdentity::of(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return identityOf(st);
}

FileIdentity FileIdentity::ofDescriptor(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return identityOf(st);
}

} // namespace lumora
