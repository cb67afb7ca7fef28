#include "editor/ui/TypingStore.h"

#include "cell/CellDocument.h"
#include "platform/MessageService.h"

#include <algorithm>

namespace lumora {

TypingStore::TypingStore(StoreFunction store, QObject *parent)
    : QObject(parent), mStore(std::move(store))
{
    mClock.start();
    mTimer.setSingleShot(true);
    mTimer.setTimerType(Qt::PreciseTimer);
    connect(&mTimer, &QTimer::timeout, this, &TypingStore::due);
}

void TypingStore::watch(cell::CellDocument *document)
{
    if (document == mDocument)
        return;
    disconnect(mChanged);
    disconnect(mReplaced);
    clear();
    mDocument = document;
    if (!document)
        return;
    mChanged = connect(document, &cell::CellDocument::changed, this, &TypingStore::edited);
    // A new book (a table loaded or reset) is not an edit of the one that waited.
    mReplaced = connect(document, &cell::CellDocument::replaced, this, &TypingStore::clear);
}

void TypingStore::clear()
{
    mSchedule.clear();
    mTimer.stop();
}

void TypingStore::edited()
{
    mSchedule.edited(mClock.elapsed());
    arm();
}

void TypingStore::arm()
{
    const qint64 due = mSchedule.dueAt();
    if (due < 0) {
        mTimer.stop();
        return;
    }
    mTimer.start(int(std::clamp<qint64>(due - mClock.elapsed(), 0, TypingStoreSchedule::kLongestWaitMs)));
}

void TypingStore::due()
{
    if (!mSchedule.pending())
        return;
    if (mStoring) {
        // A message of the store is still open: its event loop brought us here.
        mTimer.start(kRetryMs);
        return;
    }
    if (mClock.elapsed() < mSchedule.dueAt()) {
        arm();
        return;
    }
    mStoring = true;
    QString message;
    const Result result = mStore ? mStore(&message) : Result::Stored;
    mStoring = false;
    switch (result) {
    case Result::Later:
        mTimer.start(kRetryMs);
        return;
    case Result::Stored:
        mSchedule.stored();
        mFailureTold = false;
        // Edits made while a message of the store was open still wait.
        return;
    case Result::Failed:
        // Tried again at the next edit; said once until a store succeeds.
        mSchedule.stored();
        if (!mFailureTold) {
            mFailureTold = true;
            mStoring = true;
            Msg::error(message);
            mStoring = false;
        }
        return;
    }
}

} // namespace lumora
