#include "editor/EmbeddedDocumentFiles.h"

#include "editor/WorkingFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace lumora {

namespace {

const QString kFolder = QStringLiteral("embedded");

QByteArray hashOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

EmbeddedDocumentFiles::EmbeddedDocumentFiles(QObject *parent) : QObject(parent)
{
    mSettle.setSingleShot(true);
    mSettle.setInterval(500);
    connect(&mSettle, &QTimer::timeout, this, &EmbeddedDocumentFiles::checkNow);
    connect(&mWatcher, &QFileSystemWatcher::fileChanged, this,
            &EmbeddedDocumentFiles::somethingChanged);
    connect(&mWatcher, &QFileSystemWatcher::directoryChanged, this,
            &EmbeddedDocumentFiles::somethingChanged);
}

EmbeddedDocumentFiles::~EmbeddedDocumentFiles() = default;

int EmbeddedDocumentFiles::indexOf(int id) const
{
    for (int i = 0; i < mSessions.size(); ++i)
        if (mSessions.at(i).id == id)
            return i;
    return -1;
}

void EmbeddedDocumentFiles::watch(const QString &path)
{
    // Watched afresh: after a replace the old watch follows a file that is gone.
    if (mWatcher.files().contains(path))
        mWatcher.removePath(path);
    if (QFileInfo::exists(path))
        mWatcher.addPath(path);
    const QString dir = QFileInfo(path).absolutePath();
    if (!mWatcher.directories().contains(dir))
        mWatcher.addPath(dir);
}

QString EmbeddedDocumentFiles::open(int id, int nodeType, const QByteArray &bytes,
                                    const QString &suffix, QString *error)
{
    const int existing = indexOf(id);
    if (existing >= 0 && mSessions.at(existing).nodeType == nodeType
        && QFileInfo::exists(mSessions.at(existing).path)) {
        // The working file is at least as new as the stored document: never overwrite it.
        const QString path = mSessions.at(existing).path;
        watch(path);
        if (!WorkingFile::openExternally(path) && error)
            *error = QStringLiteral("没有可以打开此类文件的程序");
        return path;
    }
    if (existing >= 0)
        mSessions.removeAt(existing);

    QString ext = suffix.trimmed();
    if (!ext.isEmpty() && !ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    if (ext.isEmpty() || ext.size() > 10)
        ext = WorkingFile::suffixForContent(bytes);
    const QString path = WorkingFile::write(QStringLiteral("嵌入文档%1%2").arg(id).arg(ext.toLower()),
                                            bytes, error, kFolder);
    if (path.isEmpty())
        return QString();

    Session s;
    s.id = id;
    s.nodeType = nodeType;
    s.path = path;
    s.storedHash = s.seenHash = hashOf(bytes);
    const QFileInfo info(path);
    s.seenSize = info.size();
    s.seenTime = info.lastModified().toMSecsSinceEpoch();
    mSessions.append(s);
    watch(path);
    if (!WorkingFile::openExternally(path)) {
        // The file stays watched: the user may open it by hand from the page.
        if (error)
            *error = QStringLiteral("没有可以打开此类文件的程序");
    }
    return path;
}

QString EmbeddedDocumentFiles::pathOf(int id) const
{
    const int i = indexOf(id);
    return i >= 0 ? mSessions.at(i).path : QString();
}

bool EmbeddedDocumentFiles::isPending(int id) const
{
    const int i = indexOf(id);
    if (i < 0)
        return false;
    QByteArray bytes;
    if (!currentBytes(id, &bytes))
        return false;
    return hashOf(bytes) != mSessions.at(i).storedHash;
}

bool EmbeddedDocumentFiles::currentBytes(int id, QByteArray *bytes, QString *error) const
{
    const int i = indexOf(id);
    if (i < 0) {
        if (error)
            *error = QStringLiteral("没有打开的嵌入文档");
        return false;
    }
    return WorkingFile::read(mSessions.at(i).path, bytes, kMaxDocument, error);
}

void EmbeddedDocumentFiles::acknowledge(int id, const QByteArray &bytes)
{
    const int i = indexOf(id);
    if (i >= 0)
        mSessions[i].storedHash = hashOf(bytes);
}

void EmbeddedDocumentFiles::somethingChanged()
{
    // A save comes as several writes (or a write and a rename): read once things are quiet.
    mSettle.start();
}

void EmbeddedDocumentFiles::checkNow()
{
    mSettle.stop();
    // Sessions may end while a handler runs; work on a copy of the ids.
    QList<int> ids;
    for (const Session &s : std::as_const(mSessions))
        ids.append(s.id);
    for (int id : ids) {
        const int i = indexOf(id);
        if (i < 0)
            continue;
        Session &s = mSessions[i];
        const QFileInfo info(s.path);
        if (!info.exists())
            continue;  // in the middle of a replace; the folder signal brings us back
        watch(s.path);
        const qint64 time = info.lastModified().toMSecsSinceEpoch();
        if (info.size() == s.seenSize && time == s.seenTime)
            continue;
        QByteArray bytes;
        if (!WorkingFile::read(s.path, &bytes, kMaxDocument))
            continue;
        s.seenSize = info.size();
        s.seenTime = time;
        const QByteArray hash = hashOf(bytes);
        if (hash == s.seenHash)
            continue;
        s.seenHash = hash;
        const int nodeType = s.nodeType;
        emit changed(id, nodeType, bytes);
    }
}

void EmbeddedDocumentFiles::closeAll()
{
    mSettle.stop();
    const QStringList files = mWatcher.files();
    if (!files.isEmpty())
        mWatcher.removePaths(files);
    const QStringList dirs = mWatcher.directories();
    if (!dirs.isEmpty())
        mWatcher.removePaths(dirs);
    for (const Session &s : std::as_const(mSessions))
        QFile::remove(s.path);
    mSessions.clear();
}

} // namespace lumora
