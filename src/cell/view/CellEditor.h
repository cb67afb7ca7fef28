#pragma once

#include <QPlainTextEdit>

namespace lumora::cell {

// The in-place editor of a cell: plain text in the cell's font. Enter, Tab and the arrow keys
// at the text's ends finish the edit (the view decides where to go next); Ctrl+Enter breaks
// the line; Escape abandons the edit. Input methods commit into it as into any text field.
class CellEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit CellEditor(QWidget *parent = nullptr);

signals:
    // The user finished: `key` is the key that did it (Qt::Key_Return, Key_Tab, Key_Backtab,
    // Key_Up, Key_Down), so the view can move on.
    void finished(int key);
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace lumora::cell
