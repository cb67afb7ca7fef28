#pragma once

#include "store/ProjectPassword.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace lumora {

// The project password dialog. Its first panel asks for the password of a protected project
// ("要求输入密码:"); its second sets a new one, typed twice ("设置密码:", "重复一遍:") and
// checked before the dialog closes.
class TLoginFrom : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Enter, SetNew };
    // Room a title bar takes besides the title: the window's icon, its buttons, the padding.
    static constexpr int kTitleBarExtras = 160;

    explicit TLoginFrom(Mode mode, QWidget *parent = nullptr);

    // After a wrong entry the label says so.
    void setRetry(bool retry);
    QString password() const;

    QLineEdit *Edit1() const { return mEntry; }
    QLineEdit *Edit2() const { return mNew; }
    QLineEdit *Edit3() const { return mRepeat; }
    QLabel *Label1() const { return mEnterLabel; }

    void accept() override;

private:
    Mode mMode;
    QLabel *mEnterLabel = nullptr;
    QLineEdit *mEntry = nullptr;
    QLineEdit *mNew = nullptr;
    QLineEdit *mRepeat = nullptr;
};

// The password questions of the project store, answered with TLoginFrom.
class LoginDialogPrompt : public PasswordPrompt
{
public:
    explicit LoginDialogPrompt(QWidget *parent = nullptr) : mParent(parent) {}
    void setParent(QWidget *parent) { mParent = parent; }

    bool askPassword(bool retry, QString &entry) override;
    bool askNewPassword(QString &password) override;
    bool askServerPassword(const QString &serverName, bool retry, QString &entry) override;

private:
    QWidget *mParent;
};

} // namespace lumora
