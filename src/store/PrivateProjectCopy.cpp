#include "store/PrivateProjectCopy.h"

#include "platform/FileOps.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/SchemaUpgrade.h"
#include "store/TFileServer.h"

#include <QFileInfo>

namespace lumora {

bool PrivateProjectCopy::openCopy(const QString &file, QString *error)
{
    if (!QFileInfo(file).isFile()) {
        *error = QStringLiteral("打开文件时发生错误,没有找到文件: ") + file;
        return false;
    }
    if (!mScratch.isValid()) {
        *error = QStringLiteral("生成临时文件时发生错误");
        return false;
    }
    const QString copy = mScratch.filePath(QStringLiteral("private.db"));
    QString copyError;
    if (!FileOps::copyFileReplacing(file, copy, &copyError)) {
        *error = QStringLiteral("生成临时文件时发生错误: ") + copyError;
        return false;
    }
    if (!mConnection.open(copy, db::kDatabasePassword)) {
        *error = QStringLiteral("打开文件时发生错误: %1\n%2").arg(file, mConnection.lastError());
        return false;
    }
    return true;
}

bool PrivateProjectCopy::openLibrary(const QString &libraryFile, QString *error)
{
    if (!openCopy(libraryFile, error))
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
    if (!openCopy(projectFile, error))
        return false;
    QString upgradeError;
    if (!store::SchemaUpgrade::run(mConnection, &upgradeError)) {
        *error = QStringLiteral("打开文件时发生错误: %1\n%2").arg(projectFile, upgradeError);
        return false;
    }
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
