#pragma once

#include "cell/DocumentChange.h"
#include "cell/clip/CellClip.h"
#include "cell/model/CellRange.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QTabBar;
class QUrl;
class QPainter;
class QPrinter;

namespace lumora::cell {

class TCell;
class CellEditor;
class SheetPainter;
struct SheetPaintOptions;

// The spreadsheet control on screen: the grid of the current sheet with its label row and
// column, sheet tabs beside the horizontal scroll bar, scrolling and zoom, selection of cells,
// rows, columns and ranges, keyboard navigation, in-place editing, drop-down and check cells,
// floating pictures, the context menu, undo and redo keys and copy and paste of text. It paints
// through the one SheetPainter in screen mode, and prints, previews and sets up pages through
// the same painter in output mode (CellViewPrint.cpp).
//
// The document and its operations are the TCell facade (cell()); the view adds the control's
// events as Qt signals and the operations that need a window. Signals with reference
// arguments let a handler answer (connect them directly): OnEditFinish may replace the text or
// refuse it, OnAllowEditCell may refuse an edit.
class CellView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // Shows `cell` (not owned), or a document of its own when `cell` is null.
    explicit CellView(TCell *cell = nullptr, QWidget *parent = nullptr);
    ~CellView() override;

    TCell *cell() const { return mCell; }

    // Zoom of the view in percent (10 … 400); not stored in the document.
    int zoom() const;
    void setZoom(int percent);
    // Painter units per millimetre at the current zoom (96 pixels per inch at 100 %).
    double pixelsPerMm() const;

    // Where a cell lies in the viewport (its merged area for a merged cell); empty when the
    // cell is not on the sheet.
    QRect cellRectInViewport(int col, int row) const;
    // The cell under a viewport point: col or row 0 on the label row or column, -1 outside.
    void cellAt(const QPoint &pos, int *col, int *row) const;
    // Scrolls so that the cell is visible.
    void ensureVisible(int col, int row);

    // Moves the current cell (and a one-cell selection) there, on the current sheet.
    void moveTo(int col, int row, bool extendSelection = false);
    CellRange selection() const { return mSelection; }
    void setSelection(const CellRange &range);

    // In-place editing. startEdit refuses read-only cells, a read-only workbook, protected
    // sheets and what OnAllowEditCell refuses; `initial` replaces the cell's text when given.
    bool startEdit(const QString &initial = QString(), bool replace = false);
    bool isEditing() const;
    CellEditor *editor() const { return mEditor; }
    // Ends editing and writes the text (after OnEditFinish); false when it was refused.
    bool commitEdit();
    void cancelEdit();

    // Context menu entries of the menu being built in OnMenuStart; an empty caption is a
    // separator. Chosen entries come back through OnMenuCommand.
    void AddPopMenu(int id, const QString &caption);
    // Opens the context menu of a section (1 cells, 2 row label, 3 column label, 5 sheet tab)
    // at a global position, as a right click does.
    void popupMenu(int section, const QPoint &globalPos);

    // Clipboard: the selection as tab-separated text, and pasting such text at the current
    // cell (read-only cells are skipped). Both follow AllowCopy / AllowPaste.
    QString selectionText() const;
    bool copy();
    // Applied to the text copy() puts on the clipboard, for every view (empty: the text as it
    // is). The program sets it to write its private-use symbol glyphs as their tokens, which
    // other programs can read.
    static inline std::function<QString(const QString &)> clipboardTextFilter;
    bool cut();
    bool paste();
    bool pasteText(const QString &text);

    // Floating pictures: the selected one's name (empty for none).
    QString selectedFloatImage() const { return mSelectedFloat; }
    void selectFloatImage(const QString &name);

    // Printing (CellViewPrint.cpp) with the control's names. `valueSheet` is the sheet to
    // print (-1 the current one, -2 every sheet). With no printer installed, printing goes to
    // a PDF file chosen by `pdfFileChooser` (a save dialog unless replaced) and never fails
    // silently: the result is 0 when nothing was printed, and PrintLastError() says why.
    int PrintSheet(int withDialog, int valueSheet);
    int PrintPreview(int pageSetup, int valueSheet);
    int PrintPreviewEx(int startSheet);
    int PrintPageSetup();
    void SetPrinter(const QString &printerName) { mPrinterName = printerName; }
    QString PrintLastError() const { return mPrintError; }
    std::function<QString()> pdfFileChooser;
    // Export with the control's names: a PDF of one sheet or all (-1), and a picture (JPG,
    // PNG or BMP by the extension) of one sheet (-1 the current one). 1 on success, 0 with
    // PrintLastError() set otherwise.
    int ExportPdfFile(const QString &fileName, int sheet = -1);
    int ExportSheetImage(const QString &fileName, int sheet = -1, double dpi = 150.0);
    // Sets up a printer for the sheets (page size, orientation, full page, copies); false
    // when the named printer is not installed. Shared by printing and preview.
    bool preparePrinter(QPrinter *printer, const QList<int> &sheets) const;
    // Paints the sheets onto a prepared printer through the renderer.
    bool printTo(QPrinter *printer, const QList<int> &sheets);

    // Editing commands of the control (CellViewCommands.cpp) ---------------------------------
    // Copy and cut with formats: the program's own clipboard format (CellClip) beside the
    // tab-separated text, so that other programs get the text and this one the whole cells.
    bool copyWithFormats();
    bool cutWithFormats();
    // Pastes the clipboard with its top-left at (col, row): the program's format when present
    // (notes, tips and input kinds only with pasteDefinitions), else text; foreign or damaged
    // data goes in as plain text or not at all. 1 when pasted; 0 with CommandLastError() set
    // when refused (read-only, protected, over the size limit, nothing usable). The last three
    // arguments are the control's flags and are accepted for the callers' sake.
    int Paste(int col, int row, int a = 0, int b = 1, int c = 1);
    bool pasteDefinitions = false;
    QString CommandLastError() const { return mCommandError; }
    // The format painter: the next selection the user makes gets the looks of the cells
    // selected now (one undo step); Escape or a second call ends it.
    void FormatPainter();
    bool isFormatPainting() const { return mFormatPainting; }
    // The selected floating pictures of the current sheet (Ctrl+click adds), in selection
    // order; the last one is selectedFloatImage().
    QStringList GetSelectFloatImages() const { return mSelectedFloats; }
    // Opens a cell's hyperlink with the desktop's default application (Ctrl+click does this);
    // false with CommandLastError() set for a missing file or a link nothing can open.
    bool openHyperlink(int col, int row, int sheet);
    // What opens a hyperlink's address, for every view (empty: the desktop's default
    // application). Tests replace it so that nothing is launched.
    static inline std::function<bool(const QUrl &)> hyperlinkOpener;

    // The control's own dialogs (CellViewDialogs.cpp), modal over this view; each returns 1
    // when it changed the document (one undo step), 0 otherwise.
    int CellPropertyDlg();
    int FindDialog(int mode);  // 0 find, 1 find and replace
    int InsertSpecialCharDlg();
    int FillSerialDlg();
    int HyperlinkDlg();
    int SetGridBackImageDlg();
    int DrawLineDlg();
    int SetCellImageDlg();
    int WzdBarCodeDlg();
    int FormulaWizard(int col, int row);
    int SortStyleSheetDlg();

signals:
    void OnEditStart(int col, int row);
    void OnEditFinish(QString &text, bool &approve);
    void OnAllowEditCell(int col, int row, bool &allow);
    void OnMouseLClick(int col, int row);
    void OnMouseDClick(int col, int row);
    void OnSelChanged(int col1, int row1, int col2, int row2);
    void OnSheetChanged(int sheet);
    void OnChangeCell(int col, int row);
    void OnDropCellSelected(int col, int row, int item);
    void OnCheckCellChanged(int col, int row);
    void OnSelectFloatImage(const QString &name);
    void OnDelFloatImage(const QString &name);
    void OnMenuStart(int section, int col, int row);
    void OnMenuCommand(int id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    // Tab and Shift+Tab move between cells, not out of the grid.
    bool focusNextPrevChild(bool) override { return false; }

private:
    struct MenuEntry { int id; QString caption; };

    int sheetIndex() const;
    int labelWidth() const;
    int labelHeight() const;
    void documentChanged(const DocumentChange &what);
    void documentReplaced();
    void syncTabs();
    void placeTabs();
    void updateScrollBars();
    void emitSelection();
    bool cellEditable(int col, int row);
    void moveBy(int dCol, int dRow, bool extend);
    void moveToNextInput();
    void showDropList(int col, int row);
    void toggleCheck(int col, int row);
    int floatImageAt(const QPoint &pos) const;
    QRectF floatRect(int index) const;
    void deleteSelectedFloat();
    void fillScreenOptions(SheetPaintOptions &o) const;
    // The one print path of printing and of the preview's print button.
    int printSheets(int withDialog, const QList<int> &sheets);
    // The control's dialogs for one cell (CellViewDialogs.cpp): moves (col, row) to the top-left
    // of its merged area; false, the user told, when the document or the cell may not be edited.
    bool dialogCell(int &col, int &row);

    TCell *mCell = nullptr;
    bool mOwnsCell = false;
    QTabBar *mTabs = nullptr;
    CellEditor *mEditor = nullptr;
    int mZoom = 0;  // 0: the sheet's own zoom
    int mEditCol = 0, mEditRow = 0;
    CellRange mSelection{1, 1, 1, 1};
    int mAnchorCol = 1, mAnchorRow = 1;
    enum class Drag {
        None, Cells, Rows, Cols, Float, ColBorder, RowBorder, FloatSize
    } mDrag = Drag::None;
    QPoint mDragStart;
    QRectF mFloatStart;
    QString mSelectedFloat;
    QList<MenuEntry> mMenu;
    bool mBuildingMenu = false;
    bool mSyncing = false;
    QString mPrinterName;
    QString mPrintError;
    QString mCommandError;
    bool mFormatPainting = false;
    QStringList mSelectedFloats;

    // Mouse work of the control's editing commands (CellViewMouse.cpp, CellViewCommands.cpp):
    // border dragging, picture handles, the format painter and the clipboard with formats.
    bool sheetLocked(bool tell = false);
    int borderAt(const QPoint &pos, bool *columns) const;
    int floatHandleAt(const QPoint &pos, QString *name) const;
    void updateHoverCursor(const QPoint &pos, Qt::KeyboardModifiers modifiers);
    void finishDrag(const QPoint &pos);
    void paintDragFeedback(QPainter *painter) const;
    void setSelectedFloats(const QStringList &names);
    void pruneSelectedFloats();
    void applyFormatPainter();
    bool pasteTextAt(const QString &text, int col, int row);
    int mResizeLine = 0;         // the column or row whose border is dragged
    int mResizeEdge = 0;         // its left or top edge in the viewport
    int mResizeTo = 0;           // where the border is dragged to
    int mResizeGrab = 0;         // the mouse's distance from the border when it was grabbed
    int mFloatHandle = -1;       // the handle dragged (SheetPainter::floatHandles order)
    QRectF mFloatPreview;        // where the dragged picture goes, in the viewport
    CellClip mPainterClip;       // the looks the format painter lays on
};

} // namespace lumora::cell
