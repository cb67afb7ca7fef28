/*
 * Records message and file-dialog requests instead of showing them, answering each from a queue of
 * preset replies in order; when a queue is empty, a message gets its default button and a file
 * dialog gets no files.
 */
#include "platform/MessageRecorder.h"

namespace lumora {

MsgButton MessageRecorder::showMessage(const MsgRequest &request)
{
    mMessages.append(request);
    if (!mAnswers.isEmpty())
        return mAnswers.dequeue();
    return request.defaultButton;
}

QStringList MessageRecorder::chooseFiles(const FileDialogRequest &request)
{
    mFileDialogs.append(request);
    if (!mFileAnswers.isEmpty())
        return mFileAnswers.dequeue();
    return {};
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const MsgRequest &m : mMessages)
        out << m.text;
    return out;
}

void MessageRecorder::clear()
{
    mAnswers.clear();
    mFileAnswers.clear();
    mMessages.clear();
    mFileDialogs.clear();
    // Answer queues, recorded requests and notes are all cleared, so one run's leftover answers
    // cannot reach the next.
    mNotes.clear();
}

} // namespace lumora
