/*
 * Runs the package export from the command line. It checks the party name, refuses to replace an
 * existing folder unless that folder is empty or holds an index.html and does not contain the
 * project file, and opens the project through PrivateProjectCopy. The request copies the project
 * file's bytes as the package copy and sets no progress callback, so writeVolumePackage runs to
 * the end. Each document failure goes to err even when no package was written. The exit code is 0
 * only when the package was written with no failures.
 */
#include "output/VolumePackageCommand.h"

#include "output/VolumePackage.h"
#include "output/VolumeTree.h"
#include "store/PrivateProjectCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace lumora {

int exportVolumesCommand(const QString &projectFile, const QString &folder, const QString &party,
                         const QString &contentsForm, QTextStream &out, QTextStream &err)
{
    // An unknown party stops the command before anything is opened, and the message lists the
    // accepted names.
    if (!VolumeTree::isParty(party)) {
        err << QStringLiteral("没有这个组卷单位: %1 (施工单位|监理单位|建设单位|档案馆|设计单位|管理单位|全部)").arg(party)
            << Qt::endl;
        return 1;
    }
    // Nobody is asked here: an existing folder is replaced only when it is an earlier package
    // (or empty), and never when the project lies inside it.
    const QFileInfo target(folder);
    if (target.exists()) {
        const QDir existing(target.absoluteFilePath());
        const bool package = target.isDir()
                             && (existing.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                                 || QFileInfo(existing.filePath(QStringLiteral("index.html"))).isFile());
        const QString projectPath = QFileInfo(projectFile).canonicalFilePath();
        // The trailing slash keeps a sibling such as "/out/pkg2/x.PST" from matching folder
        // "/out/pkg".
        const QString folderPath = target.canonicalFilePath() + u'/';
        if (!package || projectPath.startsWith(folderPath)) {
            err << QStringLiteral("%1已存在,不是组卷包或其中有工程文件,没有替换。").arg(QDir::toNativeSeparators(folder))
                << Qt::endl;
            return 1;
        }
    }
    PrivateProjectCopy project;
    QString error;
    if (!project.open(projectFile, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    VolumePackageRequest request;
    request.folder = folder;
    request.projectTitle = QFileInfo(projectFile).completeBaseName();
    request.party = party;
    request.contentsForm = contentsForm;
    // The file as it lies is the project's current state: the copy is its bytes, same password.
    request.copyProject = [&projectFile](const QString &target, QString *why) {
        // The target is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(target);
        if (QFile::copy(projectFile, target))
            return true;
        *why = QStringLiteral("不能复制%1。").arg(QDir::toNativeSeparators(projectFile));
        return false;
    };
    // The package reads from the connection of the private copy opened above, while the package's
    // project copy comes from projectFile itself.
    const VolumePackageResult result = writeVolumePackage(project.connection(), request);
    for (const QString &failure : result.failures)
        err << QStringLiteral("资料未列入: ") << failure << Qt::endl;
    if (!result.written) {
        err << result.error << Qt::endl;
        return 1;
    }
    out << QStringLiteral("组卷包已写入 %1: %2 卷, %3 份资料, %4 页.")
               .arg(QDir::toNativeSeparators(folder))
               .arg(result.volumes)
               .arg(result.documents)
               .arg(result.pages)
        << Qt::endl;
    // A package that was written but is missing documents still exits with 1, after naming how
    // many are marked 缺失.
    if (!result.failures.isEmpty()) {
        err << QStringLiteral("有 %1 份资料没有列入组卷包, 在 index.html 中标为\"缺失\"。").arg(result.failures.size())
            << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace lumora
