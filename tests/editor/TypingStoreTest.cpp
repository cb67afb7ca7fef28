// When a table being typed into is stored: the schedule as a table of edit times, and the timer
// around it on a real document with a store function that stands for the project store.
#include "cell/TCell.h"
#include "editor/TypingStoreSchedule.h"
#include "editor/ui/TypingStore.h"
#include "platform/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QTest>

#include <vector>

using namespace lumora;

namespace {

// One row of the schedule table: the edit times are fed in order to a fresh schedule, and `due` is
// the time dueAt() must report, with -1 meaning no store is waiting, so pending() must be true
// exactly when `due` is 0 or more.
struct ScheduleCase {
    const char *what;
    std::vector<qint64> edits; // edit times; -1 stands for "stored"
    qint64 due;
};

class ScheduleTable : public ::testing::TestWithParam<ScheduleCase>
{
};

} // namespace

// The table expects a store one second after the last edit, but never later than two seconds after
// the first edit of the run. For {0, 400, 700}: 700 + 1000 = 1700 comes before the cap at 0 +
// 2000, so 1700 is due. For {0, 600, 1200, 1800}: 1800 + 1000 = 2800 passes the cap, so 2000 is
// due.
TEST_P(ScheduleTable, StoresAfterAPauseAndAtTheLatestTwoSecondsOn)
{
    const ScheduleCase &c = GetParam();
    TypingStoreSchedule s;
    // The order of the calls matters, because stored() ends a run. In {0, -1, 2000, 2900, 3800}
    // the run starts again at 2000, so the cap is 4000, and 3800 + 1000 = 4800 is cut back to
    // 4000.
    for (qint64 t : c.edits) {
        if (t < 0)
            s.stored();
        else
            s.edited(t);
    }
    EXPECT_EQ(s.dueAt(), c.due) << c.what;
    EXPECT_EQ(s.pending(), c.due >= 0) << c.what;
}

// In the case {0, 1500, -1, 2100}, only the keystroke at 2100 counts after the store, so 2100 +
// 1000 = 3100.
INSTANTIATE_TEST_SUITE_P(
    Typing, ScheduleTable,
    ::testing::Values(ScheduleCase{"nothing typed", {}, -1},
                      ScheduleCase{"one keystroke: a second later", {5000}, 6000},
                      ScheduleCase{"a pause restarts after each keystroke", {0, 400, 700}, 1700},
                      ScheduleCase{"steady typing: two seconds after the first", {0, 600, 1200, 1800}, 2000},
                      ScheduleCase{"stored: nothing waits", {0, 500, -1}, -1},
                      ScheduleCase{"after a store the next keystroke starts anew", {0, 1500, -1, 2100}, 3100},
                      ScheduleCase{"after a store, steady typing again", {0, -1, 2000, 2900, 3800}, 4000}));

namespace {

// The store function counts its calls and returns whatever `next` holds, so each test chooses the
// outcome of the next store. Members are built in declaration order, so `store` and `table` both
// exist before SetUp connects them.
class TypingStoreTimer : public ::testing::Test
{
protected:
    TypingStore::Result next = TypingStore::Result::Stored;
    int calls = 0;
    // The message is filled only for Failed, so a Stored or Later result reports nothing to `rec`.
    TypingStore store{[this](QString *message) {
        ++calls;
        if (next == TypingStore::Result::Failed)
            *message = QStringLiteral("表格没有保存成功");
        return next;
    }};
    cell::TCell table;
    MessageRecorder rec;
    ScopedMessageService scope{&rec};

    void SetUp() override { store.watch(&table.document()); }
    // Every call rewrites the same cell, so each call is one edit of the watched document.
    void type(const QString &text) { table.SetCellString(1, 1, 0, text); }
};

} // namespace

// The three edits arrive without any event-loop turn between them, so no timer can fire yet. A
// call count of zero right after them shows the store is deferred to the event loop, not run
// inside the edit.
TEST_F(TypingStoreTimer, AStoreRunsFromTheEventLoopOnceForABurstOfEdits)
{
    type(QStringLiteral("一"));
    type(QStringLiteral("一二"));
    type(QStringLiteral("一二三"));
    EXPECT_EQ(calls, 0) << "stored inside the edit";
    EXPECT_TRUE(store.pending());
    // 1300 ms covers the one-second pause after the last edit, which here comes well before the
    // two-second cap.
    QTest::qWait(1300);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(store.pending());
    // No edit, no store.
    QTest::qWait(1300);
    EXPECT_EQ(calls, 1);
}

TEST_F(TypingStoreTimer, AFailureIsToldOnceUntilAStoreSucceedsAndTriedAgainAtTheNextEdit)
{
    next = TypingStore::Result::Failed;
    type(QStringLiteral("a"));
    // Each 1200 ms wait passes the one-second pause, so each edit gets exactly one store attempt.
    QTest::qWait(1200);
    type(QStringLiteral("b"));
    QTest::qWait(1200);
    EXPECT_EQ(calls, 2) << "each edit tries again";
    // Two failed stores in a row produce one error message, not two.
    EXPECT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, QStringLiteral("表格没有保存成功"));
    EXPECT_EQ(rec.last().icon, MsgIcon::Error);

    // A successful store ("c") clears the reported failure, so the failure at "d" is told again: 4
    // calls and 2 messages in all.
    next = TypingStore::Result::Stored;
    type(QStringLiteral("c"));
    QTest::qWait(1200);
    next = TypingStore::Result::Failed;
    type(QStringLiteral("d"));
    QTest::qWait(1200);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(rec.messages().size(), 2) << "a new failure after a success is told again";
}

TEST_F(TypingStoreTimer, NotNowIsTriedAgainShortlyAndANewDocumentIsNoEdit)
{
    next = TypingStore::Result::Later;
    type(QStringLiteral("x"));
    // A Later result is retried after kRetryMs. Waiting 1100 ms plus two retry periods leaves room
    // for the first attempt and at least one retry. EXPECT_GE allows for timer jitter adding more
    // attempts.
    QTest::qWait(1100 + 2 * TypingStore::kRetryMs);
    EXPECT_GE(calls, 2);
    next = TypingStore::Result::Stored;
    QTest::qWait(2 * TypingStore::kRetryMs);
    const int afterStored = calls;
    EXPECT_FALSE(store.pending());

    // Another table loaded into the same document: nothing of it waits to be stored.
    type(QStringLiteral("y"));
    // ResetContent comes after an edit that is still waiting, and it must drop that wait. No store
    // then runs during the following 1300 ms.
    table.ResetContent();
    EXPECT_FALSE(store.pending());
    QTest::qWait(1300);
    EXPECT_EQ(calls, afterStored);
    // Later and Stored results report nothing, so the recorder stays empty throughout this test.
    EXPECT_TRUE(rec.messages().isEmpty());
}
