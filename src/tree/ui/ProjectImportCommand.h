#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

namespace lumora {

class PasswordPrompt;
class TFRimporttoPJ;
class TTreeView1Form;
class TNodeServer;

// The main window's "导入工程项目文件(&i)" (File_ImprotToProjrct): copies chosen nodes of another
// project file, with their documents, into the open project.
//
// The source is opened as someone else's file (ProjectImportSource: checked, its password
// asked, never written); the user arranges the nodes in TFRimporttoPJ; "确定" plans the import
// (ProjectImportPlan) and writes it in one transaction (ProjectImportWriter). Afterwards the
// document tree reloads and the project counts as modified. Every refusal and failure is
// reported through the message service and leaves the project as it was.
class ProjectImportCommand
{
public:
    ProjectImportCommand(TTreeView1Form &tree, TNodeServer &server, PasswordPrompt *prompt,
                         QWidget *parent = nullptr);

    // Shows the dialog; the dialog's result (QDialog::Accepted or Rejected). Tests put their
    // own in place of exec() to drive the real dialog.
    std::function<int(TFRimporttoPJ &)> showDialog;
    // How stored tables are loaded when the source is checked (the spreadsheet engine's loader;
    // without one, tables are only uncompressed).
    std::function<bool(int id, int NodeType, const QByteArray &document, QString *error)> validateDocument;
    // Called before each new node is written (see ProjectImportWriter::beforeRow).
    std::function<bool(int written)> beforeRow;

    // Asks for the file ("打开工程" in `userPath`) and imports from it. True when rows were
    // written.
    bool File_ImprotToProjrct(const QString &userPath);
    // Imports from `file`. True when rows were written.
    bool importFrom(const QString &file);

private:
    TTreeView1Form &mTree;
    TNodeServer &mServer;
    PasswordPrompt *mPrompt;
    QWidget *mParent;
};

} // namespace lumora
