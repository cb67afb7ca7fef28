#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace lumora {

namespace db {
class Connection;
}

// The template library information window ("设置"), for template administrators: the name,
// region and year the library describes itself with (its first D_ModelInfo row). The library's
// sign stays as it is. What is written shows in the library menu the next time the program
// starts.
class TFRModuleinfoForm1 : public QDialog
{
    Q_OBJECT

public:
    // `library` is the working template library's connection (not owned); without a connection
    // the window shows nothing and writes nothing.
    explicit TFRModuleinfoForm1(db::Connection &library, QWidget *parent = nullptr);

    // "确认(&O)": writes the three texts and tells the user when they take effect; a library
    // without a description row or one that cannot be written is reported and left unchanged.
    void confirm();

    QLineEdit *Edit1 = nullptr; // "模板名称"
    QLineEdit *Edit2 = nullptr; // "适用地区"
    QLineEdit *Edit3 = nullptr; // "模板年份"
    QPushButton *OkButton = nullptr;

private:
    db::Connection &mLibrary;
};

} // namespace lumora
