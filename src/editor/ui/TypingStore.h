#pragma once

#include "editor/TypingStoreSchedule.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

namespace lumora {

namespace cell {
class CellDocument;
}

// Keeps the shown table in the working copy while it is typed into, so that a crash or a
// killed program loses at most the last two seconds of typing. Every change of the watched
// document (an edit, an undo, a redo) is noted; when TypingStoreSchedule says it is due, the
// store function given by the owner runs from the event loop, never inside the keystroke that
// made the change. The store function is the one that stores a table when it is left, so the
// same rules hold (read-only and unreadable tables are never stored); it leaves the table
// "modified", its undo history and any open in-place edit as they are.
//
// A store that fails is told to the user once (until a store succeeds again) and is tried
// again at the next edit; the table keeps everything typed.
class TypingStore : public QObject
{
    Q_OBJECT

public:
    enum class Result {
        Stored,  // stored, or nothing of it may be stored (read-only, nothing changed)
        Failed,  // not stored; `message` says so in the user's words
        Later,   // not now (another write or a tree walk is under way): try again shortly
    };
    using StoreFunction = std::function<Result(QString *message)>;

    explicit TypingStore(StoreFunction store, QObject *parent = nullptr);

    // Watches `document` (not owned). Watching the same document again changes nothing.
    void watch(cell::CellDocument *document);
    // Forgets the waiting edits: the table was stored by leaving it, or another one is shown.
    void clear();
    // True while edits wait to be stored.
    bool pending() const { return mSchedule.pending(); }
    // How long a "not now" waits before the next try.
    static constexpr int kRetryMs = 250;

private:
    void edited();
    void arm();
    void due();

    StoreFunction mStore;
    TypingStoreSchedule mSchedule;
    QElapsedTimer mClock;
    QTimer mTimer;
    QPointer<cell::CellDocument> mDocument;
    QMetaObject::Connection mChanged;
    QMetaObject::Connection mReplaced;
    bool mStoring = false;
    bool mFailureTold = false;
};

} // namespace lumora
