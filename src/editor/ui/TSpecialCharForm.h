#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace lumora {

class TAxisServer;

// The special-character dialog "特殊字符" (modal, "双击选取字符"): the categories of the
// special-character file on the left, the first selected; the selected category's characters in
// a grid of 17 columns. A double click on a character, or "选取(&P)", appends it to the collected
// text; "复制(&C)" copies that text; "确认(&O)" (while it is not empty) returns it, "取消(&E)"
// returns nothing. "重装字体" reads the file again and registers the symbol font again. When the
// file gave no category the dialog names the file.
class TSpecialCharForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kColumns = 17;

    explicit TSpecialCharForm(TAxisServer &axis, QWidget *parent = nullptr);

    // The collected text after OK; empty after cancel.
    QString text() const;
    // Opens the dialog over the program's axis service; the text, or empty when cancelled.
    static QString pick(QWidget *parent);

    QListWidget *categoryList() const { return mCategories; }
    QTableWidget *grid() const { return mGrid; }
    QLineEdit *collected() const { return mText; }
    QPushButton *okButton() const { return mOk; }
    QLabel *problemLabel() const { return mProblem; }
    void showCategory(int index);
    void pickCell(int row, int column);

private:
    void fillCategories();

    TAxisServer &mAxis;
    QListWidget *mCategories = nullptr;
    QTableWidget *mGrid = nullptr;
    QLineEdit *mText = nullptr;
    QPushButton *mOk = nullptr;
    QLabel *mProblem = nullptr;
};

} // namespace lumora
