#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace lumora {

// The multi-line input dialog ("输入内容"): a caption, a label and a memo preset with a text,
// with "确定" and "取消". The table editor edits a cell's note and its comment with it.
class TFRInput : public QDialog
{
    Q_OBJECT

public:
    TFRInput(const QString &caption, const QString &label, const QString &initial, QWidget *parent = nullptr);

    // The memo's text after OK, the initial text after cancel (or while the dialog is open).
    QString answer() const;

    // Shows the dialog modally and returns answer().
    static QString ask(const QString &caption, const QString &label, const QString &initial,
                       QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

private:
    QString mInitial;
};

} // namespace lumora
