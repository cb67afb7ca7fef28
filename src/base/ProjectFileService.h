#pragma once

#include <QString>

#include <functional>

namespace lumora {

namespace db {
class Connection;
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
};

} // namespace lumora
