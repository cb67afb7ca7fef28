/*
 * Builds a server dialog whose connection fields are shared by both modes; a login through
 * ServerLogin and a check through ServerLayout fill mConnection and, in open mode, mListed. Each
 * user edit of a connection field reaches serverChanged, which closes the connection and drops the
 * list, so a listed project belongs to the server now shown. mListed and the top-level items of
 * the project list are kept in the same order, so a row index picks the record. updateOk gates the
 * accept button, and accept repeats that check, connecting first in publish mode when no
 * connection is open.
 */
#include "store/ui/TServerProjectForm.h"

#include "base/TextHelpers.h"
#include "platform/MessageService.h"
#include "store/server/ServerLogin.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lumora {

using store::server::ServerLayout;
using store::server::ServerLogin;

namespace {
// Bounds of what the fields take: server names and PostgreSQL identifiers are short.
constexpr int kMaxField = 255;
constexpr int kMaxName = 100;
} // namespace

TServerProjectForm::TServerProjectForm(Mode mode, const db::ServerAddress &last, QWidget *parent)
    : QDialog(parent), mMode(mode)
{
    setObjectName(QStringLiteral("TServerProjectForm"));
    setWindowTitle(mode == Mode::Open ? QStringLiteral("打开服务器工程") : QStringLiteral("发布到服务器"));

    auto *form = new QFormLayout;
    // Each line edit made here is capped at kMaxField and wired to serverChanged, the password
    // included, so retyping the password also closes an open connection and clears the list.
    const auto field = [this](const QString &text, const char *name) {
        auto *edit = new QLineEdit(text, this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(kMaxField);
        connect(edit, &QLineEdit::textEdited, this, &TServerProjectForm::serverChanged);
        return edit;
    };
    mHost = field(last.host, "Host");
    mPort = new QSpinBox(this);
    mPort->setObjectName(QStringLiteral("Port"));
    mPort->setRange(1, 65535);
    // A stored port outside 1..65535 (0 when never set, for example) falls back to 5432, the
    // PostgreSQL default, instead of being clamped by the spin box.
    mPort->setValue(last.port > 0 && last.port < 65536 ? last.port : 5432);
    connect(mPort, &QSpinBox::valueChanged, this, &TServerProjectForm::serverChanged);
    mDatabase = field(last.database, "Database");
    mUser = field(last.user, "User");
    mPassword = field(QString(), "Password");
    mPassword->setEchoMode(QLineEdit::Password);
    mSslmode = new QComboBox(this);
    mSslmode->setObjectName(QStringLiteral("Sslmode"));
    mSslmode->addItems({QStringLiteral("prefer"), QStringLiteral("require"), QStringLiteral("verify-ca"),
                        QStringLiteral("verify-full"), QStringLiteral("disable")});
    // An sslmode the box does not offer, an empty one included, gives findText -1, and the first
    // item, prefer, is chosen.
    const int known = mSslmode->findText(last.sslmode);
    mSslmode->setCurrentIndex(known >= 0 ? known : 0);
    connect(mSslmode, &QComboBox::currentIndexChanged, this, &TServerProjectForm::serverChanged);

    form->addRow(QStringLiteral("服务器:"), mHost);
    form->addRow(QStringLiteral("端口:"), mPort);
    form->addRow(QStringLiteral("数据库:"), mDatabase);
    form->addRow(QStringLiteral("用户:"), mUser);
    mPasswordLabel = new QLabel(QStringLiteral("密码:"), this);
    form->addRow(mPasswordLabel, mPassword);
    form->addRow(QStringLiteral("SSL:"), mSslmode);
    // The password row starts hidden; showPassword reveals it only after a login attempt reports
    // that the server wanted a password.
    mPasswordLabel->hide();
    mPassword->hide();

    mConnect = new QPushButton(QStringLiteral("连接"), this);
    mConnect->setObjectName(QStringLiteral("Connect"));
    connect(mConnect, &QPushButton::clicked, this, [this] { connectToServer(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // Only the open form has the connect button and project list; the publish form keeps mProjects
    // null and only it has mName, so later methods test the mode or the pointer before touching
    // either.
    if (mode == Mode::Open) {
        layout->addWidget(mConnect, 0, Qt::AlignRight);
        mProjects = new QTreeWidget(this);
        mProjects->setObjectName(QStringLiteral("Projects"));
        mProjects->setHeaderLabels({QStringLiteral("工程名称"), QStringLiteral("创建时间"), QStringLiteral("创建人")});
        mProjects->setRootIsDecorated(false);
        mProjects->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        mProjects->setMinimumHeight(160);
        connect(mProjects, &QTreeWidget::itemSelectionChanged, this, &TServerProjectForm::updateOk);
        // A double-click goes through accept, which still refuses when no project is chosen.
        connect(mProjects, &QTreeWidget::itemDoubleClicked, this, &TServerProjectForm::accept);
        layout->addWidget(mProjects);
    } else {
        mConnect->hide();
        auto *nameForm = new QFormLayout;
        mName = new QLineEdit(this);
        mName->setObjectName(QStringLiteral("ProjectName"));
        mName->setMaxLength(kMaxName);
        connect(mName, &QLineEdit::textChanged, this, &TServerProjectForm::updateOk);
        nameForm->addRow(QStringLiteral("工程名称:"), mName);
        layout->addLayout(nameForm);
    }

    auto *buttons = new QDialogButtonBox(this);
    mOk = buttons->addButton(mode == Mode::Open ? QStringLiteral("打开") : QStringLiteral("发布"),
                             QDialogButtonBox::AcceptRole);
    mOk->setObjectName(QStringLiteral("Ok"));
    mOk->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TServerProjectForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TServerProjectForm::reject);
    layout->addWidget(buttons);
    setMinimumWidth(460);
    // Both forms start with the accept button disabled: no project is listed yet, or the name
    // field is empty.
    updateOk();
}

db::ServerAddress TServerProjectForm::address() const
{
    db::ServerAddress a;
    a.host = mHost->text().trimmed();
    a.port = mPort->value();
    a.database = mDatabase->text().trimmed();
    a.user = mUser->text().trimmed();
    // The password is taken as typed, spaces included, while the other text fields are trimmed.
    a.password = mPassword->text();
    a.sslmode = mSslmode->currentText();
    return a;
}

QString TServerProjectForm::chosenProjectId() const
{
    if (mMode != Mode::Open)
        return QString();
    const QTreeWidgetItem *item = mProjects->currentItem();
    // A current item that is no longer selected counts as no choice, so deselecting a project
    // disables the accept button.
    const int row = item ? mProjects->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) : -1;
    // The row bound keeps a lookup inside mListed even if the list and the items fell out of step.
    return row >= 0 && row < mListed.size() && item->isSelected() ? mListed.at(row).id : QString();
}

QString TServerProjectForm::chosenProjectName() const
{
    if (mMode == Mode::Publish)
        return mName->text().trimmed();
    const QString id = chosenProjectId();
    // Looks the name up by the chosen ID; the first project with that ID wins, and no choice gives
    // an empty name.
    for (const auto &project : mListed)
        if (project.id == id)
            return project.name;
    return QString();
}

void TServerProjectForm::setProjectName(const QString &name)
{
    // Does nothing in the open form, where mName is null; the name is cut to kMaxName like typed
    // input.
    if (mName)
        mName->setText(name.left(kMaxName));
}

bool TServerProjectForm::passwordShown() const
{
    // isHidden reflects only the explicit hide and show calls, so the answer holds even before the
    // dialog itself is shown.
    return !mPassword->isHidden();
}

void TServerProjectForm::showPassword()
{
    mPasswordLabel->show();
    mPassword->show();
    mPassword->setFocus();
}

void TServerProjectForm::serverChanged()
{
    // A list read from another server must not be opened on this one.
    mConnection.close();
    mListed.clear();
    if (mProjects)
        mProjects->clear();
    updateOk();
}

void TServerProjectForm::updateOk()
{
    if (mMode == Mode::Open)
        mOk->setEnabled(!chosenProjectId().isEmpty());
    else
        mOk->setEnabled(!mName->text().trimmed().isEmpty());
}

bool TServerProjectForm::connectToServer()
{
    // Each attempt starts from scratch: the previous connection and list are dropped first, so a
    // failed attempt leaves nothing open or listed.
    serverChanged();
    db::ServerAddress server = address();
    const QString failed = QStringLiteral("连接服务器时发生错误: ") + server.displayName();
    if (!server.isValid()) {
        Msg::error(failed + QStringLiteral("\n请填写服务器和数据库。"));
        return false;
    }
    QString why;
    bool wanted = false;
    // When the server asked for a password, the hidden row is revealed so the user can type one
    // and press connect again.
    if (!ServerLogin::open(mConnection, server, QString(), {}, &why, &wanted)) {
        if (wanted)
            showPassword();
        Msg::error(withDetail(failed, why));
        return false;
    }
    if (!ServerLayout::check(mConnection, &why)) {
        // A server that logs in but fails the layout check is not kept open.
        mConnection.close();
        Msg::error(withDetail(failed, why));
        return false;
    }
    if (mMode == Mode::Open) {
        bool ok = false;
        mListed = ServerLayout::projects(mConnection, &ok, &why);
        if (!ok) {
            // The list is emptied again on failure so mListed still matches the empty project
            // list.
            mListed.clear();
            mConnection.close();
            Msg::error(withDetail(failed, why));
            return false;
        }
        // Items are added in mListed order, which is what lets chosenProjectId map a row index
        // back to a record.
        for (const auto &project : std::as_const(mListed)) {
            auto *item = new QTreeWidgetItem(mProjects);
            item->setText(0, project.name);
            item->setText(1, project.created.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
            item->setText(2, project.createdBy);
        }
        // An empty server is a hint, not a failure: the attempt still returns true with nothing to
        // choose.
        if (mListed.isEmpty())
            Msg::hint(QStringLiteral("服务器 %1 上还没有工程。").arg(server.displayName()));
        else
            mProjects->setCurrentItem(mProjects->topLevelItem(0));
    }
    updateOk();
    return true;
}

void TServerProjectForm::accept()
{
    if (mMode == Mode::Open) {
        if (chosenProjectId().isEmpty())
            return;
    } else {
        // The publish form checks its name here as well, with a message, because accept can be
        // reached by the default button without updateOk having enabled it.
        if (mName->text().trimmed().isEmpty()) {
            Msg::error(QStringLiteral("请填写工程名称。"));
            return;
        }
        // Any field edit closed the connection, so publishing after an edit logs in again; a
        // failed login keeps the dialog open.
        if (!mConnection.isOpen() && !connectToServer())
            return;
    }
    QDialog::accept();
}

} // namespace lumora
