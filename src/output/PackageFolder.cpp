/*
 * Stages a package folder in a hidden temporary folder beside the target and then swaps it in.
 * create() must come first: it makes the staging folder, which path() and filePath() then point
 * into and write() fills, each file through a QSaveFile. commit() renames the staging folder onto
 * the target, moving any existing target aside first and restoring it if that rename fails. Until
 * commit() succeeds, the QTemporaryDir owned by mDir deletes the staging folder when this object
 * goes away.
 */
#include "output/PackageFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace lumora {

bool PackageFolder::create(const QString &target, QString *error)
{
    const QFileInfo info(target);
    // A target whose last part is empty, "." or ".." has no usable name for the hidden folder or
    // the target; for example, "/x/Pkg/" ends in a separator, so its file name is empty.
    if (target.trimmed().isEmpty() || info.fileName().isEmpty() || info.fileName() == QStringLiteral(".")
        || info.fileName() == QStringLiteral("..")) {
        *error = QStringLiteral("没有指定组卷文件夹。");
        return false;
    }
    mTarget = info.absoluteFilePath();
    const QString parent = info.absolutePath();
    // The staging folder is made in the same parent as the target so that commit() only renames
    // within one folder.
    if (!QDir().mkpath(parent)) {
        *error = QStringLiteral("无法创建文件夹%1。").arg(QDir::toNativeSeparators(parent));
        return false;
    }
    // For target "/x/Pkg" the template is "/x/.Pkg.new-XXXXXX", and QTemporaryDir fills the X's to
    // make the name unique.
    mDir = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/.") + info.fileName()
                                           + QStringLiteral(".new-XXXXXX"));
    if (!mDir->isValid()) {
        *error = QStringLiteral("无法在文件夹%1中写入:%2")
                     .arg(QDir::toNativeSeparators(parent), mDir->errorString());
        // Dropping the failed folder keeps path() empty and makes commit() refuse.
        mDir.reset();
        return false;
    }
    return true;
}

QString PackageFolder::path() const
{
    return mDir ? mDir->path() : QString();
}

QString PackageFolder::filePath(const QString &relative) const
{
    return path() + u'/' + relative;
}

bool PackageFolder::write(const QString &relative, const QByteArray &bytes, QString *error) const
{
    const QString file = filePath(relative);
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        *error = QStringLiteral("无法创建文件夹%1。").arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
        return false;
    }
    QSaveFile out(file);
    // A short write counts as a failure, and an uncommitted QSaveFile leaves any earlier file of
    // that name untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        *error = QStringLiteral("写入文件%1失败:%2").arg(QDir::toNativeSeparators(file), out.errorString());
        return false;
    }
    return true;
}

bool PackageFolder::commit(QString *error)
{
    if (!mDir) {
        *error = QStringLiteral("没有可写入的文件夹。");
        return false;
    }
    // The hidden folder was made private to this user; the package is an ordinary folder.
    QFile::setPermissions(mDir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QFileInfo target(mTarget);
    QString aside;
    if (target.exists()) {
        // The old target is moved to a hidden name in the same folder, such as ".Pkg.old-"
        // followed by 8 characters of a fresh UUID, so repeated commits do not collide.
        aside = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".old-")
                + QUuid::createUuid().toString(QUuid::Id128).left(8);
        if (!QDir().rename(mTarget, aside)) {
            *error = QStringLiteral("无法替换%1:原有的文件夹不能移开。").arg(QDir::toNativeSeparators(mTarget));
            return false;
        }
    }
    if (!QDir().rename(mDir->path(), mTarget)) {
        // Restores the old target so a failed commit leaves things as they were.
        if (!aside.isEmpty())
            QDir().rename(aside, mTarget);
        *error = QStringLiteral("无法写入%1:新的文件夹不能放到位。").arg(QDir::toNativeSeparators(mTarget));
        return false;
    }
    // The staging folder now is the target, so it must not be deleted when mDir is reset.
    mDir->setAutoRemove(false);
    mDir.reset();
    // Falls back to deleting the old folder when it cannot go to the trash.
    if (!aside.isEmpty() && !QFile::moveToTrash(aside))
        QDir(aside).removeRecursively();
    return true;
}

} // namespace lumora
