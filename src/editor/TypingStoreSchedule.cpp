#include "editor/TypingStoreSchedule.h"

#include <algorithm>

namespace lumora {

void TypingStoreSchedule::edited(qint64 now)
{
    if (!mPending) {
        mPending = true;
        mFirstEdit = now;
    }
    mLastEdit = std::max(mLastEdit, now);
}

void TypingStoreSchedule::stored()
{
    mPending = false;
    mFirstEdit = mLastEdit = 0;
}

qint64 TypingStoreSchedule::dueAt() const
{
    if (!mPending)
        return -1;
    return std::min(mLastEdit + kPauseMs, mFirstEdit + kLongestWaitMs);
}

} // namespace lumora
