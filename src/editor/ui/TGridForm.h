#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolBar;

namespace lumora {

namespace cell {
class CellView;
class TCell;
} // namespace cell

namespace media::ui {
class TFRPicView;
} // namespace media::ui

class LocalTextBrowser;
class TDateInputForm;
class TInfoServer;
class TValueChooser;
class TCameraForm;

// The table editor window: one page at a time of a stack whose tab headers are never shown.
// Pages by index: 0 tips, 1 never shown, 2 web page (a local-file browser with a file name
// box and an "编辑" button; documents that cannot be shown there are opened with the desktop's
// default application), 3 picture (the picture viewer), 4 empty, 5 the table (two toolbars
// over a CellView with its own TCell), 6 embedded document (opened outside, stored back when
// its working file changes).
//
// The window shows what it is given; loading and storing documents is the holder's (TGrid).
class TGridForm : public QWidget
{
    Q_OBJECT

public:
    enum Page {
        TipsTabSheet1 = 0,
        TabSheet1 = 1,
        WebBrowser_TabSheet = 2,
        ShowPic_TabSheet = 3,
        Empty_TabSheet = 4,
        Cell_TabSheet = 5,
        OLE_TabSheet = 6,
        PageCount = 7
    };

    explicit TGridForm(QWidget *parent = nullptr);
    ~TGridForm() override;

    // Shows page `index` when it is valid and not already shown; the tips page shows the next
    // tip each time it becomes visible.
    void ActivePage(int index);
    int activePageIndex() const;

    cell::CellView *cellView() const { return mCellView; }
    cell::TCell *cell() const;

    // The tree node whose document the table page holds (-1: none).
    int FID = -1;
    int FNodeType = 0;

    // Tips page ------------------------------------------------------------------------------
    // The tips, one a line of "daytip.dll" in the program's folder (read when the window is
    // made; a missing file is reported and leaves the list empty).
    QStringList Tips;
    // Puts the next tip under "您知道吗?" (empty with no tips), wrapping after the last.
    void showNextTip();
    QString currentTip() const;
    // Reads the tips file; false (and a message) when it cannot be read.
    bool loadTips(const QString &fileName);

    // Web page -------------------------------------------------------------------------------
    // Puts the name in the name box and shows the file: pages and text files in the browser,
    // any other document with the desktop's default application (the page then says so).
    // False with `error` when the file is missing or nothing could show it.
    bool webNavigate(const QString &fileName, QString *error = nullptr);
    // True when the file is shown in the browser itself (.htm, .html, .xhtml, .txt).
    static bool showsInBrowser(const QString &fileName);
    LocalTextBrowser *webBrowser() const { return mBrowser; }
    QLineEdit *webFileNameEdit() const { return mWebName; }
    QPushButton *webEditButton() const { return mWebEdit; }
    // The "编辑" button: opens the file of the name box with the desktop's default application.
    void WebEditClick();

    // Picture page ---------------------------------------------------------------------------
    // Shows a picture file in the viewer (made on first use); the viewer's result. With
    // `browseFolder` the viewer steps through the file's folder ("上一张", "下一张"): for
    // pictures the user keeps outside the project, not for working files written from it.
    bool ShowPicture(const QString &fileName, bool browseFolder = true);
    media::ui::TFRPicView *picView() const { return FRPicView; }
    // Prints the picture as the viewer shows it, fitted to the page: to the printer chosen in
    // the print dialog, or to a PDF file without a printer. False when there is no picture,
    // the user cancels, or the print cannot start (reported).
    bool printPicture();

    // Embedded-document page -----------------------------------------------------------------
    // Says on the page which working file holds the embedded document and whether a program
    // opened it; with no file, `problem` (or that nothing is open) is shown instead.
    void showEmbeddedFile(const QString &path, bool opened, const QString &problem = QString());
    QString embeddedFile() const { return mOleFile; }
    QLabel *embeddedNote() const { return mOleNote; }

    // Table page toolbars --------------------------------------------------------------------
    // Shows (and enables) or hides the two main toolbars.
    void Enabletoolbar(bool value);
    QToolBar *ToolBar1() const { return mToolBar1; }
    QToolBar *ToolBar3() const { return mToolBar3; }
    // A toolbar command by its caption; nullptr when there is none.
    QAction *toolAction(const QString &caption) const;
    // Brings the check marks, boxes and undo commands in line with the current cell.
    void refreshToolbarState();
    // The same, and announces a change of the modified state (modifiedChanged).
    void documentTouched();

    // Cell definitions (TGridFormCells.cpp) ------------------------------------------------
    // Property BianHao / BuWei: the document number into every 顺序码/分类编码 cell, the position
    // into every position cell, on every sheet. Returns the number of cells.
    int setBianHao(const QString &number);
    int setBuWei(const QString &position);
    // "填写基本信息(&I)": the information fill of the empty cells of every sheet (the shown
    // sheet stays), one undo step. Returns the number of cells changed; -1 when refused.
    int UpdataEngineeringInfoExecute();
    // "刷新工程基本信息": asks "是否要刷新表格中工程基本信息?点击<确认>开始. ", then refills
    // every information cell. -1 when refused or cancelled.
    int UpdataPJInfoExecute();
    // The operation date: the date last chosen in the date dialog this run, today at start.
    static QDate operationDate();
    static void setOperationDate(const QDate &date);
    // The information service the fill, the choosers and the learning use; the program's
    // own one (over the running program's connections) unless one is set.
    TInfoServer &infoServer();
    void setInfoServer(TInfoServer *info);
    // The one check before any change: a read-only table ("不能修改只读表格!") or a protected
    // sheet ("表页已保护，不能修改!") is refused with its message. True when refused.
    bool refuseChange();
    // The handlers of the grid's events, callable directly.
    void editStarted(int col, int row);
    void editFinished(QString &text, bool &approve);
    void cellDoubleClicked(int col, int row);
    void cellClicked(int col, int row);
    void selectionChanged();
    void choiceMade(int col, int row);
    // The term chooser with the values `FindInfoValue` finds for `kind` ("0" project item,
    // "2" common terms) and `key`; false (and hidden) when there are none.
    bool ShowValueChooser(const QString &kind, const QString &key);
    TValueChooser *valueChooser();
    TDateInputForm *dateDialog();
    // The date dialog, placed at the screen's left edge, 100 pixels down.
    void showDateDialog();
    // The non-modal helpers when they exist (never created).
    TValueChooser *existingValueChooser() const { return mValueChooser; }
    TDateInputForm *existingDateDialog() const { return mDateDialog; }
    // The editor menu of the cell area (section 1), made on first use.
    QMenu *GridSelectionMenu();
    // The menu a right click on cells shows: "新建表单" alone on a read-only table outside
    // template administrator mode, else GridSelectionMenu.
    QMenu *cellMenu();
    // The inserts of the cell menu and toolbar (TGridFormInserts.cpp).
    void insertSpecialCharacter();
    void insertPicture(bool seal);
    void resizeFloatingPicture();
    void startScreenCapture();
    void editCellAttribute();
    // Administrator commands ("表格管理员").
    void linkAsDate();
    void resetAllCellColors();
    void defineQualifiedDropDown();
    void mergeCellsAddingLines();
    void shiftSizesForward(bool forward);
    void setNextInputPositions();
    void linkTerm();
    // The inspection-lot commands (TGridFormLots.cpp): "随机数据" (Ctrl+K), the page evaluation
    // "分项工程允许偏差评定" (F12), "偏差标准设置" and "修改检验批允许偏差变量". Each refuses a
    // read-only table or protected sheet and does nothing unless the table page shows.
    void lotRandomData();
    void lotEvaluatePage();
    void lotDeviationSetting();
    void lotVariables();
    // Rows, columns and sheets (TGridFormSheets.cpp): the label menus, the 格式 menu and
    // ToolBar2 share these. Each refuses a read-only table or protected sheet and is one undo
    // step. `cols` picks columns instead of rows.
    void insertLines(bool cols);          // before the selection, as many as it spans
    void appendLines(bool cols);          // the same count after the last
    void deleteLines(bool cols);          // the selected lines
    void insertLinesDialog(bool cols);    // "插入行数:" / "插入列数:" at the current line
    void deleteLinesDialog(bool cols);
    void lineSizeDialog(bool cols);       // row height / column width
    void bestFitLines(bool cols);
    void hideLines(bool cols, bool hide);
    void sheetSizeDialog();
    void endSheetAtCurrentCell();         // "设置表格大小"
    void locateDialog();
    void insertSheet();                   // 1040
    void deleteSheet();                   // 1041
    void appendSheet();                   // 1042
    void renameSheet();                   // 1044
    void sortSheets();                    // 1045
    void appendCopyOfSheet();             // 1048
    void protectSheet();                  // 1049: protect or unprotect by the sheet's state
    // The label menus (TGridFormLabelMenus.cpp): the entries of the row-label (section 2),
    // column-label (3) and sheet-tab (5) menus, added to the control's menu being built, and
    // the command of an entry by its identifier (1019 … 1026, 1032 … 1039, 1040 … 1049); false
    // for an identifier that is none of theirs.
    void addLabelMenu(int section);
    bool runLabelMenuCommand(int id);
    // "粘贴单元格内容(&P)" of the cell menu: the clipboard at the current cell; a paste the
    // control refuses is reported (TGridFormInserts.cpp).
    void pasteAtCurrentCell();
    // Pictures (TGridFormPictures.cpp).
    void deletePictures();                // "删除图片(&L)..."
    void clearAllPictures();              // "清除所有图片"
    void removeRedundantImages();         // "清理无用图形"
    void setCellPicture();                // "设置单元格图片"
    // Set while pictures are being deleted, so that the image clean-up runs once afterwards
    // instead of after each floating picture (TGridFormPictures.cpp).
    bool Pasue_RemovaRredundantimages = false;
    // Cell commands of the menus and toolbars (TGridFormCommands.cpp).
    void copyAsText();                    // "复制单元格内容(&C)"
    void clearCells(int option);          // Clear 1 … 32
    void fillCells(int option);           // Fill 1 … 64
    void findReplace(int mode);           // FindDialog 0 / 1
    void boxNumbers();                    // "数字加框(&B)"
    void editCellTip();                   // "编辑单元格批注(&T)..."
    void showCellTips(bool show);
    void formulaInput();                  // "公式输入"
    void recalculate();                   // "重算全表": CalculateAll, "计算完毕"
    void auditFormulas();                 // "审核全表": names the cells with errors
    // The zoom box: "n%" sets the sheet's scale (10 … 400); any other text keeps it.
    void setZoomText(const QString &text);
    // The editor's menu bar: "编辑(&E)", "视图(&V)", "格式(&F)" and the hidden "公式(&M)",
    // "表页(&S)". The main window shows them while the table page is shown (pageChanged).
    QList<QMenu *> MainMenuCell();
    QToolBar *ToolBar2() const { return mToolBar2; }
    // More commands of the menus and toolbars (TGridSelectionCommands.cpp, TGridMenus.cpp).
    // Each refuses through refuseChange() and is one undo step; an empty selection does nothing.
    void copyWithFormats();               // the toolbar's "复制": cells with their looks
    void cutWithFormats();                // "剪切"
    void pasteCells();                    // "粘贴": Paste(current col, row, 0, 1, 1)
    void mergeSelection();                // "设置组合(&M)"
    void unmergeSelection();              // "取消组合(&U)": every merged area touched
    void mergeEachLine(bool cols);        // "行组合" (false) / "列组合" (true)
    void setSelectionReadOnly();          // "设置只读": input type 5
    void setFontSizeText(const QString &text);  // 1 … 2000, anything else changes nothing
    // The border preset of "框线预设" as a line style (细线 2 … 点点划线 8).
    int borderStyle() const;
    void setBorderStyle(int style);
    // DrawGridLine over the selection with the preset style: 0 … 3 a side of every cell
    // (left, top, right, bottom), 4 grid, 5 outline, 6 / 7 the diagonals.
    void drawBorders(int type);
    void eraseBorders(int type);          // ClearGridLine 0 … 7
    void insertMark(int kind);            // marks 1, 2, 5, 6 on each merged area's first cell
    void clearCellPictures();             // the figure menu's "清除图片"
    void insertCommonText(const QString &text);  // "√", "合格" … into each area's first cell
    void clearCellTexts();                // the character menu's "清除文字"
    void insertScript(bool superscript);  // "上标" / "下标"
    void setCellColors(bool background);  // background / text colour through colorChooser
    void rotateTextDirection();           // "文字方向": 1 → 2 … 5 → 1
    void toggleWrap();                    // "折行显示"
    void setLineSpacing(int spacing);     // "行间距" 0 … 15
    void setPrintHidden(bool hide, bool allCells);  // "套打设置"
    void togglePageBreak(bool cols);      // "垂直分页线" (true) / "水平分页线"
    void togglePageBreakDisplay();        // "显示/隐藏分页符"
    void toggleGridLines();               // "背景网格线"
    void toggleLabels();                  // "显示行列标": both from the side label's state
    void showToolbarDialog();             // 视图 → "工具栏(&T)"
    // The colour dialog (replaceable, so that tests can answer it); an invalid colour cancels.
    std::function<QColor(const QColor &initial, QWidget *parent)> colorChooser;
    // The name dialog of 上标/下标 (prompt, edit label "内容"); empty when cancelled.
    std::function<QString(const QString &prompt, QWidget *parent)> scriptTextAsker;
    // The menus of MainMenuCell by caption, and the toolbar command of a caption anywhere on
    // the three toolbars and their drop-down menus.
    QMenu *mainMenu(const QString &caption) const;
    QAction *commandAction(const QString &caption) const;
    // The menu entries' enabled and check states from the control (before a menu opens).
    void refreshMenuState();

    // The floating picture last selected (OnSelectFloatImage).
    QString SelectFloatImagename;
    int SelectFloatImageSheet = -1;

signals:
    // The visible page changed (the main window installs or removes the editor's menus).
    void pageChanged(int index);
    // The table's modified state changed.
    void modifiedChanged(bool modified);

private:
    QWidget *makeTipsPage();
    QWidget *makeWebPage();
    QWidget *makeOlePage();
    QWidget *makeCellPage();
    void createToolBars(QWidget *page);
    // Inserts (before the current sheet) or appends a new sheet (TGridFormSheets.cpp).
    void addSheet(bool append);
    // Inserts rows or columns before a line, room permitting (TGridFormSheets.cpp).
    void insertLinesAt(bool cols, int at, int count);
    // The toolbars and menus of the commands (TGridToolBars.cpp, TGridFormatBars.cpp,
    // TGridMenus.cpp).
    void createToolBar1(QWidget *page);
    void createToolBar3(QWidget *page);
    void createToolBar2(QWidget *page);
    // Runs `change` on the first cell of every merged area of the selection, one undo step.
    bool changeAreas(const QString &text,
                     const std::function<void(cell::TCell *, int col, int row, int sheet)> &change);
    bool selectionRange(int &c1, int &r1, int &c2, int &r2) const;
    void refreshView();
    // F12 and Ctrl+K on the table page, before the menu bar of the editor's commands exists.
    void installLotShortcuts(QWidget *page);
    // Runs `change` over every selected cell as one undo step; refuses a read-only table.
    bool changeSelection(const QString &text,
                         const std::function<void(cell::TCell *, int col, int row, int sheet)> &change);
    bool refuseReadOnly();

    QStackedWidget *mPages = nullptr;
    cell::CellView *mCellView = nullptr;

    QLabel *mTipLabel = nullptr;
    int mTipIndex = 0;

    QStackedWidget *mWebStack = nullptr;
    LocalTextBrowser *mBrowser = nullptr;
    QLabel *mWebNote = nullptr;
    QLineEdit *mWebName = nullptr;
    QPushButton *mWebEdit = nullptr;

    QWidget *mPicPage = nullptr;
    media::ui::TFRPicView *FRPicView = nullptr;

    QLabel *mOleNote = nullptr;
    QPushButton *mOleOpen = nullptr;
    QString mOleFile;

    QToolBar *mToolBar1 = nullptr;
    QToolBar *mToolBar3 = nullptr;
    QToolBar *mToolBar2 = nullptr;
    QComboBox *mZoomBox = nullptr;
    QFontComboBox *mFontBox = nullptr;
    QComboBox *mSizeBox = nullptr;
    QComboBox *mBorderBox = nullptr;     // "框线预设"
    QList<QMenu *> mMainMenus;           // MainMenuCell, made on first use
    // While a command walks many cells the toolbars follow once, at its end.
    int mBatch = 0;
    bool mTouched = false;
    void beginBatch() { ++mBatch; }
    void endBatch();
    void stackChanged();
    bool mSyncingBoxes = false;
    bool mLastModified = false;

    void connectCellEvents();
    // Rows, columns, sheets and pictures (TGridFormSheets.cpp, TGridFormLabelMenus.cpp,
    // TGridFormPictures.cpp): the start every command of theirs shares (the undo state
    // refreshed, an open edit ended, a read-only table or protected sheet refused unless
    // `refuse` is false; true to go on), and the control's events they answer.
    bool startSheetCommand(bool refuse = true);
    void connectLabelMenus();
    void connectPictureEvents();
    void addLineSpacingMenu(QMenu *menu);
    TInfoServer *mInfo = nullptr;
    std::unique_ptr<TInfoServer> mOwnInfo;
    TValueChooser *mValueChooser = nullptr;
    TDateInputForm *mDateDialog = nullptr;
    TCameraForm *mCamera = nullptr;
    QMenu *mGridMenu = nullptr;
    QMenu *mLineSpacingMenu = nullptr;
    int mEditCol = 0, mEditRow = 0;
};

} // namespace lumora
