#pragma once

#include "media/TablePictureInsert.h"
#include "media/cad/DxfWriter.h"
#include "media/ui/VecadRecentList.h"

#include <QDialog>
#include <QHash>
#include <QMap>
#include <QPointer>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMainWindow;
class QMenuBar;
class QPrinter;
class QSplitter;
class QToolBar;

namespace lumora::cell {
class TCell;
}

namespace lumora::media::cad {
class CadDrawing;
}

namespace lumora::media::ui {

class CadInteraction;
class CadPropertiesPanel;
class CadView;
class VecadNavigator;

// The drawing editor window "Lumora工程资料软件-CAD工具". There is one for the whole program,
// created on the first "插图" of the table editor, kept hidden between uses and freed with the
// main window. Each use hands it the open table (`Cell1`) and shows it modally; the drawing stays
// loaded between uses.
//
// Layout: menu bar; ToolBar1, ToolBar7 and ToolBar2 across the top, ToolBar3 (drawing) and
// ToolBar4 (modifying) down the left; the view; below a splitter the 35-pixel command-line area
// holding the interaction's command line; a status bar of 300 + 50 pixels. Menus and toolbars
// come from VecadCommandTable. The window runs the file, print, export, zoom, pan, undo and redo
// commands itself and hands every other number to CadInteraction.
//
// Split over TFR_Vecad.cpp (window, commands, combos, status), TFR_VecadFile.cpp (open, save,
// history, asking to save), TFR_VecadExport.cpp (the picture into the table) and
// TFR_VecadPrint.cpp (page set-up, preview, print).
class TFR_Vecad : public QDialog
{
    Q_OBJECT

public:
    // The program's window, created on first use as a child of `mainWindow` (which frees it).
    static TFR_Vecad *instance(QWidget *mainWindow);
    // The window if it was created; null otherwise.
    static TFR_Vecad *existingInstance();
    // Saves the recent-drawings list.
    ~TFR_Vecad() override;

    // Sets `Cell1` (none disables the export) and `LastImageId` = -1, then shows the window
    // modally. Returns the dialog's result; afterwards the table is released (`Cell1` none).
    int showFor(cell::TCell *cell);

    cell::TCell *Cell1 = nullptr;
    int LastImageId = -1;
    // The picture file of the last export: "Vecadtemp.png" in the temporary folder.
    QString outpicFileName;

    // Runs a command of the table by number as its menu entry or button does. False when the
    // number is unknown, disabled, or nothing runs it.
    bool runCommand(int number);
    QAction *commandAction(int number) const { return mActions.value(number); }
    QToolBar *toolBar(const QString &name) const;
    QMenuBar *menuBar() const;
    // The combo box of type 101 (layer) … 105 (text style).
    QComboBox *combo(int type) const { return mCombos.value(type); }
    QLabel *statusPanel(int index) const;

    CadView *view() const { return mView; }
    CadInteraction *interaction() const { return mInteraction; }
    VecadNavigator *navigator() const { return mNavigator; }
    cad::CadDrawing *drawing() const { return mDrawing; }

    // Files ----------------------------------------------------------------------------------
    // The current drawing's file; empty for a new one.
    QString fileName() const { return mFileName; }
    // Opens a DXF file in place of the drawing (after asking to save a modified one when
    // `askFirst`). On failure the message names the file and the reason and the drawing shown
    // stays. The open report goes to the command line.
    bool openDrawing(const QString &path, bool askFirst = true);
    // Writes the drawing; the R12 conversions are reported. False (with a message) on failure.
    bool saveDrawing(const QString &path, cad::DxfWriter::Version version);
    // A modified drawing: asks "是否保存" (Yes saves, No discards, Cancel stops). True when the
    // caller may go on.
    bool askToSave();
    const VecadRecentList &recentList() const { return mRecent; }
    // Chooses one of the recent drawings; the default shows a list. Empty when cancelled.
    std::function<QString(const QStringList &)> chooseRecent;
    // Where a print goes when no printer is installed (tests); the default asks for a PDF name.
    std::function<QString()> pdfFileChooser;
    // Reads the strings file of the support folder into the captions.
    void loadStrings(const QString &path);

    // Export -----------------------------------------------------------------------------------
    // The export "插入图形到表格" (floating: "插入为浮动图片"): asks, renders the view's region
    // and puts the picture into the selected cells. False when nothing was inserted.
    bool exportToTable(bool floating = false);

    // Print ------------------------------------------------------------------------------------
    // Paints the view's region fitted to the printer's page. False when there is nothing to
    // print.
    bool printTo(QPrinter *printer);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TFR_Vecad(QWidget *parent);

    void buildCommands();
    void buildMenus();
    void buildToolBars();
    QComboBox *makeCombo(int type);
    void refreshCombos();
    void applyCombo(int type);
    void updateCommandStates();
    void setStatus(const QString &text);
    void showCursor(const QPointF &world);
    void applyCaptions();
    void placeCommandLine();

    // File commands (TFR_VecadFile.cpp).
    void fileNew();
    void fileOpen();
    void fileHistory();
    bool fileSave();
    bool fileSaveAs();
    QString drawingsFolder();
    void afterOpen(const QString &path);

    // Print commands (TFR_VecadPrint.cpp).
    void pageSetup();
    void printPreview();
    void printDrawing();

    // The properties panel of the selection, in a dock beside the view.
    void showProperties();

    static constexpr int kCommandLineHeight = 35;

    QMainWindow *mFrame = nullptr;
    QSplitter *mSplitter = nullptr;
    bool mSplitterMoved = false;
    CadView *mView = nullptr;
    CadInteraction *mInteraction = nullptr;
    VecadNavigator *mNavigator = nullptr;
    cad::CadDrawing *mDrawing = nullptr;
    QHash<int, QAction *> mActions;
    QHash<int, QComboBox *> mCombos;
    QList<QToolBar *> mToolBars;
    QLabel *mStatus1 = nullptr;
    QLabel *mStatus2 = nullptr;
    QPrinter *mPrinter = nullptr;
    CadPropertiesPanel *mProperties = nullptr;  // in a dock of the frame, made on first use
    bool mFillingCombos = false;

    QString mFileName;
    bool mOpenSkipped = false;     // the open of this file left content out
    cad::DxfWriter::Version mVersion = cad::DxfWriter::Version::R2000;
    QString mDrawingsFolder;
    VecadRecentList mRecent;
    QMap<int, QString> mStrings;
    TablePictureInsert::Target mTarget;
};

} // namespace lumora::media::ui
