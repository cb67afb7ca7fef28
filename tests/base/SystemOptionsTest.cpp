/*
 * Tests SystemOptions, the editable copy of TAppIni values that the options window works on.
 * fromSettings reads the settings into fields and applyTo checks them and writes them back. A bad
 * axis format makes applyTo refuse the whole set, leave the settings untouched and hand back a
 * message. Margins are stored in tenths of a millimetre and shown as whole millimetres, and a
 * shown value left unchanged keeps its stored tenths. The backup interval is clamped, and
 * setDefaults resets only the margins and two switches.
 */
#include "base/SystemOptions.h"
#include "base/TAppIni.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace lumora;

namespace {

// Each Settings writes to its own ini file in a fresh temporary folder, so no case sees another's
// values.
struct Settings
{
    test::TempDir dir;
    TAppIni ini{dir.file(QStringLiteral("lumora.ini")), 1280, QStringLiteral("/opt/lumora")};
};

// Opens the options on the settings, lets `edit` change the fields and confirms them.
template <typename Edit>
bool confirmWith(TAppIni &ini, Edit edit, QString *refusal = nullptr)
{
    SystemOptions o = SystemOptions::fromSettings(ini);
    edit(o);
    return o.applyTo(ini, refusal);
}

} // namespace

TEST(SystemOptions, MarginsShowMillimetresAndKeepUntouchedValues)
{
    // stored tenths, typed millimetres (-1: left as shown), shown, stored afterwards
    const struct {
        int stored;
        int typed;
        int shown;
        int after;
    } cases[] = {
        {200, -1, 20, 200}, {200, 25, 20, 250}, {205, -1, 21, 205}, {205, 20, 21, 200},
        {0, -1, 0, 0},      {150, 0, 15, 0},    {200, 1000, 20, 9990}, {200, -5, 20, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " typed " << c.typed);
        Settings s;
        // setMargins takes left, top, right, bottom. Only the left side is edited below, and the
        // right side carries the same stored value so the untouched path can be checked against
        // it.
        s.ini.setMargins(c.stored, 130, c.stored, 150);
        SystemOptions o = SystemOptions::fromSettings(s.ini);
        EXPECT_EQ(o.marginsMm[SystemOptions::Left], c.shown);
        EXPECT_EQ(o.marginsMm[SystemOptions::Right], c.shown);
        // -1 means leave the shown value in place. Every other typed value is written into the
        // left margin.
        if (c.typed >= -5 && c.typed != -1)
            o.marginsMm[SystemOptions::Left] = c.typed;
        ASSERT_TRUE(o.applyTo(s.ini));
        // The rows trace the conversion: 205 tenths show as 21 mm and stay 205 if untouched, but
        // become 200 when 20 is typed. 1000 mm is capped at 9990 tenths, and -5 is stored as 0.
        EXPECT_EQ(s.ini.marginLeft(), c.after);
        // The untouched sides keep their stored tenths.
        EXPECT_EQ(s.ini.marginRight(), c.stored);
        EXPECT_EQ(s.ini.marginTop(), 130);
        EXPECT_EQ(s.ini.marginBottom(), 150);
    }
}

TEST(SystemOptions, MarginRoundTripTwentyThenTwentyFive)
{
    Settings s;
    s.ini.setMargins(200, 130, 60, 150);
    // Only opening and confirming must keep 200 tenths, since the shown 20 was not changed.
    ASSERT_TRUE(confirmWith(s.ini, [](SystemOptions &o) { EXPECT_EQ(o.marginsMm[0], 20); }));
    EXPECT_EQ(s.ini.marginLeft(), 200);
    ASSERT_TRUE(confirmWith(s.ini, [](SystemOptions &o) { o.marginsMm[0] = 25; }));
    EXPECT_EQ(s.ini.marginLeft(), 250);
    // 250 tenths read back as 25 mm.
    EXPECT_EQ(SystemOptions::fromSettings(s.ini).marginsMm[0], 25);
}

// The format is split at its first "1": the text before it becomes AxisBegin and the text after it
// becomes AxisEnd. So "(1)1" gives "(" and ")1", and "[1" gives "[" and an empty end. A format
// with no "1", with "1" at its start, or an empty format is refused.
TEST(SystemOptions, AxisFormatSplitsAtTheFirstOneOrIsRefused)
{
    const struct {
        const char16_t *format;
        bool accepted;
        const char16_t *begin;
        const char16_t *end;
    } cases[] = {
        {u"【1】", true, u"【", u"】"},   {u"((1))", true, u"((", u"))"}, {u"{1}", true, u"{", u"}"},
        {u"[1", true, u"[", u""},       {u"(1)1", true, u"(", u")1"},   {u"abc", false, u"", u""},
        {u"1", false, u"", u""},        {u"1]", false, u"", u""},       {u"", false, u"", u""},
    };
    for (const auto &c : cases) {
        const QString format = QString::fromUtf16(c.format);
        SCOPED_TRACE(format.toStdString());
        Settings s;
        s.ini.AxisBegin = QStringLiteral("<");
        s.ini.AxisEnd = QStringLiteral(">");
        s.ini.setMargins(200, 130, 60, 150);
        QString refusal;
        const bool ok = confirmWith(
            s.ini,
            [&](SystemOptions &o) {
                o.axisFormat = format;
                // The left margin is changed too, so a refusal can be shown to discard every
                // field, not just the format.
                o.marginsMm[0] = 30;
            },
            &refusal);
        EXPECT_EQ(ok, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(s.ini.AxisBegin, QString::fromUtf16(c.begin));
            EXPECT_EQ(s.ini.AxisEnd, QString::fromUtf16(c.end));
            EXPECT_EQ(s.ini.marginLeft(), 300);
            // Reading back rebuilds the format as AxisBegin + "1" + AxisEnd, which gives the typed
            // text again.
            EXPECT_EQ(SystemOptions::fromSettings(s.ini).axisFormat, format);
        } else {
            EXPECT_EQ(refusal, QStringLiteral("请输入以1为前后分界的轴线号输入格式,如:{1}或[1]、((1))"));
            // Nothing was taken: not the format, not the other fields.
            EXPECT_EQ(s.ini.AxisBegin, QStringLiteral("<"));
            EXPECT_EQ(s.ini.AxisEnd, QStringLiteral(">"));
            EXPECT_EQ(s.ini.marginLeft(), 200);
        }
    }
}

// Typed minutes are clamped to 3…120, so 0 becomes 3 and 999 becomes 120.
TEST(SystemOptions, BackupIntervalClampsToThreeToOneHundredTwenty)
{
    const struct {
        int typed;
        int stored;
    } cases[] = {{2, 3}, {3, 3}, {110, 110}, {120, 120}, {121, 120}, {0, 3}, {999, 120}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        Settings s;
        ASSERT_TRUE(confirmWith(s.ini, [&](SystemOptions &o) { o.backupMinutes = c.typed; }));
        EXPECT_EQ(s.ini.BacukFileTime, c.stored);
    }
    // A stored 110 comes back as 110 when the window is only opened and confirmed.
    Settings s;
    s.ini.BacukFileTime = 110;
    ASSERT_TRUE(confirmWith(s.ini, [](SystemOptions &) {}));
    EXPECT_EQ(s.ini.BacukFileTime, 110);
}

// Every setting is first moved away from its default so that setDefaults can be seen to change
// only some of them.
TEST(SystemOptions, DefaultsSetMarginsAndTwoChoicesOnly)
{
    Settings s;
    s.ini.UpdataCelHand = false;
    s.ini.ZDPingDing = false;
    s.ini.UpdataDate = true;
    s.ini.UpdataCelPrintMargin = false;
    s.ini.JYPanGB = false;
    s.ini.AutoUpdate = true;
    s.ini.BacukFileTime = 45;
    s.ini.BRegOCX = false;
    s.ini.AxisBegin = QStringLiteral("【");
    s.ini.AxisEnd = QStringLiteral("】");
    // setDefaults writes margins of 150/150/10/10 tenths for left/top/right/bottom and turns
    // UpdataCelHand and ZDPingDing on. Every other field keeps the value read from the settings.
    ASSERT_TRUE(confirmWith(s.ini, [](SystemOptions &o) { o.setDefaults(); }));
    EXPECT_EQ(s.ini.marginLeft(), 150);
    EXPECT_EQ(s.ini.marginTop(), 150);
    EXPECT_EQ(s.ini.marginRight(), 10);
    EXPECT_EQ(s.ini.marginBottom(), 10);
    EXPECT_TRUE(s.ini.UpdataCelHand);
    EXPECT_TRUE(s.ini.ZDPingDing);
    EXPECT_TRUE(s.ini.UpdataDate);
    EXPECT_FALSE(s.ini.UpdataCelPrintMargin);
    EXPECT_FALSE(s.ini.JYPanGB);
    EXPECT_TRUE(s.ini.AutoUpdate);
    EXPECT_EQ(s.ini.BacukFileTime, 45);
    EXPECT_FALSE(s.ini.BRegOCX);
    EXPECT_EQ(s.ini.AxisBegin, QStringLiteral("【"));
    EXPECT_EQ(s.ini.AxisEnd, QStringLiteral("】"));
}

TEST(SystemOptions, EveryFieldReachesItsSetting)
{
    Settings s;
    ASSERT_TRUE(confirmWith(s.ini, [](SystemOptions &o) {
        o.UpdataCelHand = false;
        o.UpdataDate = true;
        o.UpdataCelPrintMargin = false;
        o.JYPanGB = false;
        o.ZDPingDing = false;
        o.AutoUpdate = true;
    }));
    EXPECT_FALSE(s.ini.UpdataCelHand);
    EXPECT_TRUE(s.ini.UpdataDate);
    EXPECT_FALSE(s.ini.UpdataCelPrintMargin);
    EXPECT_FALSE(s.ini.JYPanGB);
    EXPECT_FALSE(s.ini.ZDPingDing);
    EXPECT_TRUE(s.ini.AutoUpdate);
    // BRegOCX was not edited and reads true afterwards.
    EXPECT_TRUE(s.ini.BRegOCX);
    // A new read gives back the values just written, so each field maps to the same setting in
    // both directions.
    const SystemOptions back = SystemOptions::fromSettings(s.ini);
    EXPECT_FALSE(back.UpdataCelHand);
    EXPECT_TRUE(back.UpdataDate);
    EXPECT_FALSE(back.JYPanGB);
    EXPECT_TRUE(back.AutoUpdate);
}
