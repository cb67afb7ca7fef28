#include "store/TFileServer.h"

#include "base/TextHelpers.h"
#include "platform/MessageService.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Transaction.h"
#include "base/TDirServer.h"
#include "store/CompactedCopy.h"
#include "store/ProjectPassword.h"
#include "store/RecentTables.h"
#include "store/SchemaUpgrade.h"
#include "store/StaleWorkingCopy.h"
#include "store/TTemplateFileInfo.h"
#include "store/WorkingCopyState.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <future>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace lumora {

namespace {

const QString kRecoverQuestion = StaleWorkingCopy::recoverQuestion();

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

QString withSuffix(const QString &path, const QString &suffix)
{
    const QFileInfo info(path);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + suffix;
}

// "###,##0.00"-style number: grouped thousands, `decimals` places, at least `minDigits`
// digits before the point.
QString formatNumber(double value, int decimals, int minDigits)
{
    const double factor = std::pow(10.0, decimals);
    const double rounded = std::round(value * factor) / factor;
    const qint64 whole = qint64(std::floor(rounded));
    QString digits = QString::number(whole);
    while (digits.size() < minDigits)
        digits.prepend(QLatin1Char('0'));
    QString grouped;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += digits.at(i);
    }
    if (decimals > 0) {
        const qint64 fraction = qint64(std::llround((rounded - double(whole)) * factor));
        grouped += QLatin1Char('.') + QStringLiteral("%1").arg(fraction, decimals, 10, QLatin1Char('0'));
    }
    return grouped;
}

// The engine's authorizer while the working copy is compacted: the copy's tables are made by
// running their CREATE statements in the new file, and only the tables made there get rows, so
// the working copy's record is left out of the new file by not letting its table be made
// there. Nothing has to be rewritten in the compacted file afterwards.
int leaveOutRecord(void *, int action, const char *table, const char *, const char *database, const char *)
{
    if (action == SQLITE_CREATE_TABLE && table && database && std::strcmp(database, "main") != 0
        && std::strcmp(database, "temp") != 0
        && QString::fromUtf8(table).compare(WorkingCopyState::kTable, Qt::CaseInsensitive) == 0)
        return SQLITE_IGNORE;
    return SQLITE_OK;
}

} // namespace

TFileServer::TFileServer(TDirServer &dirs, PasswordPrompt *prompt)
    : mDirs(dirs), mPrompt(prompt),
      mTemplates(std::make_unique<TTemplateFileInfo>(TemplateFileConn, dirs.Template()))
{
}

TFileServer::~TFileServer()
{
    // The program is ending: a dated copy still running is waited for, not reported.
    finishDailyBackup(false);
    closeProject();
}

QString TFileServer::workingCopyName(const QString &projectFile)
{
    return withSuffix(projectFile, QStringLiteral(".PS$"));
}

QString TFileServer::CreateFileName(int id, int NodeType)
{
    if ((NodeType >= 1 && NodeType <= 3) || (NodeType >= 31 && NodeType <= 39))
        return mDirs.XLGCellLib() + QLatin1Char('/') + QString::number(id) + QStringLiteral(".XLG");
    QString extension = QStringLiteral(".XLG");
    if (PJFileConn.isOpen()) {
        db::Statement q = PJFileConn.prepare(QStringLiteral("select postfix from D_DataResources where ID = :id"));
        if (q.isValid()) {
            q.bind(QStringLiteral("id"), id);
            if (q.next()) {
                QString postfix = q.text(0).trimmed();
                // Only a plain extension is taken: the stored text never reaches a path as is.
                postfix.remove(QLatin1Char('/'));
                if (!postfix.isEmpty()) {
                    if (!postfix.startsWith(QLatin1Char('.')))
                        postfix.prepend(QLatin1Char('.'));
                    extension = postfix.compare(QLatin1String(".gxl"), Qt::CaseInsensitive) == 0
                                    ? QStringLiteral(".XLG")
                                    : postfix;
                }
            }
        }
    }
    return mDirs.PJcelPath() + QLatin1Char('/') + QString::number(id) + extension;
}

QString TFileServer::newFileName() const
{
    return mDirs.TempPath() + QStringLiteral("/无标题.PST");
}

bool TFileServer::isNewFile() const
{
    return !mDirs.ProjectFileName.isEmpty() && mDirs.ProjectFileName == newFileName();
}

bool TFileServer::isProjectOpen() const
{
    return !mDirs.ProjectFileName.isEmpty();
}

QString TFileServer::projectFileName() const
{
    return mDirs.ProjectFileName;
}

db::Connection *TFileServer::projectConnection() const
{
    auto *self = const_cast<TFileServer *>(this);
    return self->PJFileConn.isOpen() ? &self->PJFileConn : nullptr;
}

void TFileServer::setNearGridS(RecentTables *list)
{
    mRecent = list;
    if (mRecent)
        mRecent->setConnection(&PJFileConn);
}

void TFileServer::closeProject()
{
    finishDailyBackup(true);
    closeServerProject();
    // Whatever the copy holds now was saved or given up by the user: the next open need not
    // offer it back.
    if (PJFileConn.isOpen() && !mWorkingCopy.isEmpty() && !PJFileConn.inTransaction())
        WorkingCopyState::markClosed(PJFileConn);
    PJFileConn.close();
    mLock.unlock();
    mWorkingCopy.clear();
    mDirs.ProjectFileName.clear();
}

bool TFileServer::connectWorkingCopy(const QString &workingCopy)
{
    return db::SetADOConnectionString(&PJFileConn, workingCopy, true, db::kDatabasePassword);
}

bool TFileServer::OpenProject(const QString &SFileName)
{
    mDirs.ProjectFileName.clear();
    const QString workingCopy = workingCopyName(SFileName);
    if (!QFileInfo(SFileName).isFile()) {
        Msg::error(QStringLiteral("打开文件时发生错误,没有找到文件: ") + SFileName);
        return false;
    }
    closeProject();
    // The working copy left by an earlier session is held before anything is done with it. A
    // running instance holds it while its project is open, and then the project is in use;
    // once it is held here, no one else owns it nor the files SQLite keeps beside it.
    FileLock held;
    const QFileInfo existing(workingCopy);
    if ((existing.exists() || existing.isSymLink()) && !held.lock(workingCopy)) {
        Msg::error(QStringLiteral("打开文件时发生错误,其他程序正在使用该文件: ") + SFileName);
        return false;
    }
    // The program never writes a project file in place, but some other program may have, and
    // died in the middle: SQLite plays the journal it left back into the file it belongs to
    // (only when no live writer holds it), so the copy below is of a committed state.
    if (!db::DatabaseFiles::existingCompanions(SFileName).isEmpty()) {
        db::Connection settle;
        settle.open(SFileName, db::kDatabasePassword);
    }
    QString why;
    // The project file's digest is read when the old copy needs it, or else while it is copied.
    QByteArray projectDigest;
    QString digestError;
    const auto digestOfProject = [&]() {
        if (projectDigest.isEmpty())
            projectDigest = WorkingCopyState::fileDigest(SFileName, &digestError);
        return projectDigest;
    };

    bool recovered = false;
    bool savedPending = false;
    bool movedAside = false;
    // The old copy's record may vouch for the project file's digest (its identity unchanged
    // since the copy was made or saved), sparing a read of the whole file.
    FileIdentity trusted;
    if (held.isLocked()) {
        const StaleWorkingCopy::Finding found =
            StaleWorkingCopy::examine(workingCopy, SFileName, digestOfProject, mValidator);
        if (!found.trustedProjectDigest.isEmpty() && projectDigest.isEmpty()) {
            projectDigest = found.trustedProjectDigest;
            trusted = found.trustedIdentity;
        }
        if (found.kind == StaleWorkingCopy::Kind::Recoverable) {
            recovered = Msg::question(kTitleHint, kRecoverQuestion) == MsgButton::Yes;
            savedPending = found.savedPending;
        }
        if (!recovered && found.kind != StaleWorkingCopy::Kind::Replaceable
            && found.kind != StaleWorkingCopy::Kind::None) {
            const QString kept = StaleWorkingCopy::keepAside(workingCopy, SFileName,
                                                             QDateTime::currentDateTime(), &why);
            if (kept.isEmpty()) {
                // It cannot be put aside, so it is not replaced either: nothing opens.
                Msg::error(QStringLiteral("打开文件时发生错误,不能保存原有的工作副本: ") + workingCopy
                           + QLatin1Char('\n') + why);
                return false;
            }
            movedAside = true;
            switch (found.kind) {
            case StaleWorkingCopy::Kind::Recoverable:
                Msg::hint(QStringLiteral("没有恢复的修改保存在文件: ") + kept);
                break;
            case StaleWorkingCopy::Kind::Damaged:
                Msg::error(QStringLiteral("工作副本已损坏,没有用来恢复。原工作副本保存在文件: ")
                           + kept + QLatin1Char('\n') + found.detail);
                break;
            default:
                Msg::error(QStringLiteral("工作副本不是这个工程文件的,没有用来恢复。原工作副本保存在文件: ")
                           + kept + QLatin1Char('\n') + found.detail);
                break;
            }
        }
    }

    FileIdentity copiedIdentity;
    if (recovered) {
        mLock = std::move(held);
    } else {
        bool inUse = false;
        // Once the old copy went aside its name is free, and free it must still be.
        if (!makeWorkingCopy(SFileName, workingCopy, held.isLocked() && !movedAside, &projectDigest, trusted,
                             &copiedIdentity, &why, &inUse)) {
            if (inUse)
                Msg::error(QStringLiteral("打开文件时发生错误,其他程序正在使用该文件: ") + SFileName);
            else
                Msg::error(QStringLiteral("生成临时文件时发生错误") + QLatin1Char('\n') + why);
            return false;
        }
    }
    held.unlock();
    if (projectDigest.isEmpty()) {
        Msg::error(QStringLiteral("打开文件时发生错误: ") + SFileName + QLatin1Char('\n') + digestError);
        mLock.unlock();
        return false;
    }

    auto fail = [&] {
        PJFileConn.close();
        mLock.unlock();
        // A fresh copy holds nothing of the user's; a recovered one stays for the next open.
        if (!recovered)
            db::DatabaseFiles::removeWithCompanions(workingCopy);
        return false;
    };
    // The user chose the project file, not its working copy: the message names that file, and
    // what the engine said of the copy stands below it.
    PJFileConn.setDatabase(workingCopy, db::kDatabasePassword);
    if (!PJFileConn.open()) {
        Msg::error(withDetail(QStringLiteral("打开文件时发生错误: ") + SFileName, PJFileConn.lastError()));
        return fail();
    }
    // The record and the schema upgrade go in as one transaction: from its commit on, the copy
    // says where it came from. A recovered copy still names the project file it differs from.
    {
        db::Transaction opening(PJFileConn);
        bool recorded = opening.isActive()
                        && (recovered ? WorkingCopyState::markReopened(PJFileConn, &why)
                                            && (savedPending ? WorkingCopyState::markSaved(PJFileConn, &why)
                                                             : WorkingCopyState::dropPending(PJFileConn, &why))
                                      : WorkingCopyState::markOpened(PJFileConn, SFileName, projectDigest, &why,
                                                                     copiedIdentity));
        if (!recorded) {
            Msg::error(withDetail(QStringLiteral("打开文件时发生错误: ") + SFileName, why));
            return fail();
        }
        QString upgradeError;
        if (!store::SchemaUpgrade::run(PJFileConn, &upgradeError)) {
            Msg::error(withDetail(QStringLiteral("打开文件时发生错误: ") + SFileName, upgradeError));
            return fail();
        }
        if (!opening.commit()) {
            Msg::error(withDetail(QStringLiteral("打开文件时发生错误: ") + SFileName,
                                  opening.lastError()));
            return fail();
        }
    }
    if (!CheckVer(getCurrentUserFileVer(PJFileConn), 4))
        return fail();
    if (!passwordPrompt())
        return fail();
    // The dated copy is made once the file has proved to be a project of ours, so that a
    // refused open leaves nothing behind; the window has it made once the project is shown.
    if (mDeferDailyBackup)
        mPendingBackup = PendingBackup{SFileName, QDate::currentDate(), copiedIdentity};
    else
        dailyBackup(SFileName, QDate::currentDate(), copiedIdentity);

    mWorkingCopy = workingCopy;
    mDirs.ProjectFileName = SFileName;
    Modified = recovered;
    if (mRecent)
        mRecent->LoadNearGridList();
    // What the open itself wrote (the copy's record, an upgrade) is not the user's change.
    mRowsOfClosedConnections = 0;
    mRowsAtSave = storedRows();
    mUnsavedWorkTakenUp = recovered;
    return true;
}

qint64 TFileServer::storedRows() const
{
    // Every INSERT, UPDATE and DELETE the open connection ran, rolled back ones too: a count
    // that can only err towards asking.
    return mRowsOfClosedConnections + (PJFileConn.isOpen() && !PJFileConn.isServer() ? qint64(sqlite3_total_changes64(PJFileConn.handle())) : 0);
}

bool TFileServer::changedSinceSave() const
{
    // A server project's every change is on the server already.
    return isProjectOpen() && !isServerProject() && (mUnsavedWorkTakenUp || storedRows() != mRowsAtSave);
}

bool TFileServer::makeWorkingCopy(const QString &projectFile, const QString &workingCopy, bool replacing,
                                  QByteArray *digest, const FileIdentity &trusted,
                                  FileIdentity *copied, QString *error, bool *inUse)
{
    // The copy is written under a name of its own, held from the start, and takes the working
    // copy's name in one rename: it never meets a journal SQLite kept beside the old copy.
    const QString temp = workingCopy + QStringLiteral(".new");
    FileLock fresh;
    if (!fresh.lockOrCreate(temp, error))
        return false;
    QFile in(projectFile);
    QFile out(temp);
    bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    const FileIdentity before = FileIdentity::ofDescriptor(in.handle());
    // The digest is taken while the bytes go by, unless the record vouches for them.
    const bool hashing = digest->isEmpty() || !trusted.isValid() || before != trusted;
    WorkingCopyState::FileDigest bytes;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        ok = !(chunk.isEmpty() && in.error() != QFile::NoError) && out.write(chunk) == chunk.size();
        if (hashing)
            bytes.add(chunk);
    }
    if (ok && hashing)
        *digest = bytes.result();
    ok = ok && out.flush() && ::fsync(out.handle()) == 0;
    if (!ok && error)
        *error = in.error() != QFile::NoError ? projectFile + QStringLiteral(": ") + in.errorString()
                                               : temp + QStringLiteral(": ") + out.errorString();
    // A file written while it was copied gives a copy of no state it ever had.
    if (ok && FileIdentity::ofDescriptor(in.handle()) != before) {
        ok = false;
        if (error)
            *error = projectFile + QStringLiteral(": 复制时文件被其他程序改写");
    }
    if (copied)
        *copied = before;
    out.close();
    // The working copy is ours to write, whatever the project file allows.
    ok = ok && QFile::setPermissions(temp, in.permissions() | QFile::ReadOwner | QFile::WriteOwner);
    ok = ok && db::DatabaseFiles::removeCompanions(temp, error);
    if (ok && replacing) {
        // The old copy is held by the caller: it and its companions belong to no running
        // instance.
        ok = db::DatabaseFiles::removeCompanions(workingCopy, error)
             && FileOps::moveFile(temp, workingCopy, true, error);
    } else if (ok) {
        // No copy was there when the open began. The name is taken only if it is still free
        // (another instance opening the same project at the same moment may have taken it);
        // once it is ours, whatever SQLite left beside it belongs to no one.
        if (::link(QFile::encodeName(temp).constData(), QFile::encodeName(workingCopy).constData()) == 0) {
            QFile::remove(temp);
        } else if (errno == EEXIST) {
            ok = false;
            if (inUse)
                *inUse = true;
        } else {
            // A file system without hard links: the same, less strictly.
            ok = !QFileInfo::exists(workingCopy) && FileOps::moveFile(temp, workingCopy, false, error);
            if (!ok && inUse)
                *inUse = QFileInfo::exists(workingCopy);
        }
        ok = ok && db::DatabaseFiles::removeCompanions(workingCopy, error);
    }
    if (!ok) {
        QFile::remove(temp);
        return false;
    }
    fresh.renamed(workingCopy);
    FileOps::syncFolderOf(workingCopy);
    mLock = std::move(fresh);
    return true;
}

QString TFileServer::getCurrentUserFileVer(db::Connection &connection)
{
    if (!connection.isOpen() || !connection.tableExists(QStringLiteral("D_VerInfo")))
        return {};
    db::Statement q = connection.prepare(QStringLiteral("select VersionName from D_VerInfo"));
    if (!q.isValid() || !q.next())
        return {};
    return q.value(0).toString();
}

bool TFileServer::CheckVer(const QString &ACurrentUserFileVer, double Ver)
{
    bool ok = false;
    double number = ACurrentUserFileVer.mid(1).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        number = 0;
    if (number >= Ver)
        return true;
    Msg::error(QStringLiteral("打开的文件不是V4.0版本生成的文件!"));
    return false;
}

bool TFileServer::findPasswordRow(QString *stored, bool *found)
{
    return ProjectPassword::readRow(PJFileConn, stored, found);
}

bool TFileServer::passwordPrompt(bool closeOnCancel)
{
    QString stored;
    bool found = false;
    if (!findPasswordRow(&stored, &found))
        return false;
    if (!found)
        return true;
    bool retry = false;
    for (;;) {
        QString entry;
        if (!mPrompt || !mPrompt->askPassword(retry, entry)) {
            if (closeOnCancel)
                PJFileConn.close();
            return false;
        }
        if (!findPasswordRow(&stored, &found))
            return false;
        if (!found || ProjectPassword::matches(stored, entry))
            return true;
        retry = true;
    }
}

bool TFileServer::File_setPassword()
{
    if (!PJFileConn.isOpen() || !mPrompt || isServerProject())
        return false;
    QString password;
    if (!mPrompt->askNewPassword(password))
        return false;
    const QString stored = ProjectPassword::hash(ProjectPassword::trimmed(password));
    const db::Bindings values{{"use", QStringLiteral("T")},
                              {"pw", stored},
                              {"user", QStringLiteral("Admin")},
                              {"id", 0}};
    db::Transaction transaction(PJFileConn);
    bool ok = transaction.isActive()
              && PJFileConn.exec(QStringLiteral("Update T_User set isUsePassword=:use,userPassword=:pw,"
                                                "UserName=:user where ID=:id"),
                                 values);
    // A project without the row gets one, so the password really protects it.
    if (ok && PJFileConn.changes() == 0) {
        ok = PJFileConn.exec(QStringLiteral("insert into T_User (ID, UserName, userPassword, isUsePassword) "
                                            "values (:id, :user, :pw, :use)"),
                             values);
    }
    ok = ok && transaction.commit();
    if (!ok) {
        Msg::error(withDetail(QStringLiteral("设置密码时发生错误。"), PJFileConn.lastError()));
        return false;
    }
    Modified = true;
    return true;
}

bool TFileServer::File_ClearPassword()
{
    if (!PJFileConn.isOpen() || isServerProject())
        return false;
    QString stored;
    bool found = false;
    findPasswordRow(&stored, &found);
    if (!found) {
        Msg::message(QStringLiteral("本文档没有设置密码"));
        return false;
    }
    if (!Msg::confirm(kTitleHint, QStringLiteral("真的要取消密码吗? ")))
        return false;
    const bool ok = PJFileConn.exec(
        QStringLiteral("Update T_User set isUsePassword=:use,userPassword=:pw,UserName=:user where ID=:id"),
        {{"use", QStringLiteral("F")}, {"pw", QString()}, {"user", QString()}, {"id", 0}});
    if (!ok) {
        Msg::error(withDetail(QStringLiteral("清除密码时发生错误。"), PJFileConn.lastError()));
        return false;
    }
    Modified = true;
    return true;
}

bool TFileServer::File_SaveProject(bool Ask, bool AClose)
{
    if (glb_SysBackIngPJFile) {
        Msg::error(QStringLiteral("没有保存成功,系统正在备份工程文件,稍候再试..."));
        return false;
    }
    if (!isProjectOpen())
        return true;
    if (isServerProject())
        return saveServerProject(Ask, AClose);
    if (Ask && !changedSinceSave()) {
        // Nothing was stored since the open or the last save: there is nothing to ask about.
        if (AClose)
            closeProject();
        return true;
    }
    if (Ask) {
        const MsgButton answer = Msg::question(
            kTitleHint,
            QStringLiteral("您现在要关闭或打开工程,是否将之前的改动保存到下列文件,\r如果选择\"是\"将保存之前的改动,"
                           "如果选择\"否\"将放弃之前的改动:\r\r%1")
                .arg(mDirs.ProjectFileName),
            MsgButtons(MsgButton::Yes) | MsgButton::No | MsgButton::Cancel, MsgButton::Yes);
        if (answer == MsgButton::Cancel || answer == MsgButton::None)
            return false;
        if (answer == MsgButton::No) {
            if (AClose)
                closeProject();
            return true;
        }
    }
    // A project file that has gone missing meanwhile is written anew from the working copy.
    const bool saved = isNewFile() ? File_SaveASProject() : writeBack(mDirs.ProjectFileName);
    if (saved && AClose)
        closeProject();
    return saved;
}

bool TFileServer::File_SaveASProject()
{
    if (!isProjectOpen())
        return false;
    if (isServerProject())
        return saveServerProjectAs();
    const QString proposed = QFileInfo(mDirs.ProjectFileName).completeBaseName() + QStringLiteral(" 复件");
    QString target = Msg::saveFile(QStringLiteral("工程另存为"), mDirs.UserPath(),
                                   QStringLiteral("工程资料 (*.PST)|*.PST"), proposed,
                                   QStringLiteral("PST"));
    if (target.isEmpty())
        return false;
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".PST");
    if (workingCopyName(target) == mWorkingCopy && target != mDirs.ProjectFileName) {
        Msg::error(QStringLiteral("保存文件时发生错误: ") + target);
        return false;
    }
    // Another instance working on that project would have its file replaced under it.
    if (target != mDirs.ProjectFileName && FileLock::isInUse(workingCopyName(target))) {
        Msg::error(QStringLiteral("打开文件时发生错误,其他程序正在使用该文件: ") + target);
        return false;
    }
    if (!writeBack(target))
        return false;
    return OpenProject(target);
}

bool TFileServer::writeBack(const QString &target)
{
    const QString workingCopy = mWorkingCopy;
    if (workingCopy.isEmpty() || !QFileInfo::exists(workingCopy)) {
        Msg::error(QStringLiteral("保存文件时发生错误: ") + mDirs.ProjectFileName);
        return false;
    }
    if (!DiskSpaceEnough(workingCopy))
        return false;
    if (PJFileConn.inTransaction()) {
        Msg::error(QStringLiteral("保存文件时发生错误: ") + mDirs.ProjectFileName);
        return false;
    }
    // The dated copy of the day is of the file as it was opened: made before it is replaced.
    finishDailyBackup(true);
    if (mRecent)
        mRecent->SaveNearGridList();
    // Saving into the project's own file moves the copy's record along with it; a save under
    // another name leaves this project's record as it was.
    const bool ownFile = target == mDirs.ProjectFileName;
    mRowsOfClosedConnections = storedRows();
    PJFileConn.close();

    // Compact the working copy into a new file beside it; the project file is not touched
    // until that file is complete. A file of that name (and a journal beside it) can only be
    // left from a save that was cut off.
    const QString temp = folderOf(workingCopy) + QStringLiteral("/tempDB.db1");
    db::DatabaseFiles::removeWithCompanions(temp);
    bool compacted = false;
    bool written = false;
    // The compacted copy's digest is taken while it is written.
    CompactedCopy compacting(temp);
    {
        db::Connection source;
        if (source.open(workingCopy, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly)) {
            sqlite3_set_authorizer(source.handle(), leaveOutRecord, nullptr);
            compacted = compacting.writeFrom(source, db::kDatabasePassword);
            sqlite3_set_authorizer(source.handle(), nullptr, nullptr);
            if (!compacted) {
                Msg::error(QStringLiteral("在压缩保存保存时发生错误!"));
                // Not compacted, but still a consistent copy, and still written beside the
                // project file before it takes its place.
                db::DatabaseFiles::removeWithCompanions(temp);
                written = db::DatabaseFiles::backupTo(source, temp, db::kDatabasePassword);
            }
        } else {
            Msg::error(QStringLiteral("在压缩保存保存时发生错误!"));
        }
        written = written || compacted;
    }
    if (written) {
        // The working copy's record stays out of the project file. The compacting copy left it
        // out already, which is looked at read-only (the file stays as it was written and
        // digested); a plain copy still holds it.
        db::Connection copy;
        written = copy.open(temp, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly);
        if (written && copy.tableExists(WorkingCopyState::kTable))
            written = copy.open(temp, db::kDatabasePassword) && WorkingCopyState::dropFrom(copy);
    }
    QByteArray digest = written && compacted ? compacting.digest() : QByteArray();
    if (written && !digest.isEmpty()) {
        written = FileOps::syncFile(temp);
    } else if (written) {
        // The digest is read from the page cache while the disk takes the file: the two
        // overlap instead of adding up.
        auto digestTaken = std::async(std::launch::async, [temp] { return WorkingCopyState::fileDigest(temp); });
        written = FileOps::syncFile(temp);
        digest = digestTaken.get();
        written = written && !digest.isEmpty();
    }
    if (!connectWorkingCopy(workingCopy)) {
        db::DatabaseFiles::removeWithCompanions(temp);
        Msg::error(QStringLiteral("保存文件时发生错误: ") + mDirs.ProjectFileName);
        return false;
    }
    // Should the program end between the rename and the record, the copy still knows the new
    // project file as its own.
    if (written && ownFile)
        WorkingCopyState::markSaving(PJFileConn, digest);
    bool ok = false;
    if (written) {
        // The previous version stays as .bak: a second name for the same file, made before the
        // new one takes the project's name in a single rename.
        const QString bak = withSuffix(target, QStringLiteral(".bak"));
        if (QFileInfo::exists(target)) {
            QFile::remove(bak);
            if (::link(QFile::encodeName(target).constData(), QFile::encodeName(bak).constData()) != 0)
                FileOps::copyFileReplacing(target, bak);
        }
        // Nothing connects to a project file itself; a journal beside it is a stranger's.
        db::DatabaseFiles::removeCompanions(target);
        ok = FileOps::moveFile(temp, target, true);
        // After "saved" the new file must survive a power cut: its name too.
        if (ok)
            FileOps::syncFolderOf(target);
    }
    // Taken once the file has its name (a rename moves the status-change time): the next open
    // trusts the digest only while the file keeps this identity.
    const FileIdentity savedIdentity =
        ok ? FileIdentity::of(target) : FileIdentity();
    if (!ok) {
        db::DatabaseFiles::removeWithCompanions(temp);
        Msg::error(QStringLiteral("保存时发生错误:存盘失败!"));
    }
    if (ownFile) {
        if (ok)
            WorkingCopyState::markSaved(PJFileConn, nullptr, savedIdentity);
        else
            WorkingCopyState::dropPending(PJFileConn);
    }
    if (ok) {
        mDirs.ProjectFileName = target;
        Modified = false;
        mRowsAtSave = storedRows();
        mUnsavedWorkTakenUp = false;
    }
    return ok;
}

bool TFileServer::DiskSpaceEnough(const QString &path)
{
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : 0;
    const qint64 free = FileOps::freeSpace(path);
    if (free < 0)
        return true; // the room cannot be told here; the write itself will report a failure
    if (1.1 * double(size) < double(free))
        return true;
    Msg::error(QStringLiteral("错误:磁盘空间不够,") + FileOps::mountPointOf(path)
               + QStringLiteral("盘空间剩余大小 = ") + FormatByteSize(free) + QStringLiteral(",文件大小=")
               + FormatByteSize(size));
    return false;
}

QString TFileServer::FormatByteSize(qint64 n)
{
    constexpr qint64 kB = 1024;
    constexpr qint64 kM = 1048576;
    constexpr qint64 kG = 1073741824;
    QString s;
    if (n > kG)
        s = formatNumber(double(n) / double(kG), 2, 1) + QLatin1Char('G');
    else if (n > kM)
        s = formatNumber(double(n) / double(kM), 2, 1) + QLatin1Char('M');
    else if (n <= kB)
        s = formatNumber(double(n), 0, 1) + QLatin1Char('B');
    else
        s = formatNumber(double(n) / double(kB), 0, 2) + QLatin1Char('K');
    if (s.size() >= 3 && s.startsWith(QLatin1Char('0')))
        s.remove(0, 1);
    return s;
}

} // namespace lumora
