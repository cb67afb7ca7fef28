#pragma once

#include "platform/MessageService.h"

#include <QQueue>

namespace lumora {

// A message service for tests: it keeps every box and dialog that was shown and answers from a
// script. Boxes without a scripted answer take their default button; dialogs without one are
// cancelled. Install it with ScopedMessageService.
class MessageRecorder final : public MessageService
{
public:
    // Scripts the answer to the next box that is shown.
    void answer(MsgButton button) { mAnswers.enqueue(button); }
    // Scripts the paths returned by the next file dialog (an empty list cancels it).
    void answerFiles(const QStringList &paths) { mFileAnswers.enqueue(paths); }
    void answerFile(const QString &path) { answerFiles(QStringList{path}); }

    MsgButton showMessage(const MsgRequest &request) override;
    QStringList chooseFiles(const FileDialogRequest &request) override;
    void notify(const QString &text) override { mNotes.append(text); }

    const QList<MsgRequest> &messages() const { return mMessages; }
    const QList<FileDialogRequest> &fileDialogs() const { return mFileDialogs; }
    const QStringList &notes() const { return mNotes; }

    // The texts of all boxes shown so far, in order.
    QStringList texts() const;
    // The last box shown; an empty request when none was.
    MsgRequest last() const { return mMessages.isEmpty() ? MsgRequest{} : mMessages.last(); }
    int pendingAnswers() const { return int(mAnswers.size() + mFileAnswers.size()); }
    void clear();

private:
    QQueue<MsgButton> mAnswers;
    QQueue<QStringList> mFileAnswers;
    QList<MsgRequest> mMessages;
    QList<FileDialogRequest> mFileDialogs;
    QStringList mNotes;
};

} // namespace lumora
