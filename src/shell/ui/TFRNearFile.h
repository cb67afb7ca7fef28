#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTableWidget;

namespace lumora {

// The start-up dialog "最近打开工程": the ten recent project files as loaded at start, with
// buttons to open the chosen one, open another file or make a new project. The dialog only
// says what was chosen; the main window acts on it.
class TFRNearFile : public QDialog
{
    Q_OBJECT

public:
    explicit TFRNearFile(const QStringList &files, QWidget *parent = nullptr);

    QTableWidget *StringGrid1() const { return mGrid; }
    QPushButton *Button1() const { return mOpen; }
    QPushButton *Button2() const { return mOpenOther; }
    QPushButton *Button3() const { return mNew; }

    // Enables the buttons that need the project commands.
    void setCommandsEnabled(bool openOther, bool newProject);

Q_SIGNALS:
    // The user chose an existing recent project.
    void openProject(const QString &fileName);
    void openOtherProject();
    void newProject();
    // A row holding a path was clicked: its file name, for the status bar.
    void fileHighlighted(const QString &fileName);

private:
    void openSelected();

    QStringList mFiles;
    QTableWidget *mGrid;
    QPushButton *mOpen;
    QPushButton *mOpenOther;
    QPushButton *mNew;
};

} // namespace lumora
