#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumora {

// The name dialog ("输入名称") the tree commands ask names with, and the table editor its short
// texts (superscripts, subscripts, sheet labels): a prompt, one labelled edit box holding a
// proposed text, a button inserting a special character, OK and Cancel.
class TFRRemaneForm1 : public QDialog
{
    Q_OBJECT

public:
    static const QString kDefaultPrompt;

    // `prompt` and `label` empty: the usual texts.
    TFRRemaneForm1(const QString &prompt, const QString &label, const QString &text,
                   QWidget *parent = nullptr);
    // The same with its own window caption (empty: "输入名称").
    TFRRemaneForm1(const QString &caption, const QString &prompt, const QString &label,
                   const QString &text, QWidget *parent = nullptr);

    // The edited name, without leading and trailing blanks.
    QString text() const;
    QLineEdit *edit() const { return mEdit; }
    QPushButton *okButton() const { return mOk; }
    QPushButton *cancelButton() const { return mCancel; }

    // Asks modally. True with the new name in `text` when the user confirmed a name that is
    // not empty; false (and `text` unchanged) when cancelled or left empty.
    static bool Execute(QWidget *parent, const QString &prompt, const QString &label, QString &text);
    static bool Execute(QWidget *parent, const QString &caption, const QString &prompt,
                        const QString &label, QString &text);

private:
    QLineEdit *mEdit = nullptr;
    QPushButton *mOk = nullptr;
    QPushButton *mCancel = nullptr;
};

} // namespace lumora
