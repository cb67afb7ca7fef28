#pragma once

#include <QString>

#include <memory>

namespace lumora {

namespace store::server {
class ProjectChangeWatcher;
} // namespace store::server
class PasswordPrompt;
class ProjectImportCommand;
class TAppIni;
class TDirServer;
class TInfoServer;
class TMainForm;
class TNearGridS;
class TNodeServer;
class TTreeView1Form;
class TFRprintf;

// The program's window as the clerk meets it: the node store that keeps the project files, the
// main window, the document tree window docked on its left with the table editor it drives on
// the right, the recent-tables menu and the template library menu, wired together. The program
// makes one; tests make one on a scratch installation to walk the road of a table end to end.
class ProgramWindow
{
public:
    // `prompt` asks for project passwords (not owned; may be null in tests that never meet a
    // password).
    ProgramWindow(TDirServer &dirs, std::unique_ptr<TAppIni> ini, PasswordPrompt *prompt);
    ~ProgramWindow();
    ProgramWindow(const ProgramWindow &) = delete;
    ProgramWindow &operator=(const ProgramWindow &) = delete;

    TMainForm &mainForm() const { return *mMainForm; }
    TNodeServer &files() const { return *mFiles; }
    TTreeView1Form &tree() const { return *mTree; }

private:
    void wirePrintCommands();
    void wireInformationCommands(TDirServer &dirs);
    void wireParticipantCommands();
    void wireLotCommands();
    void wireEditorHooks();
    // Overlay printing ("表格套打...") and the sheet import and export items
    // (ProgramWindowOutput.cpp).
    void wireOutputCommands(TDirServer &dirs);
    // "导入工程项目文件(&i)", offered while a project is open (ProgramWindowImport.cpp).
    void wireImportCommand(TDirServer &dirs, PasswordPrompt *prompt);
    // "文件清理", offered while a project is open (ProgramWindowCleanup.cpp).
    void wireCleanupCommand();
    // A server project: the tree window takes the file service's table locks, and a watch for
    // other programs' changes is made when one opens and dropped when it closes
    // (ProgramWindowServer.cpp).
    void wireServerProject();
    // Server projects: "重新连接", the rights of the clerk, unsent tables offered back
    // (ProgramWindowServer.cpp).
    void wireServerCommands();

    std::unique_ptr<TNodeServer> mFiles;
    std::unique_ptr<TNearGridS> mRecentTables;
    std::unique_ptr<TInfoServer> mInfo;
    std::unique_ptr<TMainForm> mMainForm;
    TTreeView1Form *mTree = nullptr; // owned by the main window's left panel
    TFRprintf *mPrintDialog = nullptr; // "打印表格", owned by the main window, made on first use
    std::unique_ptr<ProjectImportCommand> mImport;
    std::unique_ptr<store::server::ProjectChangeWatcher> mChangeWatcher;
};

} // namespace lumora
