// CellView: the control's editing commands that need the window: copy, cut and paste with
// formats (the program's own clipboard format beside tab-separated text), the format painter
// and opening hyperlinks.
#include "cell/view/CellView.h"

#include "cell/TCell.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace lumora::cell {

namespace {

constexpr qsizetype kMaxLinkChars = 4096;

} // namespace

// Clipboard with formats ------------------------------------------------------------------

bool CellView::copyWithFormats()
{
    // Each command starts by clearing the last error, so mCommandError only ever holds the message
    // of the most recent call. A refused copy returns false before any clipboard data is built.
    mCommandError.clear();
    if (!mCell->AllowCopy)
        return false;
    // The clipboard takes this object at the end. The plain-text form is always set. The program's
    // own format is added only when the copied range serializes to something.
    auto *mime = new QMimeData;
    const QString text = selectionText();
    // The optional filter changes only the plain text. The program's own cell data below is
    // written unfiltered.
    mime->setText(clipboardTextFilter ? clipboardTextFilter(text) : text);
    // The same selection rectangle as selectionText, so both clipboard forms describe the same
    // cells.
    const CellClip clip = mCell->CopyRange(mSelection.col1, mSelection.row1, mSelection.col2,
                                           mSelection.row2, sheetIndex());
    // An empty clip, or one that serializes to no bytes, leaves only the text on the clipboard,
    // and a later paste then takes the text path.
    if (!clip.isEmpty()) {
        const QByteArray data = clip.toMimeData();
        if (!data.isEmpty())
            mime->setData(CellClip::mimeType(), data);
    }
    QApplication::clipboard()->setMimeData(mime);
    return true;
}

// Copies before clearing anything, so a refused copy also refuses the cut. Cells whose input is
// read-only keep their values, and all clears form one undo step named "Cut".
bool CellView::cutWithFormats()
{
    mCommandError.clear();
    if (!mCell->AllowCut || sheetLocked(true) || !copyWithFormats())
        return false;
    // The values go; the form's looks stay where they are.
    mCell->BeginUndoGroup(QStringLiteral("Cut"));
    // Cleared one cell at a time so that read-only input cells inside the range can be skipped.
    for (int r = mSelection.row1; r <= mSelection.row2; ++r)
        for (int c = mSelection.col1; c <= mSelection.col2; ++c)
            if (mCell->GetCellInput(c, r, sheetIndex()) != InputReadOnly)
                mCell->ClearRange(c, r, c, r, sheetIndex(), 1 | 2);
    mCell->EndUndoGroup();
    // One change signal for the whole range, reported at its top-left corner.
    emit OnChangeCell(mSelection.col1, mSelection.row1);
    return true;
}

// The last three arguments are ignored. Returns 1 on success. It returns 0 with mCommandError set,
// except when sheetLocked refuses, where no message is set here.
int CellView::Paste(int col, int row, int, int, int)
{
    mCommandError.clear();
    if (sheetLocked(true))
        return 0;
    if (!mCell->AllowPaste) {
        mCommandError = QStringLiteral("表格不允许粘贴");
        return 0;
    }
    if (!commitEdit())
        return 0;  // the open edit was refused and stays open
    const Sheet *s = mCell->book().sheet(sheetIndex());
    // Index 0 is excluded and the last valid index is cols()-1 or rows()-1. For example, a sheet
    // whose cols() is 10 accepts paste columns 1 to 9.
    if (!s || col < 1 || row < 1 || col >= s->cols() || row >= s->rows()) {
        mCommandError = QStringLiteral("粘贴位置不在表格内");
        return 0;
    }
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (mime && mime->hasFormat(CellClip::mimeType())) {
        // The program's own cells; damaged data falls back to the text beside it.
        const std::optional<CellClip> clip = CellClip::fromMimeData(mime->data(CellClip::mimeType()));
        if (clip && !clip->isEmpty()) {
            // Every part of the clip is pasted. Definitions are added only when pasteDefinitions
            // is set.
            const int parts = TCell::PasteAll | (pasteDefinitions ? TCell::PasteDefinitions : 0);
            QString error;
            if (!mCell->PasteClip(*clip, col, row, sheetIndex(), parts, &error)) {
                mCommandError = error.isEmpty() ? QStringLiteral("粘贴失败") : error;
                return 0;
            }
            // Selects the clip's footprint. A clip of 3 columns and 2 rows pasted at (4,5) selects
            // columns 4–6 and rows 5–6. setSelection then clamps that to the sheet and widens it
            // over merges.
            setSelection(CellRange{col, row, col + clip->cols - 1, row + clip->rows - 1});
            emit OnChangeCell(col, row);
            viewport()->update();
            return 1;
        }
    }
    // Reached when there is no own-format data, or when it failed to parse or was empty.
    const QString text = mime && mime->hasText() ? mime->text() : QString();
    if (text.isEmpty()) {
        mCommandError = QStringLiteral("剪贴板中没有可粘贴的内容");
        return 0;
    }
    // On success pasteTextAt has already set the selection and emitted the change signal, so
    // nothing more is done here.
    if (!pasteTextAt(text, col, row)) {
        mCommandError = QStringLiteral("剪贴板中的文字太多，不能粘贴");
        return 0;
    }
    return 1;
}

// Format painter ---------------------------------------------------------------------------

void CellView::FormatPainter()
{
    // Toggle: a call while painting ends the mode, drops the captured formats and removes the
    // painter cursor.
    if (mFormatPainting) {
        mFormatPainting = false;
        mPainterClip = CellClip();
        viewport()->unsetCursor();
        return;
    }
    mCommandError.clear();
    if (sheetLocked(true))
        return;
    // The commit's result is not checked. The formats are read from the sheet after any accepted
    // edit is written.
    commitEdit();
    // Captures the whole current selection. applyFormatPainter later applies it to whatever
    // selection exists at that time.
    mPainterClip = mCell->CopyRange(mSelection.col1, mSelection.row1, mSelection.col2,
                                    mSelection.row2, sheetIndex());
    mFormatPainting = true;
    // Refreshes the cursor at the mouse's present position so painting mode shows at once, without
    // waiting for a mouse move.
    updateHoverCursor(viewport()->mapFromGlobal(QCursor::pos()), {});
}

// One-shot: the mode ends and the clip is taken before anything is applied, so painting is over
// whether or not applying succeeds.
void CellView::applyFormatPainter()
{
    if (!mFormatPainting)
        return;
    // Moves the captured clip out and leaves mPainterClip empty in one step.
    const CellClip clip = std::exchange(mPainterClip, CellClip());
    mFormatPainting = false;
    viewport()->unsetCursor();
    if (sheetLocked(true) || clip.isEmpty())
        return;
    // The change signal fires only when ApplyFormats reports a change. The repaint below happens
    // either way.
    if (mCell->ApplyFormats(clip, mSelection.col1, mSelection.row1, mSelection.col2,
                            mSelection.row2, sheetIndex()))
        emit OnChangeCell(mSelection.col1, mSelection.row1);
    viewport()->update();
}

// Hyperlinks -------------------------------------------------------------------------------

bool CellView::openHyperlink(int col, int row, int sheet)
{
    mCommandError.clear();
    // Trimmed before the checks, so a link made only of spaces counts as missing.
    const QString link = mCell->GetCellHyperlink(col, row, sheet).trimmed();
    if (link.isEmpty()) {
        mCommandError = QStringLiteral("单元格没有超级链接");
        return false;
    }
    if (link.size() > kMaxLinkChars) {
        mCommandError = QStringLiteral("无法打开链接:链接太长");
        return false;
    }
    // Addresses open with the desktop's programs; anything else is a file of this computer
    // (an absolute or relative path, a drive path, a "file:" address), which must exist.
    const QUrl asUrl(link, QUrl::StrictMode);
    const QString scheme = asUrl.scheme().toLower();
    // Without this flag, a drive path such as C:\a.txt would parse as a URL with a one-letter
    // scheme. The flag forces it into the file branch.
    const bool drivePath = link.size() > 2 && link.at(0).isLetter() && link.at(1) == u':'
        && (link.at(2) == u'\\' || link.at(2) == u'/');
    QUrl url;
    // Only these four schemes are opened as they stand.
    if (!drivePath && asUrl.isValid()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
            || scheme == QLatin1String("ftp") || scheme == QLatin1String("mailto"))) {
        url = asUrl;
    } else if (!drivePath && scheme.isEmpty() && link.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
        url = QUrl(QStringLiteral("http://") + link, QUrl::StrictMode);
    } else if (drivePath || scheme.isEmpty() || scheme == QLatin1String("file")) {
        const QString path = scheme == QLatin1String("file") ? asUrl.toLocalFile() : link;
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            mCommandError = QStringLiteral("链接的文件不存在:") + (path.isEmpty() ? link : path);
            return false;
        }
        // absoluteFilePath resolves a relative path against the process's current directory.
        url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    }
    if (!url.isValid()) {
        mCommandError = QStringLiteral("无法打开链接:") + link;
        return false;
    }
    // When hyperlinkOpener is set, it replaces the desktop service, and its result decides
    // success.
    const bool opened = hyperlinkOpener ? hyperlinkOpener(url) : QDesktopServices::openUrl(url);
    if (!opened)
        mCommandError = QStringLiteral("无法打开链接:") + link;
    return opened;
}

} // namespace lumora::cell
