#pragma once

#include <QtGlobal>

namespace lumora {

// When the table being typed into is stored into the working copy. After an edit the table is
// stored once typing pauses (kPauseMs without an edit), and while typing goes on without such a
// pause, kLongestWaitMs after the first edit not yet stored, so that a steady typist is stored
// about every two seconds and a crash never takes more than that. Nothing is due until the
// next edit after a store, or after a store that failed (the next edit tries again).
//
// Times are milliseconds of any steady clock; the schedule only compares them.
class TypingStoreSchedule
{
public:
    static constexpr qint64 kPauseMs = 1000;
    static constexpr qint64 kLongestWaitMs = 2000;

    // An edit at `now`.
    void edited(qint64 now);
    // The table was stored, or the store was tried and failed, at `now`: what was typed
    // until then is no longer waiting. Edits after that wait again.
    void stored();
    // Forgets what is waiting (another table is shown, or leaving the table stored it).
    void clear() { stored(); }

    // True while an edit waits to be stored.
    bool pending() const { return mPending; }
    // The time the waiting edits are due to be stored; -1 when nothing waits.
    qint64 dueAt() const;

private:
    bool mPending = false;
    qint64 mFirstEdit = 0;
    qint64 mLastEdit = 0;
};

} // namespace lumora
