#include "store/TFileServer.h"

#include "base/TextHelpers.h"
#include "platform/MessageService.h"
#include "platform/db/DatabaseHelpers.h"
#include "base/TDirServer.h"
#include "store/ProjectPassword.h"
#include "store/RecentTables.h"
#include "store/SchemaUpgrade.h"
#include "store/TTemplateFileInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace lumora {

namespace {

const QString kBackupFolder = QStringLiteral("备份");
constexpr int kDailyCopiesKept = 10;
constexpr int kNumberedCopies = 7;

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

QString withSuffix(const QString &path, const QString &suffix)
{
    const QFileInfo info(path);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + suffix;
}

// Forces a file's content to the disk before it replaces another.
void syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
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

} // namespace

TFileServer::TFileServer(TDirServer &dirs, PasswordPrompt *prompt)
    : mDirs(dirs), mPrompt(prompt),
      mTemplates(std::make_unique<TTemplateFileInfo>(TemplateFileConn, dirs.Template()))
{
}

TFileServer::~TFileServer()
{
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
    if (FileLock::isInUse(workingCopy)) {
        Msg::error(QStringLiteral("打开文件时发生错误,其他程序正在使用该文件: ") + SFileName);
        return false;
    }
    if (!FileOps::copyFileReplacing(SFileName, workingCopy)) {
        Msg::error(QStringLiteral("生成临时文件时发生错误"));
        return false;
    }
    // The working copy is ours to write, whatever the project file allows.
    QFile::setPermissions(workingCopy, QFile::permissions(workingCopy) | QFile::ReadOwner | QFile::WriteOwner);

    auto fail = [&] {
        PJFileConn.close();
        mLock.unlock();
        QFile::remove(workingCopy);
        return false;
    };
    if (!mLock.lock(workingCopy)) {
        Msg::error(QStringLiteral("打开文件时发生错误,其他程序正在使用该文件: ") + SFileName);
        return fail();
    }
    if (!connectWorkingCopy(workingCopy))
        return fail();
    QString upgradeError;
    if (!store::SchemaUpgrade::run(PJFileConn, &upgradeError)) {
        Msg::error(withDetail(QStringLiteral("打开文件时发生错误: ") + SFileName, upgradeError));
        return fail();
    }
    if (!CheckVer(getCurrentUserFileVer(PJFileConn), 4))
        return fail();
    if (!passwordPrompt())
        return fail();
    // The dated copy is made once the file has proved to be a project of ours, so that a
    // refused open leaves nothing behind.
    dailyBackup(SFileName, QDate::currentDate());

    mWorkingCopy = workingCopy;
    mDirs.ProjectFileName = SFileName;
    Modified = false;
    if (mRecent)
        mRecent->LoadNearGridList();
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
    *found = false;
    if (!PJFileConn.tableExists(QStringLiteral("T_User")))
        return true;
    db::Statement q = PJFileConn.prepare(QStringLiteral(
        "Select * From T_User Where (((UserName = :user) and (isUsePassword = :use)) and (ID = :id))"));
    if (!q.isValid())
        return false;
    q.bind(QStringLiteral("user"), QStringLiteral("Admin"));
    q.bind(QStringLiteral("use"), QStringLiteral("T"));
    q.bind(QStringLiteral("id"), 0);
    if (q.next()) {
        *found = true;
        *stored = q.value(QStringLiteral("userPassword")).toString();
    }
    return true;
}

bool TFileServer::passwordPrompt()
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
    if (!PJFileConn.isOpen() || !mPrompt)
        return false;
    QString password;
    if (!mPrompt->askNewPassword(password))
        return false;
    const QString stored = ProjectPassword::hash(ProjectPassword::trimmed(password));
    const db::Bindings values{{"use", QStringLiteral("T")},
                              {"pw", stored},
                              {"user", QStringLiteral("Admin")},
                              {"id", 0}};
    bool ok = PJFileConn.exec(QStringLiteral("Update T_User set isUsePassword=:use,userPassword=:pw,"
                                             "UserName=:user where ID=:id"),
                              values);
    // A project without the row gets one, so the password really protects it.
    if (ok && PJFileConn.changes() == 0) {
        ok = PJFileConn.exec(QStringLiteral("insert into T_User (ID, UserName, userPassword, isUsePassword) "
                                            "values (:id, :user, :pw, :use)"),
                             values);
    }
    if (!ok) {
        Msg::error(withDetail(QStringLiteral("设置密码时发生错误。"), PJFileConn.lastError()));
        return false;
    }
    Modified = true;
    return true;
}

bool TFileServer::File_ClearPassword()
{
    if (!PJFileConn.isOpen())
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
    if (mRecent)
        mRecent->SaveNearGridList();
    PJFileConn.close();

    // Compact the working copy into a new file beside it; the project file is not touched
    // until that file is complete.
    const QString temp = folderOf(workingCopy) + QStringLiteral("/tempDB.db1");
    QFile::remove(temp);
    bool compacted = false;
    {
        db::Connection source;
        compacted = source.open(workingCopy, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly)
                    && source.exportTo(temp, db::kDatabasePassword);
    }
    if (compacted) {
        // The previous version stays as .bak: a second name for the same file, made before the
        // new one takes the project's name in a single rename.
        const QString bak = withSuffix(target, QStringLiteral(".bak"));
        if (QFileInfo::exists(target)) {
            QFile::remove(bak);
            if (::link(QFile::encodeName(target).constData(), QFile::encodeName(bak).constData()) != 0)
                FileOps::copyFileReplacing(target, bak);
        }
        syncFile(temp);
        if (!FileOps::moveFile(temp, target, true))
            compacted = false;
    }
    bool ok = compacted;
    if (!compacted) {
        QFile::remove(temp);
        Msg::error(QStringLiteral("在压缩保存保存时发生错误!"));
        ok = FileOps::copyFileReplacing(workingCopy, target);
        if (!ok)
            Msg::error(QStringLiteral("保存时发生错误:存盘失败!"));
    }
    if (ok) {
        mDirs.ProjectFileName = target;
        Modified = false;
    }
    if (!connectWorkingCopy(workingCopy)) {
        Msg::error(QStringLiteral("保存文件时发生错误: ") + mDirs.ProjectFileName);
        return false;
    }
    return ok;
}

QString TFileServer::numberedBackupName(const QString &workingCopy, int k)
{
    const QFileInfo info(workingCopy);
    return info.absolutePath() + QLatin1Char('/') + kBackupFolder + QLatin1Char('/')
           + info.completeBaseName().left(10) + QStringLiteral("_备份%1.PST").arg(k);
}

bool TFileServer::File_BackSaveProject()
{
    const QString workingCopy = mWorkingCopy;
    if (workingCopy.isEmpty() || !QFileInfo::exists(workingCopy) || !DiskSpaceEnough(workingCopy))
        return false;
    QDir().mkpath(folderOf(workingCopy) + QLatin1Char('/') + kBackupFolder);
    int highest = 0;
    for (int k = 1; k <= kNumberedCopies; ++k) {
        if (QFileInfo::exists(numberedBackupName(workingCopy, k)))
            highest = k;
    }
    int next = highest + 1;
    if (highest == kNumberedCopies) {
        // All seven taken: the oldest goes and the others move down, so the seven latest remain.
        QFile::remove(numberedBackupName(workingCopy, 1));
        for (int k = 2; k <= kNumberedCopies; ++k)
            FileOps::moveFile(numberedBackupName(workingCopy, k), numberedBackupName(workingCopy, k - 1), true);
        next = kNumberedCopies;
    }
    const QString target = numberedBackupName(workingCopy, next);
    if (!FileOps::copyFileReplacing(workingCopy, target)) {
        Msg::error(QStringLiteral("自动保存文件时发生错误,栓查一下磁盘空间是否足够.") + target);
        return false;
    }
    return true;
}

QString TFileServer::dailyBackupName(const QString &projectFile, const QDate &day)
{
    const QFileInfo info(projectFile);
    return info.absolutePath() + QLatin1Char('/') + kBackupFolder + QLatin1Char('/')
           + info.completeBaseName() + QStringLiteral("_备份") + day.toString(QStringLiteral("yy-MM-dd"))
           + QStringLiteral(".PST");
}

bool TFileServer::dailyBackup(const QString &projectFile, const QDate &today)
{
    if (!QFileInfo::exists(projectFile) || !DiskSpaceEnough(projectFile))
        return true;
    const QFileInfo info(projectFile);
    const QString folder = info.absolutePath() + QLatin1Char('/') + kBackupFolder;
    QDir().mkpath(folder);

    // Keep the newest dated copies: today's and nine before it.
    const QRegularExpression dated(QStringLiteral("^%1_备份(\\d\\d-\\d\\d-\\d\\d)\\.PST$")
                                       .arg(QRegularExpression::escape(info.completeBaseName())));
    QList<QPair<QDate, QString>> older;
    const QStringList names = QDir(folder).entryList(QDir::Files);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = dated.match(name);
        if (!m.hasMatch())
            continue;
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
        QFile::remove(older.at(i).second);

    const QString target = dailyBackupName(projectFile, today);
    if (QFileInfo::exists(target))
        return true;
    if (!FileOps::copyFileReplacing(projectFile, target)) {
        Msg::error(QStringLiteral("自动保存文件时发生错误") + target);
        return false;
    }
    return true;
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
