#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ServerAddress.h"
#include "store/server/ServerLayout.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace lumora {

// The server dialog of team projects, in two forms sharing the server's fields (host, port,
// database, user, sslmode "prefer"):
//  - Open ("打开服务器工程"): "连接" logs in, checks the server's layout and lists its projects
//    (name, created, created by); "打开" takes the chosen one.
//  - Publish ("发布到服务器"): the new project's name; "发布" logs in and checks the layout.
// The password row shows only once the server has asked for a password (libpq reads ~/.pgpass
// first). A server that cannot be reached, refuses the password, lacks our layout or has
// another version of it is named with the reason, and the dialog stays open. The password is
// never stored.
class TServerProjectForm : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Open, Publish };

    // `last` fills the fields (the last server used; its password is ignored).
    TServerProjectForm(Mode mode, const db::ServerAddress &last, QWidget *parent = nullptr);

    // The server as typed, with the password when one was typed.
    db::ServerAddress address() const;
    // Open: the chosen project (empty when none). Publish: the name typed.
    QString chosenProjectId() const;
    QString chosenProjectName() const;
    void setProjectName(const QString &name);
    // The connection to the database's public schema, open after "连接" (and after an accepted
    // publish form); closed otherwise.
    db::Connection &connection() { return mConnection; }

    // "连接": logs in and checks the layout; in the open form lists the projects. False, after
    // saying why, when that failed.
    bool connectToServer();
    void accept() override;

    // The parts, for tests.
    QLineEdit *hostEdit() const { return mHost; }
    QSpinBox *portEdit() const { return mPort; }
    QLineEdit *databaseEdit() const { return mDatabase; }
    QLineEdit *userEdit() const { return mUser; }
    QLineEdit *passwordEdit() const { return mPassword; }
    QComboBox *sslmodeBox() const { return mSslmode; }
    QLineEdit *nameEdit() const { return mName; }
    QTreeWidget *projectList() const { return mProjects; }
    QPushButton *connectButton() const { return mConnect; }
    QPushButton *okButton() const { return mOk; }
    bool passwordShown() const;

private:
    void showPassword();
    void serverChanged();
    void updateOk();

    Mode mMode;
    QLineEdit *mHost = nullptr;
    QSpinBox *mPort = nullptr;
    QLineEdit *mDatabase = nullptr;
    QLineEdit *mUser = nullptr;
    QLabel *mPasswordLabel = nullptr;
    QLineEdit *mPassword = nullptr;
    QComboBox *mSslmode = nullptr;
    QLineEdit *mName = nullptr;
    QTreeWidget *mProjects = nullptr;
    QPushButton *mConnect = nullptr;
    QPushButton *mOk = nullptr;
    db::Connection mConnection;
    QList<store::server::ServerProjectInfo> mListed;
};

} // namespace lumora
