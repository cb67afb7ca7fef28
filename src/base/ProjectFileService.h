#pragma once

#include <QString>

#include <functional>

namespace lumora {

namespace db {
class Connection;
struct ServerAddress;
}

// What the main window asks of the project file service: open, save, save as, close and back
// up the project file. Every operation reports its own failures to the user and returns false;
// the main window only reacts to the result.
class ProjectFileService
{
public:
    virtual ~ProjectFileService() = default;

    // Opens a project file through its working copy.
    virtual bool OpenProject(const QString &fileName) = 0;
    // Saves the project (asking first when `ask`), and closes it when `close`. With `ask` and
    // nothing stored since the open or the last save, nothing is asked nor saved. True when the
    // command may go on: saved, changes discarded on request, nothing to save, or nothing open.
    // False when the user cancelled or the save failed; the project is then still open and
    // unchanged.
    virtual bool File_SaveProject(bool ask, bool close) = 0;
    // Saves under a new name chosen by the user and opens that file.
    virtual bool File_SaveASProject() = 0;
    // The periodic numbered backup of the working copy.
    virtual bool File_BackSaveProject() = 0;
    // The open project is the untitled new file.
    virtual bool isNewFile() const = 0;
    // A project is open.
    virtual bool isProjectOpen() const = 0;
    // Full path of the open project file; empty when none is open.
    virtual QString projectFileName() const = 0;
    // The open project's database connection; nullptr when none is open.
    virtual db::Connection *projectConnection() const = 0;
    // Set while the periodic backup runs: saves are refused meanwhile.
    virtual void setBackingUp(bool backingUp) = 0;
    // Sets and clears the open project's password (asking the user); false when cancelled or
    // not possible.
    virtual bool File_setPassword() { return false; }
    virtual bool File_ClearPassword() { return false; }
    // Work an open may leave for after the project is shown (the dated copy of the day): once
    // deferred, the window starts it when its trees are painted, and `done` is called (on a
    // thread of the service's own) when it has ended; finishDeferredWork() waits for it and
    // reports its failure. Saving, closing and opening wait for it themselves.
    virtual void setOpenWorkDeferred(bool) {}
    virtual void startDeferredWork(std::function<void()> done) { if (done) done(); }
    virtual void finishDeferredWork() {}

    // Team projects on a server. Opens project `projectId` on `server` the way a project file
    // opens (the window has asked about saving what was open); false, reported, when it did not.
    virtual bool OpenServerProject(const db::ServerAddress &server, const QString &projectId)
    {
        Q_UNUSED(server);
        Q_UNUSED(projectId);
        return false;
    }
    // The open project lives on a server: nothing to save, no backups, no project password.
    virtual bool isServerProject() const { return false; }
    // How the window names the open project: its file, or "服务器: name (host/database)".
    virtual QString projectDisplayName() const { return projectFileName(); }
    // What the recent-projects list keeps to open the project again: its file, or the server
    // project's entry (without a password).
    virtual QString recentEntry() const { return projectFileName(); }
    // Something was stored since the project was opened or last saved.
    virtual bool hasUnsavedChanges() const { return false; }
    // A password-protected project asks its password again (before it leaves the machine);
    // true when it has none or the right one was given.
    virtual bool confirmProjectPassword() { return true; }
};

} // namespace lumora
