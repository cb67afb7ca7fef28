#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

namespace lumora {

// The four titles every message box of the program carries.
inline const QString kTitleError = QStringLiteral("错误");
inline const QString kTitleHint = QStringLiteral("提示");
inline const QString kTitleMessage = QStringLiteral("Message");
inline const QString kTitleInfoWindow = QStringLiteral("信息窗口");

enum class MsgIcon { None, Information, Warning, Error, Question };

enum class MsgButton : int {
    None = 0x00,
    Ok = 0x01,
    Cancel = 0x02,
    Yes = 0x04,
    No = 0x08,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
};
Q_DECLARE_FLAGS(MsgButtons, MsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgButtons)

// One modal message box or question as the program asks for it.
struct MsgRequest {
    QString title;
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButton::Ok;
    MsgButton defaultButton = MsgButton::Ok;
};

// One file or folder dialog. The filter uses the "描述|*.EXT|描述|*.A;*.B" form the program's
// dialogs are written with; the service turns it into whatever its toolkit wants.
struct FileDialogRequest {
    enum class Kind { OpenFile, OpenFiles, SaveFile, Directory };
    Kind kind = Kind::OpenFile;
    QString title;
    QString directory;
    QString filter;
    QString proposedName;     // save dialogs: the name offered in the name field
    QString defaultSuffix;    // without the dot
    bool confirmOverwrite = true;
};

// Everything the program shows modally goes through one service: the application installs one
// that uses real dialogs, tests install a recorder that answers from a script. No code below the
// windows ever talks to a dialog class directly.
class MessageService
{
public:
    virtual ~MessageService() = default;

    // Shows a message box and returns the button pressed (the default when none applies).
    virtual MsgButton showMessage(const MsgRequest &request) = 0;

    // Shows a file dialog; returns the chosen paths, empty when cancelled.
    virtual QStringList chooseFiles(const FileDialogRequest &request) = 0;

    // Tells the user something without waiting (status line, hint); may do nothing.
    virtual void notify(const QString &text) { Q_UNUSED(text); }
};

// Turns the "描述|*.A;*.B|…" filter form into Qt's "描述 (*.A *.B);;…" form.
QString toQtFileFilter(const QString &filter);

// The service used by all Msg functions. Never null: before any service is installed, a
// headless one writes the text to standard error and answers with the default button.
MessageService *messageService();

// Installs a service and returns the previous one; nullptr restores the headless service.
MessageService *setMessageService(MessageService *service);

// Installs a service for the lifetime of this object (tests use it around a recorder).
class ScopedMessageService
{
public:
    explicit ScopedMessageService(MessageService *service) : mPrevious(setMessageService(service)) {}
    ~ScopedMessageService() { setMessageService(mPrevious); }
    ScopedMessageService(const ScopedMessageService &) = delete;
    ScopedMessageService &operator=(const ScopedMessageService &) = delete;

private:
    MessageService *mPrevious;
};

// The short forms the program uses everywhere.
namespace Msg {
// "错误" box with the error icon and an OK button.
void error(const QString &text);
// "提示" box with the information icon.
void hint(const QString &text);
// "Message" box with the information icon.
void message(const QString &text);
// "信息窗口" box with the information icon.
void infoWindow(const QString &text);
// Any box; returns the button pressed.
MsgButton box(const QString &title, const QString &text, MsgIcon icon,
              MsgButtons buttons = MsgButton::Ok, MsgButton defaultButton = MsgButton::Ok);
// A question with the question icon; returns the button pressed.
MsgButton question(const QString &title, const QString &text,
                   MsgButtons buttons = MsgButtons(MsgButton::Yes) | MsgButton::No,
                   MsgButton defaultButton = MsgButton::Yes);
// The usual OK/Cancel confirmation: true when OK was pressed.
bool confirm(const QString &title, const QString &text);

// File dialogs: the chosen path, or an empty text when cancelled.
QString openFile(const QString &title, const QString &directory, const QString &filter);
QStringList openFiles(const QString &title, const QString &directory, const QString &filter);
QString saveFile(const QString &title, const QString &directory, const QString &filter,
                 const QString &proposedName = QString(), const QString &defaultSuffix = QString());
QString chooseDirectory(const QString &title, const QString &directory);
} // namespace Msg

} // namespace lumora
