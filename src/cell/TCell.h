#pragma once

#include "cell/CellDocument.h"
#include "cell/clip/CellClip.h"
#include "cell/clip/FindOptions.h"
#include "cell/formula/FormulaEvaluator.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumora::cell {

// The spreadsheet control's operations under the control's names, over one CellDocument and
// without any widget. Columns and rows count from 1, column 0 and row 0 are the label column and
// row (they carry notes too); sheets count from 0. A call with an index out of range does
// nothing and returns a neutral value (empty text, 0, -1 for "no index"), because callers loop
// one past the last index.
//
// Every change is one undo step of the document (several steps grouped with BeginUndoGroup /
// EndUndoGroup undo as one). Values of formula cells change on SetFormula and CalculateAll.
// The current sheet, the current cell and the selection are kept with the book (the first two
// are saved) but moving them is not an edit: no undo step, not modified.
class TCell
{
public:
    TCell();

    CellDocument &document() { return mDoc; }
    const Book &book() const { return mDoc.book(); }

    // Document -------------------------------------------------------------------------------
    // Loads a buffer written by SaveToBuffer. > 0 on success; <= 0 for a damaged, foreign or
    // newer buffer, and the loaded document stays as it was. LastError() says why.
    int ReadFromBuffer(const QByteArray &data);
    int SaveToBuffer(QByteArray &data) const;  // > 0
    QByteArray SaveToBuffer() const;
    // A .CLL file is the buffer in a file. The password is accepted for the callers' sake;
    // documents are not encrypted. > 0 on success.
    int OpenFile(const QString &fileName, const QString &password = {});
    int SaveFile(const QString &fileName) const;
    QString LastError() const { return mLastError; }
    void ResetContent();  // one empty sheet, no undo history, not modified
    // Counts the times the whole document was replaced (a successful load, a reset), so that a
    // holder can tell a new document from edits of the one it knows.
    quint64 contentGeneration() const { return mGeneration; }
    bool IsModified() const { return mDoc.isModified(); }
    void SetModified(bool modified) { mDoc.setModified(modified); }
    // Ends in-cell editing: a view that edits in place sets `editFinisher` to commit its editor.
    void SaveEdit()
    {
        if (editFinisher)
            editFinisher();
    }
    std::function<void()> editFinisher;
    void Undo() { mDoc.undo(); }
    void Redo() { mDoc.redo(); }
    bool CanUndo() const { return mDoc.canUndo(); }
    bool CanRedo() const { return mDoc.canRedo(); }
    void DiscardUndo() { mDoc.discardUndo(); }
    void EnableUndo(bool on) { mDoc.setUndoEnabled(on); }
    void BeginUndoGroup(const QString &text) { mDoc.beginGroup(text); }
    void EndUndoGroup() { mDoc.endGroup(); }

    // Control properties: kept for the view, not stored in the document.
    bool WorkbookReadonly = false;
    bool ShowCellTip = true;
    int RdonlyCellColor = 0xF0F0F0;
    bool AllowCopy = true, AllowCut = true, AllowPaste = true, AllowExtend = true,
         AllowDragdrop = true;

    // Sheets ---------------------------------------------------------------------------------
    int GetTotalSheets() const { return book().sheetCount(); }
    int GetCurSheet() const { return book().currentSheet(); }
    void SetCurSheet(int sheet);
    // Inserts `count` empty sheets before `start` (start = total appends). 1 on success.
    int InsertSheet(int start, int count);
    // Deletes `count` sheets from `start`; the last sheet always stays. 1 on success.
    int DeleteSheet(int start, int count = 1);
    // Makes sheet `dest` a copy of sheet `src` (its label excepted).
    int CopySheet(int dest, int src);
    QString GetSheetLabel(int sheet) const;
    void SetSheetLabel(int sheet, const QString &label);

    int GetCols(int sheet) const;
    int GetRows(int sheet) const;
    void SetCols(int cols, int sheet);
    void SetRows(int rows, int sheet);
    // Formulas that refer to moved cells follow them; references to deleted cells become #REF!.
    // Inserted rows (columns) take the height (width) and the cell formats, borders included,
    // of the row (column) they were inserted at; added at the end, those of the last one.
    void InsertRow(int start, int count, int sheet);
    void InsertCol(int start, int count, int sheet);
    void DeleteRow(int start, int count, int sheet);
    void DeleteCol(int start, int count, int sheet);

    // Sizes with a size type: 0 tenths of a millimetre, 1 pixels (96 per inch).
    int GetColWidth(int sizeType, int col, int sheet) const;
    void SetColWidth(int sizeType, int width, int col, int sheet);
    int GetRowHeight(int sizeType, int row, int sheet) const;
    void SetRowHeight(int sizeType, int height, int row, int sheet);
    // The size that fits the texts of the column or row, in pixels (estimated from font sizes:
    // CJK characters are as wide as the font size, others half); 0 when nothing to fit.
    int GetColBestWidth(int col, int sheet) const;
    int GetRowBestHeight(int row, int sheet) const;
    void SetRowHidden(int row1, int row2, int sheet);
    void SetRowUnhidden(int row1, int row2, int sheet);
    void SetColHidden(int col1, int col2, int sheet);
    void SetColUnhidden(int col1, int col2, int sheet);
    bool IsRowHidden(int row, int sheet) const;
    bool IsColHidden(int col, int sheet) const;
    void SetRowPageBreak(int row, int sheet, bool on);
    void SetColPageBreak(int col, int sheet, bool on);
    bool GetRowPageBreak(int row, int sheet) const;
    bool GetColPageBreak(int col, int sheet) const;

    // Protection: 1 done; < 1 wrong password (or bad sheet).
    int ProtectSheet(int sheet, const QString &password);
    int UnProtectSheet(int sheet, const QString &password);
    bool IsSheetProtected(int sheet) const;

    // Moves the current cell to an address ("B3") on a sheet; 1 when it exists.
    int GoTo_(const QString &address, int sheet);
    void MoveToCell(int col, int row);
    int GetCurrentCol() const;
    int GetCurrentRow() const;
    void SetSelectRange(int col1, int row1, int col2, int row2);
    void GetSelectRange(int &col1, int &row1, int &col2, int &row2) const;
    int GetZoomScale(int sheet) const;
    void SetZoomScale(int percent, int sheet);
    void ShowGridLine(bool show, int sheet);
    // Parts of the view that are not stored with the document.
    void ShowSheetLabel(bool show) { mShowSheetLabel = show; }
    void ShowHScroll(bool show) { mShowHScroll = show; }
    void ShowVScroll(bool show) { mShowVScroll = show; }
    bool IsSheetLabelShown() const { return mShowSheetLabel; }
    bool IsHScrollShown() const { return mShowHScroll; }
    bool IsVScrollShown() const { return mShowVScroll; }
    void ShowLabelRow(bool show, int sheet);
    void ShowLabelCol(bool show, int sheet);

    // Cells ----------------------------------------------------------------------------------
    QString GetCellString(int col, int row, int sheet) const;
    // The text as shown: numbers with the cell's decimals.
    QString GetCellString2(int col, int row, int sheet) const;
    // Writes a text value; a formula of the cell is dropped.
    void SetCellString(int col, int row, int sheet, const QString &value);
    double GetCellDouble(int col, int row, int sheet) const;
    void SetCellDouble(int col, int row, int sheet, double value);
    // Decimals of the cell; 0 when not set.
    int GetCellDigital(int col, int row, int sheet) const;
    void SetCellDigital(int col, int row, int sheet, int decimals);
    int GetCellNumType(int col, int row, int sheet) const;
    void SetCellNumType(int col, int row, int sheet, int type);
    int GetCellInput(int col, int row, int sheet) const;
    void SetCellInput(int col, int row, int sheet, int kind);  // 0 … 5, 5 read-only
    int GetCellType(int col, int row, int sheet) const;        // 3 drop-down, 4 check, 5 read-only
    void SetCheckCell(int col, int row, int sheet, bool checked = false);
    bool GetCheckCellValue(int col, int row, int sheet) const;
    void SetCheckCellValue(int col, int row, int sheet, bool checked);
    // Makes a drop-down cell; `list` holds the items, one per line.
    void SetDroplistCell(int col, int row, int sheet, int option, const QString &list);
    QStringList GetDroplistItems(int col, int row, int sheet) const;
    int GetDroplistOption(int col, int row, int sheet) const;
    void SetCellNextPos(int col, int row, int sheet, int nextCol, int nextRow);
    bool GetCellNextPos(int col, int row, int sheet, int &nextCol, int &nextRow) const;
    // Appends text to the cell's value (a view inserts at the caret instead).
    void InsertString(int col, int row, int sheet, const QString &text);
    void SetCellEnableSubSup(int col, int row, int sheet, bool on);
    bool GetCellEnableSubSup(int col, int row, int sheet) const;
    // Clears the selection: 1 values, 2 formulas, 4 hyperlinks, 8 formats, 16 pictures,
    // 32 all of these (notes, the cell definitions, stay).
    void Clear(int flags);
    void ClearRange(int col1, int row1, int col2, int row2, int sheet, int flags);
    void SetCellPrintHide(int col, int row, int sheet, bool hide);
    bool GetCellPrintHide(int col, int row, int sheet) const;
    void SetCellHyperlink(int col, int row, int sheet, const QString &link);
    QString GetCellHyperlink(int col, int row, int sheet) const;

    // Notes and tips -------------------------------------------------------------------------
    QString GetCellNote(int col, int row, int sheet) const;
    void SetCellNote(int col, int row, int sheet, const QString &note);
    QString GetCellTip(int col, int row, int sheet) const;
    void SetCellTip(int col, int row, int sheet, const QString &tip);

    // Formats (TCellFormat.cpp) --------------------------------------------------------------
    int FindFontIndex(const QString &name, int add);  // -1 when missing and not added
    QString GetFontName(int index) const;
    int GetFontCount() const;
    void SetCellFont(int col, int row, int sheet, int fontIndex);
    int GetCellFont(int col, int row, int sheet) const;
    void SetCellFontSize(int col, int row, int sheet, int points);
    int GetCellFontSize(int col, int row, int sheet) const;
    void SetCellFontStyle(int col, int row, int sheet, int styleBits);
    int GetCellFontStyle(int col, int row, int sheet) const;
    void SetCellAlign(int col, int row, int sheet, int alignBits);
    int GetCellAlign(int col, int row, int sheet) const;
    void SetCellTextStyle(int col, int row, int sheet, int textStyle);
    int GetCellTextStyle(int col, int row, int sheet) const;
    void SetCellLineSpace(int col, int row, int sheet, int spacing);
    int GetCellLineSpace(int col, int row, int sheet) const;
    void SetCellTextOrientation(int col, int row, int sheet, int orientation);
    int GetCellTextOrientation(int col, int row, int sheet) const;
    // Colours are 0x00BBGGRR values (255 is red); the palette holds them once.
    int FindColorIndex(int color, int add);
    int GetColor(int index) const;  // -1 for the default colour or a bad index
    void SetCellTextColor(int col, int row, int sheet, int colorIndex);
    int GetCellTextColor(int col, int row, int sheet) const;
    void SetCellBackColor(int col, int row, int sheet, int colorIndex);
    int GetCellBackColor(int col, int row, int sheet) const;
    // Borders: side 0 left, 1 top, 2 right, 3 bottom; style 0 none.
    void SetCellBorder(int col, int row, int sheet, int side, int style, int colorIndex = -1);
    int GetCellBorder(int col, int row, int sheet, int side) const;
    int GetCellBorderColor(int col, int row, int sheet, int side) const;
    // Outline of a range: the outer sides of its edge cells.
    void SetRangeBorder(int col1, int row1, int col2, int row2, int sheet, int style,
                        int colorIndex = -1);
    void ClearBorder(int col1, int row1, int col2, int row2, int sheet);
    // Draws lines over a range with a line style and a colour value (-1 default): type 0 … 3
    // that side of every cell, 4 all four sides of every cell, 5 the outline of the range,
    // 6 the rising diagonal of every cell, 7 the falling diagonal.
    void DrawGridLine(int col1, int row1, int col2, int row2, int type, int style, int color);
    // Diagonals: 0 down (top-left to bottom-right), 1 up.
    void SetCellDiagonal(int col, int row, int sheet, int which, int style, int colorIndex = -1);
    int GetCellDiagonal(int col, int row, int sheet, int which) const;

    // Merging --------------------------------------------------------------------------------
    // 1 when the cell is merged, with the range; 0 otherwise, with the cell itself.
    int GetMergeRange(int col, int row, int &startCol, int &startRow, int &endCol,
                      int &endRow) const;
    int GetMergeRange(int col, int row, int sheet, int &startCol, int &startRow, int &endCol,
                      int &endRow) const;
    void MergeCells(int col1, int row1, int col2, int row2, int sheet);
    void UnmergeCells(int col1, int row1, int col2, int row2, int sheet);
    // The same on the current sheet.
    void MergeCells(int col1, int row1, int col2, int row2)
    {
        MergeCells(col1, row1, col2, row2, GetCurSheet());
    }
    void UnmergeCells(int col1, int row1, int col2, int row2)
    {
        UnmergeCells(col1, row1, col2, row2, GetCurSheet());
    }

    // Images (TCellImages.cpp) ---------------------------------------------------------------
    // Adds the picture file; returns its index, -1 when the file is unreadable or no picture.
    // An empty name adds an empty image (its index tells the image count).
    int AddImage(const QString &fileName);
    int AddImageData(const QByteArray &data);
    int UpdateImage(int index, const QString &fileName);
    // Removes the image; later images move down by one, references are left to the caller.
    int DeleteImage(int index);
    int GetImageCount() const;
    QByteArray GetImageData(int index) const;
    void SetCellImage(int col, int row, int sheet, int index, int style, int halign, int valign);
    int GetCellImage(int col, int row, int sheet, int &index, int &style, int &halign,
                     int &valign) const;
    int GetCellImageIndex(int col, int row, int sheet) const;
    // Floating pictures, by name per sheet.
    int SetCellFloatImage(int col, int row, int sheet, const QString &name, int index);
    int GetFloatImagePos(int sheet, const QString &name, int &x, int &y, int &width,
                         int &height) const;
    int MoveFloatImage(int sheet, const QString &name, int x, int y, int width, int height);
    int DeleteFloatImage(int sheet, const QString &name);
    QString GetFirstFloatImage(int sheet);
    QString GetNextFloatImage(int sheet);
    // Attributes 1 … 4 are flags (0/1); 5 is the image index. -1 for a missing picture.
    int GetFloatImageAttribute(int sheet, const QString &name, int attribute) const;
    int SetFloatImageAttribute(int sheet, const QString &name, int attribute, bool on);

    // Print set-up of the current sheet (TCellPrint.cpp); lengths in tenths of a millimetre ---
    void PrintPara(int a, int b, int c, int d);
    void PrintPara1(int background, int sheet);
    void PrintLabel(int flag, const QString &text);
    void PrintSetFoot(const QString &left, const QString &middle, const QString &right);
    void PrintSetHead(const QString &left, const QString &middle, const QString &right);
    void PrintSetHeadFont(int fontIndex, int size, int style, int color);
    int PrintGetPaperWidth() const;   // as oriented
    int PrintGetPaperHeight() const;
    void PrintSetPaper(int paper, int width, int height);
    int PrintGetMargin(int side) const;  // 0 left, 1 top, 2 right, 3 bottom
    void PrintSetMargin(int left, int top, int right, int bottom);
    void PrintSetOrient(int orientation);  // 0 portrait, 1 landscape
    int PrintGetOrient() const;
    void PrintSetScale(int percent);
    int PrintGetScale() const;
    void PrintSetPrintCopies(int copies);
    const PrintSetup *printSetup(int sheet) const;

    // Formulas (TCellFormula.cpp) ------------------------------------------------------------
    void DefineDoubleVar(const QString &name, double value);
    void ClearVars() { mVariables.clear(); }
    // Computes a formula in the context of a cell; `kind` gets a FormulaKind (0 number, 1 text,
    // negative for errors). An error returns 0, so a condition that cannot be computed never
    // reads as 1.
    double CalcNumFormula(const QString &text, int col, int row, int sheet, int &kind) const;
    // Sets the cell's formula (empty removes it) and computes the cell.
    void SetFormula(int col, int row, int sheet, const QString &formula);
    QString GetFormula(int col, int row, int sheet) const;
    int CalculateAll();

    // Editing commands (TCellCommands.cpp) -------------------------------------------------
    // Fills the selection of the current sheet, one undo step: 1 down (the first row to the
    // rows below), 2 right, 4 up, 8 left, 16 repeat (the first cell, value and look, over the
    // whole selection), 32 arithmetic and 64 geometric series (per column, or per row for a
    // one-row selection, the step from the first two numbers; one number steps by 1 / 2).
    // Read-only cells are skipped. 1 when anything changed, 0 otherwise.
    int Fill(int option);
    // A series from the first cell of each column (direction 0) or row (1) of the range: type
    // 0 arithmetic (step added), 1 geometric (times step), 2 dates (step days), 3 automatic
    // (as Fill 32). With `hasStop` no value beyond `stop` is written. Read-only cells are
    // skipped. The number of cells written; one undo step.
    int FillSerial(int col1, int row1, int col2, int row2, int sheet, int direction, int type,
                   double step, double stop, bool hasStop);
    // Copies the selection of the current sheet (values, formulas and looks) to the same cells
    // of every other sheet, one undo step. 1 when done.
    int FillBetweenSheet();
    // The cells of a range as a clip (CellClip); empty for a bad range.
    CellClip CopyRange(int col1, int row1, int col2, int row2, int sheet) const;
    // What PasteClip puts in.
    enum PasteParts {
        PasteValues = 1, PasteFormulas = 2, PasteFormats = 4, PasteMerges = 8,
        PasteDefinitions = 16,  // notes, tips and input kinds (template administrators only)
        PasteAll = 1 | 2 | 4 | 8,
    };
    // Pastes a clip with its top-left cell at (col, row), one undo step: read-only cells keep
    // what they have, merges of the target that the clip's merges overlap are removed first,
    // so no merges overlap afterwards. A clip reaching past the sheet's size limits is refused
    // whole: 0 and `error` says so. 1 when pasted.
    int PasteClip(const CellClip &clip, int col, int row, int sheet, int parts,
                  QString *error = nullptr);
    // The format painter: the looks of a clip laid over a range, repeated when the range is
    // larger. One undo step; 1 when anything changed.
    int ApplyFormats(const CellClip &clip, int col1, int row1, int col2, int row2, int sheet);
    // Find and replace. FindAll gives every match in search order (current sheet first row by
    // row, or every sheet in order). ReplaceAll replaces the text in every match that is not
    // a read-only cell or on a protected sheet, one undo step; the number of cells changed.
    QList<FoundCell> FindAll(const FindOptions &options) const;
    int ReplaceAll(const FindOptions &options, const QString &replacement);
    // Replaces in one cell; false for a read-only cell, protected sheet or no match.
    bool ReplaceIn(const FoundCell &at, const FindOptions &options, const QString &replacement);
    // Erases lines over a range of the current sheet: type 0 every line of every cell, 1 the
    // outline of the range, 2 left, 3 right, 4 top, 5 bottom line of every cell, 6 rising and
    // 7 falling diagonals. One undo step.
    void ClearGridLine(int col1, int row1, int col2, int row2, int type);
    // The sheet's grid-line display and its label row (top) and label column (side): 1 shown.
    bool GetGridLineState(int sheet) const;
    int GetTopLabelState(int sheet) const;
    int GetSideLabelState(int sheet) const;
    // Page-break display of the view (not stored).
    void ShowPageBreak(bool show) { mShowPageBreak = show; }
    bool IsPageBreakShown() const { return mShowPageBreak; }
    // Moves a sheet to another position (the current sheet follows). 1 when done.
    int MoveSheet(int from, int to);
    // The sheet's background picture: an image index (-1 none). Stored with the sheet.
    int SetGridBackImage(int sheet, int imageIndex);
    int GetGridBackImage(int sheet) const;
    // Barcodes: kinds 0 Code 128, 1 Code 39, 2 EAN-13, 3 QR Code. Puts the code as a picture
    // (vector, so that it prints sharp) into the cell, fitted; 1 when done, 0 with `error`
    // holding the encoder's reason (nothing is inserted then).
    int InsertBarcode(int col, int row, int sheet, int kind, const QString &text,
                      QString *error = nullptr);
    // Cells whose value is an error after CalculateAll (#REF!, #VALUE!, circular …), with
    // their error texts: every sheet, row by row.
    QList<QPair<FoundCell, QString>> FormulaErrors() const;

private:
    const Sheet *sheetAt(int sheet) const { return book().sheet(sheet); }
    const CellData *cellAt(int col, int row, int sheet) const;
    const CellStyle *styleAt(int col, int row, int sheet) const;
    // Changes one cell (when it exists) as one undo step.
    void editCell(int col, int row, int sheet, const QString &text,
                  const std::function<bool(CellData &)> &change);
    // Changes the style of every cell of a range through `change`.
    void editStyle(int col1, int row1, int col2, int row2, int sheet, const QString &text,
                   const std::function<void(CellStyle &)> &change);
    void editSheet(int sheet, const QString &text, const std::function<bool(Sheet &)> &change);
    // Inserts or deletes rows or columns and keeps the formulas of the book pointing at the
    // same cells (axis: ReferenceShifter::Axis).
    void shiftLines(int sheet, const QString &text, int axis, int start, int count, bool insert);
    void setLines(bool cols, int from, int to, int sheet, const QString &text,
                  const std::function<bool(LineInfo &)> &change);

    // Helpers of the editing commands (TCellFill.cpp, TCellClip.cpp, TCellFind.cpp).
    // Orders a range and clips it to the data cells of the sheet; false when nothing is left,
    // the sheet is protected, or the range holds more cells than one command may write
    // (LastError says so).
    bool commandRange(int sheet, int &col1, int &row1, int &col2, int &row2);
    // Replaces in one cell of `b` unless it is read-only or on a protected sheet.
    bool replaceCell(Book &b, const FoundCell &at, const FindOptions &options,
                     const QString &replacement) const;

    CellDocument mDoc;
    quint64 mGeneration = 0;
    QString mLastError;
    FormulaEvaluator::Variables mVariables;
    int mSelCol1 = 1, mSelRow1 = 1, mSelCol2 = 1, mSelRow2 = 1;
    bool mShowSheetLabel = true, mShowHScroll = true, mShowVScroll = true;
    int mFloatCursor = -1;
    int mFloatCursorSheet = -1;
    bool mShowPageBreak = false;
};

} // namespace lumora::cell
