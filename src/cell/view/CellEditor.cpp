/*
 * In-place cell editor built on QPlainTextEdit that turns the keys ending an edit into signals
 * instead of text. keyPressEvent catches Return, Enter, Escape, Tab and the arrow keys at the
 * text's first or last line before the base class sees them. It emits finished with the key, or
 * cancelled, and leaves the move to the view.
 */
#include "cell/view/CellEditor.h"

#include <QKeyEvent>

namespace lumora::cell {

CellEditor::CellEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    // With no scroll bars and wrapping at the widget's width, the text is laid out within the
    // editor's own rectangle.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    document()->setDocumentMargin(1);
    setAttribute(Qt::WA_InputMethodEnabled);
}

void CellEditor::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            // A line break inside the cell.
            insertPlainText(QStringLiteral("\n"));
            return;
        }
        // Keypad Enter is reported as Key_Return, so the view sees one key for both.
        emit finished(Qt::Key_Return);
        return;
    }
    if (key == Qt::Key_Escape) {
        emit cancelled();
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        emit finished(key);
        return;
    }
    // Up leaves only from the first line and Down only from the last; elsewhere they move the
    // cursor. blockNumber counts paragraphs split by line breaks, not wrapped screen lines.
    if ((key == Qt::Key_Up && textCursor().blockNumber() == 0)
        || (key == Qt::Key_Down && textCursor().blockNumber() == document()->blockCount() - 1)) {
        emit finished(key);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace lumora::cell
