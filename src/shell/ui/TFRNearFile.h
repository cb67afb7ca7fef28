#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;

namespace lumora {

// The start-up dialog "最近打开工程": the ten recent project files as loaded at start, with
// buttons to open the chosen one, open another file or make a new project. The dialog only
// says what was chosen; the main window acts on it.
//
// A user without recent projects (the first start) is offered the installed sample project
// (示例工程) and 新建工程 as the rows of the list instead, with nothing selected: 确定 acts only
// on a row the user picked.
class TFRNearFile : public QDialog
{
    Q_OBJECT

public:
    // `sampleProject` is the sample project offered when `files` holds no recent project; it is
    // left out when empty or missing.
    explicit TFRNearFile(const QStringList &files, QWidget *parent = nullptr,
                         const QString &sampleProject = QString());

    QTableWidget *StringGrid1() const { return mGrid; }
    QPushButton *Button1() const { return mOpen; }
    QPushButton *Button2() const { return mOpenOther; }
    QPushButton *Button3() const { return mNew; }
    // The line above the list that greets a user without recent projects; null otherwise.
    QLabel *firstStartHint() const { return mHint; }

    // Enables the buttons that need the project commands.
    void setCommandsEnabled(bool openOther, bool newProject);

Q_SIGNALS:
    // The user chose an existing recent project (or the sample project).
    void openProject(const QString &fileName);
    void openOtherProject();
    void newProject();
    // A row holding a path was clicked: its file name, for the status bar.
    void fileHighlighted(const QString &fileName);

private:
    // What a row of the list stands for.
    struct Row {
        enum Kind { Empty, File, NewProject } kind = Empty;
        QString path;
    };

    void openSelected();
    int selectedRow() const;

    QList<Row> mRows;
    QTableWidget *mGrid;
    QLabel *mHint = nullptr;
    QPushButton *mOpen;
    QPushButton *mOpenOther;
    QPushButton *mNew;
};

} // namespace lumora
