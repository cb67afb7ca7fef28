#pragma once

#include "platform/FileOps.h"
#include "platform/db/Connection.h"
#include "base/ProjectFileService.h"
#include "store/ProjectCheck.h"
#include "store/WorkingCopyState.h"
#include "store/server/ProjectPublisher.h"
#include "store/server/TableLocks.h"

#include <QDate>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace lumora {

class PasswordPrompt;
class RecentTables;
class TDirServer;
class TTemplateFileInfo;

// The project file service. The user never works on the project file (.PST) itself: opening
// copies it to a working copy beside it (.PS$), every change goes into the working copy, and
// only saving writes the working copy back, compacted, to the .PST. Discarding changes means
// not saving.
//
// Writing back never leaves the .PST missing or half-written: the compact copy is finished
// first and then takes the .PST's place in one rename, with the previous version kept as .bak.
// A failed save keeps the working copy with every change and the .PST as it was.
//
// While a project is open the working copy carries an advisory lock, so a second instance
// (or a second open) sees it as in use. Every failure is reported to the user through the
// message service in the program's words, and the result says whether it worked.
//
// The working copy is as safe as the project file: every store into it is a committed
// transaction, and a working copy left by a session that did not end in order (a crash, a
// killed program, a power cut) is looked at before it would be replaced (StaleWorkingCopy).
// When it holds unsaved changes the user is asked whether to take them up again; whatever is
// not taken up, and any copy that is damaged or not this project's, is kept under a name of
// its own beside the project file and never deleted. A fresh working copy never meets a
// journal SQLite kept beside the old one. Backups are consistent copies taken through SQLite,
// and a save syncs the folder after its rename, so "saved" survives a power cut.
class TFileServer : public ProjectFileService
{
public:
    // `prompt` answers the password questions; it is not owned and may be null (then a
    // protected project cannot be opened and no password can be set).
    TFileServer(TDirServer &dirs, PasswordPrompt *prompt);
    ~TFileServer() override;

    // ProjectFileService.
    bool OpenProject(const QString &SFileName) override;
    bool File_SaveProject(bool Ask, bool AClose) override;
    bool File_SaveASProject() override;
    bool File_BackSaveProject() override;
    bool isNewFile() const override;
    bool isProjectOpen() const override;
    QString projectFileName() const override;
    db::Connection *projectConnection() const override;
    void setBackingUp(bool backingUp) override { glb_SysBackIngPJFile = backingUp; }

    // The project's recent-tables list, loaded at open and stored before each save (not owned).
    void setNearGridS(RecentTables *list);
    RecentTables *NearGridS() const { return mRecent; }

    // Closes the project without saving: the connection is closed, the lock released and the
    // project name emptied. The working copy stays on disk, marked as closed in order.
    void closeProject();

    // How stored tables are loaded when a working copy left by a crash is checked before it is
    // offered back (the spreadsheet engine's loader; without one, tables are only
    // uncompressed).
    void setDocumentValidator(TDocumentValidator validator) { mValidator = std::move(validator); }

    // Sets the project password (asking for it twice); false when cancelled or not stored.
    bool File_setPassword() override;
    // Clears the project password after asking; false when there was none, or not cleared.
    bool File_ClearPassword() override;

    // The file name a node's document would have outside the database: tables of NodeType 1…3
    // and 31…39 in the cell-library folder as "<id>.XLG"; others in the project-cell folder with
    // the extension stored in D_DataResources (".gxl" read as ".XLG"; ".XLG" when none).
    QString CreateFileName(int id, int NodeType);

    // The working copy's name for a project file: the same name with extension ".PS$".
    static QString workingCopyName(const QString &projectFile);
    // The untitled new project: "无标题.PST" in the temporary folder.
    QString newFileName() const;

    // The file version stored in the project: VersionName of the first row of D_VerInfo;
    // empty when there is none.
    static QString getCurrentUserFileVer(db::Connection &connection);
    // True when the version text without its first character reads as a number of at least
    // `Ver`; otherwise says "打开的文件不是V4.0版本生成的文件!" and returns false.
    static bool CheckVer(const QString &ACurrentUserFileVer, double Ver);

    // True when the file system holding `path` has room for 1.1 times the file's size;
    // otherwise says how much room there is and returns false.
    static bool DiskSpaceEnough(const QString &path);
    // A size for people: "1.50M", "12K", "980B", "2.00G".
    static QString FormatByteSize(qint64 n);

    // The copy of the .PST made on the first open of a day: "<folder>/备份/<name>_备份yy-mm-dd.PST".
    static QString dailyBackupName(const QString &projectFile, const QDate &day);
    // Makes today's copy of `projectFile` unless there is one, keeping the latest ten dated
    // copies. False only when a copy was due and could not be made. The copy is of the file's
    // bytes (no one writes a project file in place); `expected`, when valid, is the identity
    // the file had when its working copy was made, and a file that changed since is not
    // copied: the backup would not be of what was opened.
    static bool dailyBackup(const QString &projectFile, const QDate &today,
                            const FileIdentity &expected = {});

    // The dated copy of the day at open: made by the open itself (the default), or, once
    // deferred, left for startDailyBackup(), so that the window shows the project first.
    void setOpenWorkDeferred(bool deferred) override { mDeferDailyBackup = deferred; }
    // Starts, on a thread of its own, the dated copy the last open left for later; `done` is
    // called on that thread when the copy has ended, made or not. Nothing when none is due.
    void startDeferredWork(std::function<void()> done) override;
    // Waits for a dated copy started and not finished (one not started yet is made now) and
    // tells the user, once, when it failed. A save, a close and the next open call it first.
    void finishDeferredWork() override { finishDailyBackup(true); }
    // True while a dated copy runs on its thread.
    bool dailyBackupRunning() const;
    // Numbered copy k (1 … 7) of the working copy `workingCopy`.
    static QString numberedBackupName(const QString &workingCopy, int k);

    // True when something was stored into the working copy since the project was opened or
    // last saved (every row the project connection wrote counts, whoever wrote it), or when the
    // open took up unsaved work left by a crash. Closing the project, or opening another, asks
    // whether to save only then.
    bool changedSinceSave() const;

    // Team projects on a server (see TFileServerRemote.cpp). A server project has no working
    // copy: every store goes to the server at once, so saving writes nothing, "另存为..." takes
    // the project home as a project file, and there are no dated or numbered backups and no
    // project password (the server's roles guard it).
    //
    // Opens project `projectId` on `server`: closes what is open, connects in the project's
    // schema, checks the server's layout and the project's schema and reads the project's name.
    // The password is asked through the prompt only when the server wants one. False, with a
    // message naming the server and the reason, when it did not open; then nothing is open.
    bool OpenServerProject(const db::ServerAddress &server, const QString &projectId) override;
    bool isServerProject() const override { return mServerProject.has_value(); }
    QString projectDisplayName() const override;
    QString recentEntry() const override;
    bool hasUnsavedChanges() const override { return changedSinceSave(); }
    bool confirmProjectPassword() override { return !PJFileConn.isOpen() || passwordPrompt(false); }
    // The table locks of the open server project; null for a project file.
    store::server::TableLocks *tableLocks() const { return mTableLocks.get(); }
    // The server and project ID of the open server project (empty otherwise).
    db::ServerAddress serverAddress() const;
    QString serverProjectId() const;
    // Reports the progress of taking a server project home and may stop it (returns false).
    void setTransferProgress(store::server::TransferProgress progress) { mTransferProgress = std::move(progress); }

    // Set while the periodic backup runs; saves are refused meanwhile.
    bool glb_SysBackIngPJFile = false;
    // Set when something was stored in the project; cleared by a successful save.
    bool Modified = false;

    // The connection to the working copy of the open project.
    db::Connection PJFileConn;
    // The connection to the working template library.
    db::Connection TemplateFileConn;
    // The installed template libraries, found when the service is made.
    TTemplateFileInfo &TemplateFileInfo() const { return *mTemplates; }

protected:
    // Writes the working copy back to `target` (compacting it); the connection is opened again
    // on the working copy afterwards, whatever happened.
    bool writeBack(const QString &target);

private:
    // Asks the password of a protected project until it is right; false when the user gave up
    // (and then, with `closeOnCancel`, the connection is closed).
    bool passwordPrompt(bool closeOnCancel = true);
    // "保存工程" and "另存为..." of a server project.
    bool saveServerProject(bool ask, bool close);
    bool saveServerProjectAs();
    // Releases the table locks and forgets the server project (the caller closes the
    // connection).
    void closeServerProject();
    // Finishes the dated copy left by the open (see finishDeferredWork); `tell`: report a
    // failure to the user (not while the service goes away).
    void finishDailyBackup(bool tell);
    // Makes today's dated copy; the message for the user when it failed, else empty. Shows
    // nothing itself, so that it can run off the window's thread.
    static QString makeDailyCopy(const QString &projectFile, const QDate &today,
                                 const FileIdentity &expected);
    bool findPasswordRow(QString *stored, bool *found);
    bool connectWorkingCopy(const QString &workingCopy);
    // Copies the project file to a fresh working copy and takes its lock (mLock). `replacing`:
    // the caller holds the old working copy, which the new one replaces; otherwise the name
    // must still be free, and `inUse` says when it was not. `digest` is set to the digest of
    // the bytes copied, unless it holds the digest recorded for the file with identity
    // `trusted` and the file still has that identity. `copied` is the identity of the file
    // copied.
    bool makeWorkingCopy(const QString &projectFile, const QString &workingCopy, bool replacing,
                         QByteArray *digest, const FileIdentity &trusted,
                         FileIdentity *copied, QString *error, bool *inUse);

    TDirServer &mDirs;
    PasswordPrompt *mPrompt;
    RecentTables *mRecent = nullptr;
    std::unique_ptr<TTemplateFileInfo> mTemplates;
    FileLock mLock;
    QString mWorkingCopy;
    // The project whose damage a numbered backup has already reported: the backup runs on a
    // timer, and a damaged page stays damaged, so the user is told once, not at every tick.
    QString mDamageToldFor;
    TDocumentValidator mValidator;
    // The dated copy the open left for later: the file, the day and the identity it had.
    bool mDeferDailyBackup = false;
    struct PendingBackup {
        QString projectFile;
        QDate day;
        FileIdentity identity;
    };
    std::optional<PendingBackup> mPendingBackup;
    // The dated copy running on its thread; its result is the failure message (empty: made).
    std::future<QString> mBackupRun;
    // Rows written into the working copy: those of connections closed since the open (a save
    // reconnects) plus the open connection's own count.
    qint64 storedRows() const;
    qint64 mRowsOfClosedConnections = 0;
    // storedRows() when the project was opened or last saved.
    qint64 mRowsAtSave = 0;
    // The open took up a working copy holding work never saved.
    bool mUnsavedWorkTakenUp = false;

    // The open server project: where it is (no password), its ID and name.
    struct ServerProject {
        db::ServerAddress address;
        QString id;
        QString name;
    };
    std::optional<ServerProject> mServerProject;
    // How messages name the server project while it opens.
    QString mServerProjectDisplay;
    std::unique_ptr<store::server::TableLocks> mTableLocks;
    store::server::TransferProgress mTransferProgress;
};

} // namespace lumora
