/*
 * Routes every modal message box and file dialog of the program through one installed
 * MessageService, falling back to a built-in headless service while none is installed. The Msg
 * helpers fill a MsgRequest or FileDialogRequest and hand it to messageService(), so swapping the
 * service with setMessageService (or a ScopedMessageService) changes every dialog at once.
 * toQtFileFilter converts the program's pipe-separated filter strings into Qt's form for a service
 * that shows real dialogs.
 */
#include "platform/MessageService.h"

#include <QTextStream>

#include <cstdio>

namespace lumora {

namespace {

// Used when no window is around (command-line use, early start-up): the text goes to standard
// error so that nothing is swallowed, and every question takes its default answer.
class HeadlessMessageService final : public MessageService
{
public:
    // Returning the default button means confirm() yields true here and question() yields Yes
    // unless the caller picks another default.
    MsgButton showMessage(const MsgRequest &request) override
    {
        QTextStream err(stderr);
        err << request.title << QStringLiteral(": ") << request.text << Qt::endl;
        return request.defaultButton;
    }

    // An empty list reads as a cancelled dialog, so the Msg file helpers return an empty path or
    // list.
    QStringList chooseFiles(const FileDialogRequest &) override { return {}; }
};

HeadlessMessageService gHeadless;
// Null means no service is installed; messageService() then falls back to gHeadless.
MessageService *gService = nullptr;

QStringList chooseWith(FileDialogRequest request)
{
    return messageService()->chooseFiles(request);
}

} // namespace

QString toQtFileFilter(const QString &filter)
{
    if (filter.isEmpty())
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are read in label/pattern pairs; a trailing label without patterns is skipped.
    // Example: "Images|*.JPG;*.PNG|All (*.*)|*.*" becomes "Images (*.JPG *.PNG);;All (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Some of the program's filters part patterns with a comma as well ("*.*,*.JPG"); read
        // as one pattern it would match no file at all.
        patterns.replace(QLatin1Char(','), QLatin1Char(' '));
        QString label = parts.at(i);
        // A label that already shows its patterns in brackets keeps them once.
        const int bracket = label.indexOf(QLatin1Char('('));
        // Only a bracket after some text is cut, so a label that begins with "(" stays whole.
        if (bracket > 0)
            label = label.left(bracket).trimmed();
        out << QStringLiteral("%1 (%2)").arg(label, patterns);
    }
    // A filter without any '|' (one part) produces no pair and is passed on unchanged.
    if (parts.size() % 2 == 1 && out.isEmpty())
        return filter;
    return out.join(QStringLiteral(";;"));
}

MessageService *messageService()
{
    return gService ? gService : &gHeadless;
}

MessageService *setMessageService(MessageService *service)
{
    // The previous service is returned so ScopedMessageService can put it back when it ends.
    MessageService *previous = gService;
    gService = service;
    return previous;
}

namespace Msg {

MsgButton box(const QString &title, const QString &text, MsgIcon icon, MsgButtons buttons,
              MsgButton defaultButton)
{
    MsgRequest request;
    request.title = title;
    request.text = text;
    request.icon = icon;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return messageService()->showMessage(request);
}

void error(const QString &text)
{
    box(kTitleError, text, MsgIcon::Error);
}

void hint(const QString &text)
{
    box(kTitleHint, text, MsgIcon::Information);
}

void message(const QString &text)
{
    box(kTitleMessage, text, MsgIcon::Information);
}

void infoWindow(const QString &text)
{
    box(kTitleInfoWindow, text, MsgIcon::Information);
}

MsgButton question(const QString &title, const QString &text, MsgButtons buttons,
                   MsgButton defaultButton)
{
    return box(title, text, MsgIcon::Question, buttons, defaultButton);
}

bool confirm(const QString &title, const QString &text)
{
    // Any button other than OK, including Cancel, gives false.
    return question(title, text, MsgButtons(MsgButton::Ok) | MsgButton::Cancel, MsgButton::Ok)
           == MsgButton::Ok;
}

QString openFile(const QString &title, const QString &directory, const QString &filter)
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::OpenFile;
    r.title = title;
    r.directory = directory;
    r.filter = filter;
    const QStringList chosen = chooseWith(r);
    // Only the first path is used; an empty list gives an empty text.
    return chosen.isEmpty() ? QString() : chosen.first();
}

QStringList openFiles(const QString &title, const QString &directory, const QString &filter)
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::OpenFiles;
    r.title = title;
    r.directory = directory;
    r.filter = filter;
    return chooseWith(r);
}

QString saveFile(const QString &title, const QString &directory, const QString &filter,
                 const QString &proposedName, const QString &defaultSuffix)
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::SaveFile;
    r.title = title;
    r.directory = directory;
    r.filter = filter;
    r.proposedName = proposedName;
    r.defaultSuffix = defaultSuffix;
    const QStringList chosen = chooseWith(r);
    return chosen.isEmpty() ? QString() : chosen.first();
}

QString chooseDirectory(const QString &title, const QString &directory)
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Directory;
    r.title = title;
    r.directory = directory;
    const QStringList chosen = chooseWith(r);
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace Msg

} // namespace lumora
