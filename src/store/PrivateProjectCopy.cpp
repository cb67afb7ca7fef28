#include "store/PrivateProjectCopy.h"

#include "platform/FileOps.h"
#include "store/SchemaUpgrade.h"
#include "store/TFileServer.h"

#include <QFileInfo>

namespace lumora {

namespace {

QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

} // namespace

bool PrivateProjectCopy::openFile(const QString &file, QString *error)
{
    mConnection.close();
    mCopy = false;
    mFile = file;
    const QFileInfo info(file);
    if (!info.isFile()) {
        *error = QStringLiteral("打开文件时发生错误,没有找到文件: ") + file;
        return false;
    }
    if (info.size() > kMaxFileSize) {
        *error = QStringLiteral("打开文件时发生错误: %1\n文件有 %2 字节, 超过本程序能打开的上限 "
                                "%3 GB, 不是本系统的工程文件")
                     .arg(file)
                     .arg(info.size())
                     .arg(kMaxFileSize >> 30);
        return false;
    }
    if (!mConnection.open(file, mKey, db::Connection::OpenMode::Immutable)) {
        *error = QStringLiteral("打开文件时发生错误: %1\n%2").arg(file, mConnection.lastError());
        return false;
    }
    return true;
}

bool PrivateProjectCopy::upgrade(QString *error)
{
    if (mCopy)
        return true;
    bool needed = false;
    QString why;
    if (!store::SchemaUpgrade::check(mConnection, &needed, &why)) {
        *error = QStringLiteral("打开文件时发生错误: %1\n%2").arg(mFile, why);
        return false;
    }
    if (!needed)
        return true;

    // An older file: upgrade a copy of it, never the file itself.
    mConnection.close();
    if (!mScratch.isValid()) {
        *error = QStringLiteral("生成临时文件时发生错误");
        return false;
    }
    const qint64 size = QFileInfo(mFile).size();
    const qint64 free = FileOps::freeSpace(mScratch.path());
    // Room for the copy, its journal while upgrading, and a margin.
    const qint64 wanted = size + size / 4 + 16 * 1024 * 1024;
    if (free >= 0 && free < wanted) {
        *error = QStringLiteral("生成临时文件时发生错误: %1 的剩余空间不足\n"
                                "升级工程文件 %2 的副本需要 %3, 只有 %4")
                     .arg(FileOps::mountPointOf(mScratch.path()), mFile, megabytes(wanted),
                          megabytes(free));
        return false;
    }
    const QString copy = mScratch.filePath(QStringLiteral("private.db"));
    QString copyError;
    if (!FileOps::copyFileReplacing(mFile, copy, &copyError)) {
        *error = QStringLiteral("生成临时文件时发生错误: ") + copyError;
        return false;
    }
    mCopy = true;
    if (!mConnection.open(copy, mKey)) {
        *error = QStringLiteral("打开文件时发生错误: %1\n%2").arg(mFile, mConnection.lastError());
        return false;
    }
    if (!store::SchemaUpgrade::run(mConnection, &why)) {
        *error = QStringLiteral("打开文件时发生错误: %1\n%2").arg(mFile, why);
        return false;
    }
    return true;
}

bool PrivateProjectCopy::openLibrary(const QString &libraryFile, QString *error)
{
    if (!openFile(libraryFile, error))
        return false;
    if (!mConnection.tableExists(QStringLiteral("D_ModelInfo"))
        || !mConnection.tableExists(QStringLiteral("D_TreeStandard"))) {
        *error = QStringLiteral("打开文件时发生错误: %1 不是模板库文件").arg(libraryFile);
        return false;
    }
    return true;
}

bool PrivateProjectCopy::open(const QString &projectFile, QString *error)
{
    if (!openFile(projectFile, error) || !upgrade(error))
        return false;
    bool ok = false;
    const QString version = TFileServer::getCurrentUserFileVer(mConnection);
    const double number = version.mid(1).trimmed().toDouble(&ok);
    if (!ok || number < 4) {
        *error = QStringLiteral("打开的文件不是V4.0版本生成的文件!");
        return false;
    }
    return true;
}

bool PrivateProjectCopy::openTree(const QString &file, QList<store::TreeRow> *rows, QString *error)
{
    mLibrary = QFileInfo(file).suffix().compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0;
    if (!(mLibrary ? openLibrary(file, error) : open(file, error)))
        return false;
    return mLibrary ? store::TreeReader::readTemplateTree(mConnection, rows, error)
                    : store::TreeReader::readProjectTree(mConnection, rows, error);
}

} // namespace lumora
