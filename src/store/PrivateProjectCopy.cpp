#include "store/PrivateProjectCopy.h"

#include "platform/FileOps.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/SchemaUpgrade.h"
#include "store/TFileServer.h"

#include <QFileInfo>

namespace lumora {

bool PrivateProjectCopy::open(const QString &projectFile, QString *error)
{
    if (!QFileInfo(projectFile).isFile()) {
        *error = QStringLiteral("打开文件时发生错误,没有找到文件: ") + projectFile;
        return false;
    }
    if (!mScratch.isValid()) {
        *error = QStringLiteral("生成临时文件时发生错误");
        return false;
    }
    const QString copy = mScratch.filePath(QStringLiteral("project.PS$"));
    QString copyError;
    if (!FileOps::copyFileReplacing(projectFile, copy, &copyError)) {
        *error = QStringLiteral("生成临时文件时发生错误: ") + copyError;
        return false;
    }
    if (!mConnection.open(copy, db::kDatabasePassword)) {
        *error = QStringLiteral("打开文件时发生错误: %1\n%2").arg(projectFile, mConnection.lastError());
        return false;
    }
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

} // namespace lumora
