// The daily and the numbered backups of TFileServer.
#include "store/TFileServer.h"
#include "store/DatabaseFileCopy.h"

#include "base/TDirServer.h"
#include "platform/MessageService.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DatabaseHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>

namespace lumora {

namespace {

const QString kBackupFolder = QStringLiteral("备份");
constexpr int kDailyCopiesKept = 10;
constexpr int kNumberedCopies = 7;

// The message for a backup that failed because the file backed up has a damaged page: the
// file is named as damaged, which is what the user must know, not as a failed backup.
QString damagedFileText(const QString &file, const QString &why)
{
    return QStringLiteral("工程文件已损坏, 部分内容不能读取, 没有为它制作备份: ") + file
           + QStringLiteral("\n请用 \"lumora --check\" 查看损坏的表格, 或从备份文件恢复。\n") + why;
}

} // namespace

QString TFileServer::numberedBackupName(const QString &workingCopy, int k)
{
    const QFileInfo info(workingCopy);
    return info.absolutePath() + QLatin1Char('/') + kBackupFolder + QLatin1Char('/')
           + info.completeBaseName().left(10) + QStringLiteral("_备份%1.PST").arg(k);
}

bool TFileServer::File_BackSaveProject()
{
    // A server project is backed up by the server.
    if (isServerProject())
        return true;
    const QString workingCopy = mWorkingCopy;
    if (workingCopy.isEmpty() || !QFileInfo::exists(workingCopy) || !DiskSpaceEnough(workingCopy))
        return false;
    // A transaction still open would be copied half-done; the next tick backs up instead.
    if (!PJFileConn.isOpen() || PJFileConn.inTransaction())
        return false;
    QDir().mkpath(QFileInfo(workingCopy).absolutePath() + QLatin1Char('/') + kBackupFolder);
    int highest = 0;
    for (int k = 1; k <= kNumberedCopies; ++k) {
        if (QFileInfo::exists(numberedBackupName(workingCopy, k)))
            highest = k;
    }
    const int next = std::min(highest + 1, kNumberedCopies);
    const QString target = numberedBackupName(workingCopy, next);
    const QString temp = numberedBackupName(workingCopy, 0) + QStringLiteral(".new");
    QString why;
    // The copy is complete before any older one moves, so a failure leaves all seven as they were.
    db::DatabaseFiles::removeWithCompanions(temp);
    bool damaged = false;
    bool ok = db::DatabaseFiles::backupTo(PJFileConn, temp, db::kDatabasePassword, &why, &damaged);
    if (ok && highest == kNumberedCopies) {
        // All seven taken: the oldest goes and the others move down, so the seven latest remain.
        for (int k = 2; k <= kNumberedCopies; ++k) {
            const QString to = numberedBackupName(workingCopy, k - 1);
            db::DatabaseFiles::removeCompanions(to);
            FileOps::moveFile(numberedBackupName(workingCopy, k), to, true);
        }
    }
    if (ok) {
        db::DatabaseFiles::removeCompanions(target);
        ok = FileOps::moveFile(temp, target, true, &why);
    }
    if (!ok) {
        db::DatabaseFiles::removeWithCompanions(temp);
        if (damaged) {
            if (mDamageToldFor != mDirs.ProjectFileName)
                Msg::error(damagedFileText(mDirs.ProjectFileName, why));
            mDamageToldFor = mDirs.ProjectFileName;
        } else
            Msg::error(QStringLiteral("自动保存文件时发生错误,栓查一下磁盘空间是否足够.") + target
                       + QLatin1Char('\n') + why);
        return false;
    }
    FileOps::syncFolderOf(target);
    return true;
}

QString TFileServer::dailyBackupName(const QString &projectFile, const QDate &day)
{
    const QFileInfo info(projectFile);
    return info.absolutePath() + QLatin1Char('/') + kBackupFolder + QLatin1Char('/')
           + info.completeBaseName() + QStringLiteral("_备份") + day.toString(QStringLiteral("yy-MM-dd"))
           + QStringLiteral(".PST");
}

bool TFileServer::dailyBackup(const QString &projectFile, const QDate &today,
                              const FileIdentity &expected)
{
    if (!QFileInfo::exists(projectFile) || !DiskSpaceEnough(projectFile))
        return true;
    const QString failure = makeDailyCopy(projectFile, today, expected);
    if (failure.isEmpty())
        return true;
    Msg::error(failure);
    return false;
}

QString TFileServer::makeDailyCopy(const QString &projectFile, const QDate &today,
                                   const FileIdentity &expected)
{
    const QFileInfo info(projectFile);
    const QString folder = info.absolutePath() + QLatin1Char('/') + kBackupFolder;
    const QString target = dailyBackupName(projectFile, today);
    const auto failed = [&target](const QString &why) {
        return QStringLiteral("自动保存文件时发生错误") + target + QLatin1Char('\n') + why;
    };
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return failed(folder + QStringLiteral(": 不能建立备份文件夹"));

    // Keep the newest dated copies: today's and nine before it. A copy cut off by the end of
    // the program (only an open of this project writes one, and it holds the project's
    // working copy meanwhile) is thrown away.
    const QRegularExpression dated(QStringLiteral("^%1_备份(\\d\\d-\\d\\d-\\d\\d)\\.PST(\\.new)?$")
                                       .arg(QRegularExpression::escape(info.completeBaseName())));
    QList<QPair<QDate, QString>> older;
    const QStringList names = QDir(folder).entryList(QDir::Files);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = dated.match(name);
        if (!m.hasMatch())
            continue;
        if (!m.captured(2).isEmpty()) {
            db::DatabaseFiles::removeWithCompanions(folder + QLatin1Char('/') + name);
            continue;
        }
        QDate day = QDate::fromString(m.captured(1), QStringLiteral("yy-MM-dd"));
        if (!day.isValid())
            continue;
        if (day.year() < 2000) // two-digit years are this century's
            day = day.addYears(100);
        if (day == today)
            continue;
        older.append({day, folder + QLatin1Char('/') + name});
    }
    std::sort(older.begin(), older.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (qsizetype i = kDailyCopiesKept - 1; i < older.size(); ++i)
        db::DatabaseFiles::removeWithCompanions(older.at(i).second);

    if (QFileInfo::exists(target))
        return {};
    QString why;
    if (!DatabaseFileCopy::copyBytes(projectFile, target, expected, &why))
        return failed(why);
    return {};
}

void TFileServer::startDeferredWork(std::function<void()> done)
{
    if (!mPendingBackup || mBackupRun.valid()) {
        if (done)
            done();
        return;
    }
    const PendingBackup due = *mPendingBackup;
    mPendingBackup.reset();
    // The room is checked here, where its message may be shown; the copy itself says nothing.
    if (!QFileInfo::exists(due.projectFile) || !DiskSpaceEnough(due.projectFile)) {
        if (done)
            done();
        return;
    }
    mBackupRun = std::async(std::launch::async, [due, done = std::move(done)] {
        QString failure = makeDailyCopy(due.projectFile, due.day, due.identity);
        if (done)
            done();
        return failure;
    });
}

bool TFileServer::dailyBackupRunning() const
{
    return mBackupRun.valid()
           && mBackupRun.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void TFileServer::finishDailyBackup(bool tell)
{
    if (mPendingBackup && !mBackupRun.valid()) {
        // Not started yet: made now, before anything replaces or leaves the file.
        const PendingBackup due = *mPendingBackup;
        mPendingBackup.reset();
        if (tell)
            dailyBackup(due.projectFile, due.day, due.identity);
        return;
    }
    mPendingBackup.reset();
    if (!mBackupRun.valid())
        return;
    const QString failure = mBackupRun.get();
    if (tell && !failure.isEmpty())
        Msg::error(failure);
}

} // namespace lumora
