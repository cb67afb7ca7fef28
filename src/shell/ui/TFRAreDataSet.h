#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lumora {

class TAppIni;

namespace db {
class Connection;
}

// The region footer window ("地区特性设置"): the user picks the region the project is built in
// from the working template library's list, sees its footer text, chooses where on the page it
// stands and applies it to the settings; tables made afterwards from templates flagged for the
// region carry the footer. On opening, a library without the region table gets it; a library
// that cannot be written is reported ("Error in …") and only what it holds is listed.
class TFRAreDataSet : public QDialog
{
    Q_OBJECT

public:
    TFRAreDataSet(db::Connection &library, TAppIni &ini, QWidget *parent = nullptr);

    // Shows the chosen region's footer text in "页脚内容:".
    void regionChosen(int index);
    // "应用(&Y)": the footer into the settings at the chosen position; closes.
    void apply();

    QComboBox *ComboBox1 = nullptr;     // "选择地区类型:"
    QComboBox *ComboBox2 = nullptr;     // "页脚位置:": 靠左, 居中, 靠右
    QLineEdit *Edit1 = nullptr;         // "页脚内容:"
    QPushButton *ApplyButton = nullptr; // "应用(&Y)"
    QPushButton *CancelButton = nullptr;

private:
    db::Connection &mLibrary;
    TAppIni &mIni;
};

} // namespace lumora
