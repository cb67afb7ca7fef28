// ProgramWindow: the project import of the main window's "导入..." menu.
#include "app/assembly/ProgramWindow.h"
#include "app/assembly/TableDocumentLoader.h"

#include "base/TDirServer.h"
#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "tree/ui/ProjectImportCommand.h"
#include "tree/ui/TTreeView1Form.h"

#include <QAction>

namespace lumora {

void ProgramWindow::wireImportCommand(TDirServer &dirs, PasswordPrompt *prompt)
{
    TMainForm *window = mMainForm.get();
    TNodeServer *files = mFiles.get();
    mImport = std::make_unique<ProjectImportCommand>(*mTree, *files, prompt, window);
    // A source's tables are checked as the crash recovery checks a working copy: they must load.
    mImport->validateDocument = loadsAsTable;
    QAction *command = window->action(QStringLiteral("File_ImprotToProjrct"));
    if (!command)
        return;
    ProjectImportCommand *import = mImport.get();
    QObject::connect(command, &QAction::triggered, window,
                     [import, &dirs] { import->File_ImprotToProjrct(dirs.UserPath()); });
    // Offered while a project is open.
    command->setEnabled(files->isProjectOpen());
    QObject::connect(window, &TMainForm::projectOpened, command, [command] { command->setEnabled(true); });
    QObject::connect(window, &TMainForm::projectClosed, command, [command] { command->setEnabled(false); });
}

} // namespace lumora
