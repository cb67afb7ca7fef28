/*
 * Tests TMru, a fixed-size list of recent entries that writes them into a parent QMenu as
 * checkable-free actions. Add puts an entry on top, moves an entry that is already listed up to
 * the top, and drops the oldest once the list is full. Blank entries keep their slot but get no
 * visible item. Captions are "&<slot> <text>" with any "&" in the text doubled, and triggering an
 * item emits entryChosen with its slot.
 */
#include "base/ui/TMru.h"
#include "platform/MessageRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

using namespace lumora;

namespace {

// Collects every slot, blank ones included, so positions can be compared directly.
QStringList entries(const TMru &mru)
{
    QStringList out;
    for (int p = 0; p < TMru::kSize; ++p)
        out << mru.entry(p);
    return out;
}

QStringList shownCaptions(const QMenu &menu)
{
    return test::visibleCaptions(menu);
}

} // namespace

TEST(TMru, AddWithoutMenuReportsError)
{
    MessageRecorder rec;
    ScopedMessageService scope(&rec);
    TMru mru;
    // With no parent menu, Add fails and reports through the message service. The scoped service
    // sends that report to the recorder.
    EXPECT_FALSE(mru.Add(QStringLiteral("a")));
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("Error in TMru.InsertToMenu")});
}

TEST(TMru, OrderAndCaptions)
{
    QMenu menu;
    TMru mru;
    mru.setParentMenu(&menu);
    mru.Add(QStringLiteral("A"));
    mru.Add(QStringLiteral("B"));
    mru.Add(QStringLiteral("C"));
    EXPECT_EQ(shownCaptions(menu),
              (QStringList{QStringLiteral("&0 C"), QStringLiteral("&1 B"), QStringLiteral("&2 A")}));

    // Adding the top entry again changes nothing; a project opened twice shows once.
    mru.Add(QStringLiteral("C"));
    // Re-adding "C" while it is already on top leaves exactly three items.
    EXPECT_EQ(shownCaptions(menu).size(), 3);
}

TEST(TMru, MovesFoundEntryToTopAndDropsOldest)
{
    QMenu menu;
    TMru mru;
    mru.setParentMenu(&menu);
    // Adding from E9 down to E0 fills all ten slots, with the last one added in slot 0.
    for (int i = 9; i >= 0; --i)
        mru.Add(QStringLiteral("E%1").arg(i)); // E0 ends on top
    EXPECT_EQ(mru.entry(0), QStringLiteral("E0"));
    EXPECT_EQ(mru.entry(9), QStringLiteral("E9"));

    mru.Add(QStringLiteral("E4")); // from position 4 to the top; 0 … 3 move down
    EXPECT_EQ(entries(mru), (QStringList{QStringLiteral("E4"), QStringLiteral("E0"), QStringLiteral("E1"),
                                         QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E5"),
                                         QStringLiteral("E6"), QStringLiteral("E7"), QStringLiteral("E8"),
                                         QStringLiteral("E9")}));

    mru.Add(QStringLiteral("NEW")); // an eleventh entry drops the one at position 9
    EXPECT_EQ(mru.entry(0), QStringLiteral("NEW"));
    EXPECT_EQ(mru.entry(9), QStringLiteral("E8"));
    EXPECT_FALSE(entries(mru).contains(QStringLiteral("E9")));
}

TEST(TMru, BlankEntriesAreKeptButNeverShown)
{
    QMenu menu;
    TMru mru;
    mru.setParentMenu(&menu);
    mru.Add(QStringLiteral("A"));
    mru.Add(QStringLiteral("  "));
    mru.Add(QStringLiteral("B & C"));
    // The blank entry still takes slot 1, so "A" is numbered &2. Numbers follow slots, not the
    // visible order.
    EXPECT_EQ(shownCaptions(menu), (QStringList{QStringLiteral("&0 B && C"), QStringLiteral("&2 A")}));
}

TEST(TMru, VisibleSwitchAndChoosing)
{
    QMenu menu;
    TMru mru;
    mru.setParentMenu(&menu);
    mru.Add(QStringLiteral("A"));
    mru.Add(QStringLiteral("B"));
    // Hiding the list hides its items without clearing the entries, so showing it again brings
    // both back.
    mru.setVisible(false);
    EXPECT_TRUE(shownCaptions(menu).isEmpty());
    mru.setVisible(true);
    EXPECT_EQ(shownCaptions(menu).size(), 2);

    QSignalSpy chosen(&mru, &TMru::entryChosen);
    // Choosing an item reports its slot and does not reorder the list: "A" is still in slot 1.
    mru.itemAt(1)->trigger();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().first().toInt(), 1);
    EXPECT_EQ(mru.entry(1), QStringLiteral("A"));
}
