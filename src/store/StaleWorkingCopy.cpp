#include "store/StaleWorkingCopy.h"

#include "platform/FileOps.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/SchemaUpgrade.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace lumora {

namespace {

// The content digest of a project file as an open leaves it in a working copy (brought to the
// current schema), taken on a private copy; empty when it cannot be read.
QByteArray openedContentDigest(const QString &projectFile)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return {};
    const QString copy = scratch.filePath(QStringLiteral("base.PS$"));
    if (!FileOps::copyFileReplacing(projectFile, copy))
        return {};
    db::Connection c;
    if (!c.open(copy, db::kDatabasePassword) || !store::SchemaUpgrade::run(c))
        return {};
    return WorkingCopyState::contentDigest(c);
}

} // namespace

StaleWorkingCopy::Finding StaleWorkingCopy::examine(const QString &workingCopy,
                                                    const QString &projectFile,
                                                    const std::function<QByteArray()> &projectDigest,
                                                    const TDocumentValidator &validateDocument)
{
    Finding finding;
    const QFileInfo info(workingCopy);
    if (!info.exists() && !info.isSymLink())
        return finding;
    if (!info.isFile()) {
        finding.kind = Kind::Damaged;
        finding.detail = QStringLiteral("工作副本不是普通文件");
        return finding;
    }
    // A copy that was never written since it was made (a crash right after the copy) holds
    // nothing of ours. Beside a journal that is told before the copy is opened: the journal
    // may be a stranger's, and opening would play it into the copy.
    const bool journal = !db::DatabaseFiles::existingCompanions(workingCopy).isEmpty();
    if (journal && WorkingCopyState::fileDigest(workingCopy) == projectDigest()) {
        finding.kind = Kind::Replaceable;
        return finding;
    }

    db::Connection copy;
    if (!copy.open(workingCopy, db::kDatabasePassword, db::Connection::OpenMode::ReadWrite)) {
        finding.kind = Kind::Damaged;
        finding.detail = copy.lastError();
        return finding;
    }
    const WorkingCopyState::Record record = WorkingCopyState::read(copy);
    finding.trustedProjectDigest = record.trustedDigestOf(projectFile);
    if (!finding.trustedProjectDigest.isEmpty())
        finding.trustedIdentity = record.projectIdentity;
    const auto digestOfProject = [&]() {
        return finding.trustedProjectDigest.isEmpty() ? projectDigest() : finding.trustedProjectDigest;
    };
    // Cut off in the middle of its first transaction, a fresh copy is the project file again
    // once SQLite has rolled that transaction back.
    if (!record.present && WorkingCopyState::fileDigest(workingCopy) == projectDigest()) {
        finding.kind = Kind::Replaceable;
        return finding;
    }
    if (!record.present) {
        finding.kind = Kind::Foreign;
        finding.detail = QStringLiteral("工作副本中没有它来自哪个工程文件的记录");
        return finding;
    }
    if (!record.open && record.projectFile == QFileInfo(projectFile).absoluteFilePath()) {
        // Closed in order: what the copy held was saved or given up, whatever became of the
        // project file afterwards (a new untitled project, a file put back from a backup).
        finding.kind = Kind::Replaceable;
        return finding;
    }
    const QByteArray digest = digestOfProject();
    if (!record.projectDigest.isEmpty() && record.projectDigest == digest) {
        finding.savedPending = false;
    } else if (!record.pendingProjectDigest.isEmpty() && record.pendingProjectDigest == digest) {
        finding.savedPending = true;
    } else {
        finding.kind = Kind::Foreign;
        finding.detail = QStringLiteral("The working copy was made from another project file "
                                        "than \"%1\"")
                             .arg(projectFile);
        return finding;
    }
    if (!record.open) {
        finding.kind = Kind::Replaceable;
        return finding;
    }
    // Made from (or last saved into) this very project file: whatever differs from the file's
    // content, as the program opens it, was never saved.
    QString why;
    const QByteArray content = WorkingCopyState::contentDigest(copy, &why);
    if (!content.isEmpty() && content == openedContentDigest(projectFile)) {
        finding.kind = Kind::Replaceable;
        return finding;
    }
    // Changes that were never saved: only a sound project is offered back.
    QStringList problems;
    if (content.isEmpty())
        problems << QStringLiteral("\t\t") + why;
    else
        problems = checkProjectConnection(copy, validateDocument);
    if (!problems.isEmpty()) {
        finding.kind = Kind::Damaged;
        QString first = problems.first();
        first.replace(QLatin1Char('\t'), QLatin1Char(' '));
        finding.detail = first.trimmed();
        return finding;
    }
    finding.kind = Kind::Recoverable;
    return finding;
}

QString StaleWorkingCopy::recoverQuestion()
{
    return QStringLiteral("上次没有正常关闭工程,工作副本中有未保存的修改。是否恢复未保存的修改?");
}

QString StaleWorkingCopy::keepAsideName(const QString &projectFile, const QDateTime &when)
{
    const QFileInfo info(projectFile);
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
                         + QStringLiteral(".恢复-") + when.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = stem + QStringLiteral(".PST");
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink()
                    || !db::DatabaseFiles::existingCompanions(name).isEmpty();
         ++n)
        name = stem + QStringLiteral("-%1.PST").arg(n);
    return name;
}

QString StaleWorkingCopy::keepAside(const QString &workingCopy, const QString &projectFile,
                                    const QDateTime &when, QString *error)
{
    const QString kept = keepAsideName(projectFile, when);
    if (!FileOps::moveFile(workingCopy, kept, false, error))
        return {};
    // A journal SQLite could not play back stays with the file it belongs to.
    const QStringList from = db::DatabaseFiles::companionNames(workingCopy);
    const QStringList to = db::DatabaseFiles::companionNames(kept);
    for (qsizetype i = 0; i < from.size(); ++i) {
        if (QFileInfo::exists(from.at(i)))
            FileOps::moveFile(from.at(i), to.at(i), false);
    }
    FileOps::syncFolderOf(kept);
    return kept;
}

} // namespace lumora
