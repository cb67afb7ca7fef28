/*
 * Puts a call-style interface over a CellDocument. It covers loading and saving through BookReader
 * and BookWriter, sheet insertion, deletion and copying, row and column geometry, protection, and
 * the view. Real edits pass through editCell, editSheet, setLines or shiftLines into mDoc.edit.
 * Each lambda returns whether it changed anything, so a call that changes nothing records no undo
 * step and sends no signal. View state kept in the book (current sheet, current cell, zoom) is
 * changed on a copy of the book given to mDoc.restore instead, which neither records a step nor
 * marks the document modified. The selection lives in the mSel fields outside the book. Loading
 * and resetting reset it, bump mGeneration and set mFloatCursor to -1.
 */
#include "cell/TCell.h"

#include "cell/format/BookReader.h"
#include "cell/format/BookWriter.h"
#include "cell/formula/CellAddress.h"
#include "cell/formula/ReferenceShifter.h"
#include "cell/model/Limits.h"

#include <QFile>
#include <QSaveFile>

namespace lumora::cell {

TCell::TCell() = default;

// Document -----------------------------------------------------------------------------------

int TCell::ReadFromBuffer(const QByteArray &data)
{
    Book fresh;
    // Empty data returns 0 and a reader failure returns -1, with the reason left in mLastError by
    // BookReader. Success returns 1.
    if (data.isEmpty()) {
        mLastError = QStringLiteral("表格数据为空");
        return 0;
    }
    if (!BookReader::read(data, fresh, &mLastError))
        return -1;
    mLastError.clear();
    // The selection of the loaded book is its own current cell, not the previous book's range.
    const Sheet *shown = fresh.sheet(fresh.currentSheet());
    // The loaded sheet's current cell is clamped to at least 1, so a stored curCol of 0 gives a
    // selection starting at column 1.
    mSelCol1 = mSelCol2 = shown ? qMax(1, shown->view().curCol) : 1;
    mSelRow1 = mSelRow2 = shown ? qMax(1, shown->view().curRow) : 1;
    // replaceBook clears the undo history and the modified state before the generation count moves
    // on.
    mDoc.replaceBook(std::move(fresh));
    ++mGeneration;
    mFloatCursor = -1;
    return 1;
}

int TCell::SaveToBuffer(QByteArray &data) const
{
    // Writing is not checked here, so both overloads always report success.
    data = BookWriter::write(book());
    return 1;
}

QByteArray TCell::SaveToBuffer() const
{
    return BookWriter::write(book());
}

int TCell::OpenFile(const QString &fileName, const QString &password)
{
    // The password is accepted but does not take part in opening.
    Q_UNUSED(password);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        mLastError = QStringLiteral("不能打开表格文件\n") + file.errorString();
        return 0;
    }
    // A document larger than every image and text it may hold together is not ours.
    constexpr qint64 kMaxFile = 1024LL * 1024 * 1024;
    // A file over 1 GiB is refused before reading. Otherwise the result is ReadFromBuffer's: 0 for
    // an empty file, -1 for unreadable content, 1 on success.
    if (file.size() > kMaxFile) {
        mLastError = QStringLiteral("表格文件过大");
        return 0;
    }
    return ReadFromBuffer(file.readAll());
}

int TCell::SaveFile(const QString &fileName) const
{
    // QSaveFile writes to a temporary file and replaces `fileName` only on commit(). On a short
    // write it returns 0 without committing, and the existing file stays as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    const QByteArray data = SaveToBuffer();
    if (file.write(data) != data.size())
        return 0;
    return file.commit() ? 1 : 0;
}

void TCell::ResetContent()
{
    mDoc.replaceBook(Book());
    ++mGeneration;
    mFloatCursor = -1;
    // An empty book has no stored current cell, so the selection is set directly to cell 1,1.
    mSelCol1 = mSelRow1 = mSelCol2 = mSelRow2 = 1;
}

// Helpers ------------------------------------------------------------------------------------

const CellData *TCell::cellAt(int col, int row, int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    // Null for a missing sheet or for coordinates outside it. The helpers below rely on this check
    // before they edit.
    return s && s->isValid(col, row) ? &s->cell(col, row) : nullptr;
}

const CellStyle *TCell::styleAt(int col, int row, int sheet) const
{
    const CellData *c = cellAt(col, row, sheet);
    return c ? &book().style(c->style()) : nullptr;
}

void TCell::editCell(int col, int row, int sheet, const QString &text,
                     const std::function<bool(CellData &)> &change)
{
    // The cell is checked before the edit so the lambda can dereference editSheet and editCell
    // without null checks. The lambda captures by reference, which holds because edit() runs it at
    // once.
    if (!cellAt(col, row, sheet))
        return;
    mDoc.edit(text, [&](Book &b) {
        CellData *cell = b.editSheet(sheet)->editCell(col, row);
        if (!change(*cell))
            return false;
        // Extra data is compacted only after a change that reported success.
        cell->compactExtra();
        return true;
    }, DocumentChange::cells(sheet, CellRange{col, row, col, row}));
}

void TCell::editSheet(int sheet, const QString &text, const std::function<bool(Sheet &)> &change)
{
    if (!sheetAt(sheet))
        return;
    mDoc.edit(text, [&](Book &b) { return change(*b.editSheet(sheet)); },
              DocumentChange::layout(sheet));
}

void TCell::setLines(bool cols, int from, int to, int sheet, const QString &text,
                     const std::function<bool(LineInfo &)> &change)
{
    const Sheet *s = sheetAt(sheet);
    if (!s)
        return;
    const int count = cols ? s->cols() : s->rows();
    // The span is clamped to the sheet. For example, from -3 to 100 on 20 rows becomes 0..19. A
    // span that is empty after clamping returns without any edit.
    from = std::max(from, 0);
    to = std::min(to, count - 1);
    if (from > to)
        return;
    editSheet(sheet, text, [&](Sheet &sh) {
        bool changed = false;
        for (int i = from; i <= to; ++i)
            changed |= change(*(cols ? sh.editColInfo(i) : sh.editRowInfo(i)));
        return changed;
    });
}

// Sheets -------------------------------------------------------------------------------------

void TCell::SetCurSheet(int sheet)
{
    if (sheet == GetCurSheet() || !sheetAt(sheet))
        return;
    // Switching sheets is not an edit: no undo step and no modification.
    Book b = book();
    b.setCurrentSheet(sheet);
    mDoc.restore(b);
}

int TCell::InsertSheet(int start, int count)
{
    // `start` may equal the sheet count, which appends. The limit test subtracts so that total
    // plus count cannot overflow.
    if (start < 0 || start > GetTotalSheets() || count < 1
        || count > limits::kMaxSheets - GetTotalSheets())
        return 0;
    return mDoc.edit(QStringLiteral("InsertSheet"), [&](Book &b) {
        for (int i = 0; i < count; ++i) {
            Sheet s;
            // Each name counts the sheets present at that moment. Inserting 2 into a 3-sheet book
            // gives "Sheet4" and then "Sheet5".
            s.setLabel(QStringLiteral("Sheet%1").arg(b.sheetCount() + 1));
            b.sheets().insert(start + i, s);
        }
        // The current sheet moves with the insertion, so the same sheet stays current.
        if (b.currentSheet() >= start)
            b.setCurrentSheet(b.currentSheet() + count);
        return true;
    }) ? 1 : 0;
}

int TCell::DeleteSheet(int start, int count)
{
    if (!sheetAt(start) || count < 1)
        return 0;
    // The count is clipped to the end of the book: with 5 sheets, start 3 and count 10 delete 2
    // sheets. Deleting every sheet is refused.
    count = std::min(count, GetTotalSheets() - start);
    if (count >= GetTotalSheets())
        return 0;
    return mDoc.edit(QStringLiteral("DeleteSheet"), [&](Book &b) {
        const int cur = b.currentSheet();
        b.sheets().remove(start, count);
        // A current sheet after the deleted block moves down by count: with 5 sheets, current 4
        // and deleting 1..2 gives 2. One inside the block stays at its index, capped to the last
        // sheet.
        b.setCurrentSheet(cur >= start + count ? cur - count
                                               : std::min(cur, b.sheetCount() - 1));
        if (b.currentSheet() >= b.sheetCount())
            b.setCurrentSheet(b.sheetCount() - 1);
        return true;
    }) ? 1 : 0;
}

int TCell::CopySheet(int dest, int src)
{
    if (!sheetAt(dest) || !sheetAt(src) || dest == src)
        return 0;
    return mDoc.edit(QStringLiteral("CopySheet"), [&](Book &b) {
        // Everything of the source is copied except the label, which the destination keeps. The
        // edit always reports a change, so even a copy of identical content records a step.
        const QString label = b.sheet(dest)->label();
        *b.editSheet(dest) = *b.sheet(src);
        b.editSheet(dest)->setLabel(label);
        return true;
    }) ? 1 : 0;
}

QString TCell::GetSheetLabel(int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    return s ? s->label() : QString();
}

void TCell::SetSheetLabel(int sheet, const QString &label)
{
    // Labels longer than 1024 characters are ignored silently. Setting the same label records
    // nothing.
    if (label.size() > 1024)
        return;
    editSheet(sheet, QStringLiteral("SetSheetLabel"), [&](Sheet &s) {
        if (s.label() == label)
            return false;
        s.setLabel(label);
        return true;
    });
}

int TCell::GetCols(int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    return s ? s->cols() : 0;
}

int TCell::GetRows(int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    return s ? s->rows() : 0;
}

void TCell::SetCols(int cols, int sheet)
{
    // `&&` skips setCols when the count is unchanged. A count the sheet refuses also records no
    // step.
    editSheet(sheet, QStringLiteral("SetCols"),
              [&](Sheet &s) { return cols != s.cols() && s.setCols(cols); });
}

void TCell::SetRows(int rows, int sheet)
{
    editSheet(sheet, QStringLiteral("SetRows"),
              [&](Sheet &s) { return rows != s.rows() && s.setRows(rows); });
}

void TCell::InsertRow(int start, int count, int sheet)
{
    shiftLines(sheet, QStringLiteral("InsertRow"), ReferenceShifter::Rows, start, count, true);
}

void TCell::InsertCol(int start, int count, int sheet)
{
    shiftLines(sheet, QStringLiteral("InsertCol"), ReferenceShifter::Cols, start, count, true);
}

void TCell::DeleteRow(int start, int count, int sheet)
{
    shiftLines(sheet, QStringLiteral("DeleteRow"), ReferenceShifter::Rows, start, count, false);
}

void TCell::DeleteCol(int start, int count, int sheet)
{
    shiftLines(sheet, QStringLiteral("DeleteCol"), ReferenceShifter::Cols, start, count, false);
}

void TCell::shiftLines(int sheet, const QString &text, int axis, int start, int count,
                       bool insert)
{
    if (!sheetAt(sheet))
        return;
    const bool rows = axis == ReferenceShifter::Rows;
    mDoc.edit(text, [&](Book &b) {
        Sheet *s = b.editSheet(sheet);
        // The line count is read before the change, because a deletion shortens the sheet.
        const int lines = rows ? s->rows() : s->cols();
        const bool done = insert ? (rows ? s->insertRows(start, count) : s->insertCols(start, count))
                                 : (rows ? s->deleteRows(start, count) : s->deleteCols(start, count));
        if (!done)
            return false;
        // The sheet clipped a deletion to its end; the formulas need the same span.
        const int n = insert ? count : std::min(count, lines - start);
        ReferenceShifter::shift(b, mVariables, sheet, ReferenceShifter::Axis(axis), start, n,
                                insert);
        // New lines look like the line they were inserted at (now after them), or like the
        // last line when they were added at the end.
        if (insert)
            s->copyLineFormat(rows, start < lines ? start + count : start - 1, start, count);
        return true;
    });
}

// Geometry -----------------------------------------------------------------------------------

int TCell::GetColWidth(int sizeType, int col, int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    // Only size types 0 and 1 exist; any other value, or a line outside the sheet, returns 0.
    if (!s || col < 0 || col >= s->cols() || (sizeType != 0 && sizeType != 1))
        return 0;
    return units::toSizeType(s->colInfo(col).size, sizeType);
}

void TCell::SetColWidth(int sizeType, int width, int col, int sheet)
{
    if ((sizeType != 0 && sizeType != 1) || width < 0)
        return;
    // Negative widths are rejected above. Over-large ones are clamped to units::kMaxSize, and the
    // step is recorded only if the stored size differs.
    const int size = std::min(units::fromSizeType(width, sizeType), units::kMaxSize);
    setLines(true, col, col, sheet, QStringLiteral("SetColWidth"),
             [&](LineInfo &l) { return std::exchange(l.size, size) != size; });
}

int TCell::GetRowHeight(int sizeType, int row, int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    if (!s || row < 0 || row >= s->rows() || (sizeType != 0 && sizeType != 1))
        return 0;
    return units::toSizeType(s->rowInfo(row).size, sizeType);
}

void TCell::SetRowHeight(int sizeType, int height, int row, int sheet)
{
    if ((sizeType != 0 && sizeType != 1) || height < 0)
        return;
    const int size = std::min(units::fromSizeType(height, sizeType), units::kMaxSize);
    setLines(false, row, row, sheet, QStringLiteral("SetRowHeight"),
             [&](LineInfo &l) { return std::exchange(l.size, size) != size; });
}

namespace {

// Estimated width in pixels of one line of text at a font size in points.
int estimateWidth(QStringView line, int points)
{
    // Points become pixels at 96 per 72: 12 pt gives 16 px. Characters from U+2E80 up count the
    // full size and the rest half, so "abc" at 12 pt estimates 24 px.
    const double full = points * 96.0 / 72.0;
    double w = 0;
    for (QChar c : line)
        w += c.unicode() >= 0x2E80 ? full : full / 2.0;
    return int(w + 0.5);
}

} // namespace

int TCell::GetColBestWidth(int col, int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    if (!s || col < 0 || col >= s->cols())
        return 0;
    int best = 0;
    // Only stored rows are read, since rows past them hold no text. Empty cells and cells
    // belonging to a merge do not count.
    for (int r = 0; r < s->rows() && r < s->storedRows().size(); ++r) {
        const QString text = GetCellString2(col, r, sheet);
        if (text.isEmpty() || s->mergeAt(col, r) >= 0)
            continue;
        const int points = book().style(s->cell(col, r).style()).fontSize;
        for (QStringView line : QStringView(text).split(u'\n'))
            best = std::max(best, estimateWidth(line, points) + 6);
    }
    return best;
}

int TCell::GetRowBestHeight(int row, int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    if (!s || row < 0 || row >= s->rows())
        return 0;
    int best = 0;
    for (int c = 0; c < s->cols(); ++c) {
        const CellData &cell = s->cell(c, row);
        if (cell.kind() == ValueKind::Empty || s->mergeAt(c, row) >= 0)
            continue;
        const CellStyle &st = book().style(cell.style());
        const int lines = int(GetCellString2(c, row, sheet).count(u'\n')) + 1;
        // For example, two lines at 12 pt with no extra spacing are each 16 × 1.3 = 20.8 px high.
        // 41.6 + 6.5 truncates to 48, which is the total plus 6 px rounded.
        const double lineHeight = st.fontSize * 96.0 / 72.0 * 1.3 + st.lineSpacing;
        best = std::max(best, int(lines * lineHeight + 6.5));
    }
    return best;
}

void TCell::SetRowHidden(int row1, int row2, int sheet)
{
    setLines(false, row1, row2, sheet, QStringLiteral("SetRowHidden"),
             [](LineInfo &l) { return !std::exchange(l.hidden, true); });
}

void TCell::SetRowUnhidden(int row1, int row2, int sheet)
{
    setLines(false, row1, row2, sheet, QStringLiteral("SetRowUnhidden"),
             [](LineInfo &l) { return std::exchange(l.hidden, false); });
}

void TCell::SetColHidden(int col1, int col2, int sheet)
{
    setLines(true, col1, col2, sheet, QStringLiteral("SetColHidden"),
             [](LineInfo &l) { return !std::exchange(l.hidden, true); });
}

void TCell::SetColUnhidden(int col1, int col2, int sheet)
{
    setLines(true, col1, col2, sheet, QStringLiteral("SetColUnhidden"),
             [](LineInfo &l) { return std::exchange(l.hidden, false); });
}

bool TCell::IsRowHidden(int row, int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    return s && s->rowInfo(row).hidden;
}

bool TCell::IsColHidden(int col, int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    return s && s->colInfo(col).hidden;
}

void TCell::SetRowPageBreak(int row, int sheet, bool on)
{
    setLines(false, row, row, sheet, QStringLiteral("SetRowPageBreak"),
             [on](LineInfo &l) { return std::exchange(l.pageBreak, on) != on; });
}

void TCell::SetColPageBreak(int col, int sheet, bool on)
{
    setLines(true, col, col, sheet, QStringLiteral("SetColPageBreak"),
             [on](LineInfo &l) { return std::exchange(l.pageBreak, on) != on; });
}

bool TCell::GetRowPageBreak(int row, int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    return s && s->rowInfo(row).pageBreak;
}

bool TCell::GetColPageBreak(int col, int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    return s && s->colInfo(col).pageBreak;
}

// Protection and view ------------------------------------------------------------------------

int TCell::ProtectSheet(int sheet, const QString &password)
{
    const Sheet *s = sheetAt(sheet);
    if (!s)
        return 0;
    // On a protected sheet this only checks the password: 1 when the hashes match, 0 otherwise,
    // and nothing is edited.
    if (s->isProtected())
        return s->passwordHash() == Sheet::hashPassword(password) ? 1 : 0;
    editSheet(sheet, QStringLiteral("ProtectSheet"), [&](Sheet &sh) {
        // Protection is a recorded edit and can be undone like any other.
        sh.setProtection(true, Sheet::hashPassword(password));
        return true;
    });
    return 1;
}

int TCell::UnProtectSheet(int sheet, const QString &password)
{
    const Sheet *s = sheetAt(sheet);
    if (!s)
        return 0;
    // An unprotected sheet counts as success. A wrong password returns 0 and leaves the protection
    // as it was.
    if (!s->isProtected())
        return 1;
    if (s->passwordHash() != Sheet::hashPassword(password))
        return 0;
    editSheet(sheet, QStringLiteral("UnProtectSheet"), [&](Sheet &sh) {
        sh.setProtection(false, {});
        return true;
    });
    return 1;
}

bool TCell::IsSheetProtected(int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    return s && s->isProtected();
}

int TCell::GoTo_(const QString &address, int sheet)
{
    int col = 0, row = 0;
    const Sheet *s = sheetAt(sheet);
    if (!s || !CellAddress::parse(address.trimmed(), col, row) || !s->isValid(col, row))
        return 0;
    // The sheet is switched first because MoveToCell always works on the current sheet.
    SetCurSheet(sheet);
    MoveToCell(col, row);
    return 1;
}

void TCell::MoveToCell(int col, int row)
{
    const Sheet *s = sheetAt(GetCurSheet());
    if (!s || !s->isValid(col, row))
        return;
    // The current cell is remembered with the sheet but is not an edit of the document.
    Book b = book();
    SheetView &v = b.editSheet(GetCurSheet())->editView();
    v.curCol = col;
    v.curRow = row;
    mDoc.restore(b);
    mSelCol1 = mSelCol2 = col;
    mSelRow1 = mSelRow2 = row;
}

int TCell::GetCurrentCol() const
{
    const Sheet *s = sheetAt(GetCurSheet());
    return s ? s->view().curCol : 0;
}

int TCell::GetCurrentRow() const
{
    const Sheet *s = sheetAt(GetCurSheet());
    return s ? s->view().curRow : 0;
}

void TCell::SetSelectRange(int col1, int row1, int col2, int row2)
{
    const Sheet *s = sheetAt(GetCurSheet());
    if (!s || !s->isValid(col1, row1) || !s->isValid(col2, row2))
        return;
    // The corners are put in order: (5,2) to (3,7) becomes columns 3..5, rows 2..7. The book is
    // not touched and no signal is sent.
    mSelCol1 = std::min(col1, col2);
    mSelCol2 = std::max(col1, col2);
    mSelRow1 = std::min(row1, row2);
    mSelRow2 = std::max(row1, row2);
}

void TCell::GetSelectRange(int &col1, int &row1, int &col2, int &row2) const
{
    col1 = mSelCol1;
    row1 = mSelRow1;
    col2 = mSelCol2;
    row2 = mSelRow2;
}

int TCell::GetZoomScale(int sheet) const
{
    const Sheet *s = sheetAt(sheet);
    return s ? s->view().zoom : 0;
}

void TCell::SetZoomScale(int percent, int sheet)
{
    // Only 10–1000 percent is accepted. An unchanged scale returns early, so no changed() signal
    // is sent for it.
    if (percent < 10 || percent > 1000 || !sheetAt(sheet) || GetZoomScale(sheet) == percent)
        return;
    // The scale is kept with the sheet, like the current cell, but looking closer is not an
    // edit: no undo step and no modification.
    Book b = book();
    b.editSheet(sheet)->editView().zoom = percent;
    mDoc.restore(b);
}

void TCell::ShowGridLine(bool show, int sheet)
{
    editSheet(sheet, QStringLiteral("ShowGridLine"), [&](Sheet &s) {
        // Unlike zoom, grid and header visibility are recorded edits. A step is kept only when the
        // flag actually flips.
        return std::exchange(s.editView().showGrid, show) != show;
    });
}

void TCell::ShowLabelRow(bool show, int sheet)
{
    editSheet(sheet, QStringLiteral("ShowLabelRow"), [&](Sheet &s) {
        return std::exchange(s.editView().showLabelRow, show) != show;
    });
}

void TCell::ShowLabelCol(bool show, int sheet)
{
    editSheet(sheet, QStringLiteral("ShowLabelCol"), [&](Sheet &s) {
        return std::exchange(s.editView().showLabelCol, show) != show;
    });
}

} // namespace lumora::cell
