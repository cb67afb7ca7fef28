/*
 * Tests for TAppIni, which reads its settings from an INI file through QSettings when constructed
 * and writes them back when destroyed. Each test starts from a temporary folder and either lets
 * TAppIni create the file or seeds raw keys first with writeRaw. The constructor's second argument
 * is a screen width from which the template width default is derived, and the third is recorded as
 * AppPath. The tests cover defaults, a full round trip, clamping and fallback for bad stored
 * values, recent-project filtering, and search words.
 */
#include "base/TAppIni.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSettings>

using namespace lumora;

namespace {

// Key prefix under which every TAppIni value sits; raw reads and writes here must prepend it or
// they miss the values TAppIni uses.
const QString kSection = QStringLiteral("Software/Lumora建筑工程资料制作与管理软件 V4.06/recentProjectSectionV4/");

// Writes raw values into an INI file the way an earlier run (or a damaged file) left them.
void writeRaw(const QString &ini, const QList<std::pair<const char *, QVariant>> &values)
{
    QSettings s(ini, QSettings::IniFormat);
    for (const auto &[name, value] : values)
        s.setValue(kSection + QString::fromLatin1(name), value);
    // Flushed before returning so that a TAppIni constructed next on the same path reads these
    // values.
    s.sync();
}

} // namespace

TEST(TAppIni, FirstRunTakesDefaults)
{
    test::TempDir dir;
    // No file exists yet, so every value comes from defaults; with a width of 1280 the template
    // width is 1280 × 0.4 = 512.
    const TAppIni ini(dir.file(QStringLiteral("lumora.ini")), 1280, QStringLiteral("/opt/lumora"));
    EXPECT_EQ(ini.TV_TemplateWidth, 512); // 40 % of the screen
    EXPECT_EQ(ini.WorkingMode, 0);
    EXPECT_EQ(ini.BacukFileTime, 30);
    EXPECT_EQ(ini.marginLeft(), 200);
    EXPECT_EQ(ini.marginTop(), 130);
    EXPECT_EQ(ini.marginRight(), 60);
    EXPECT_EQ(ini.marginBottom(), 150);
    EXPECT_FALSE(ini.CanChangCel);
    EXPECT_TRUE(ini.UpdataCelHand);
    EXPECT_TRUE(ini.UpdataCelPrintMargin);
    EXPECT_TRUE(ini.ZDPingDing);
    EXPECT_FALSE(ini.SuperMan);
    EXPECT_TRUE(ini.JYPanGB);
    EXPECT_TRUE(ini.BRegOCX);
    EXPECT_EQ(ini.AxisBegin, QStringLiteral("["));
    EXPECT_EQ(ini.AxisEnd, QStringLiteral("]"));
    EXPECT_TRUE(ini.FootL.isEmpty());
    EXPECT_TRUE(ini.FileListVisible);
    EXPECT_EQ(ini.CURPJID, 0);
    for (const QString &f : ini.FileList)
        EXPECT_TRUE(f.isEmpty());
    // The search words and recent files start empty, and the key name ends with the recent-project
    // section.
    EXPECT_TRUE(ini.sKeyName().endsWith(QStringLiteral("recentProjectSectionV4")));
}

TEST(TAppIni, RoundTripKeepsEveryValue)
{
    test::TempDir dir;
    const QString file = dir.file(QStringLiteral("lumora.ini"));
    {
        // Scoped so the destructor writes the file before the second instance reads it.
        TAppIni ini(file, 1000, QStringLiteral("/r"));
        ini.WorkingMode = 2;
        ini.TV_TemplateWidth = 333;
        ini.setMargins(150, 100, 50, 120);
        ini.BacukFileTime = 45;
        ini.CanChangCel = true;
        ini.UpdataCelHand = false;
        ini.SuperMan = true;
        ini.JYPanGB = false;
        ini.AxisBegin = QStringLiteral("(");
        ini.FootM = QStringLiteral("第 &P 页");
        ini.NearFile = QStringLiteral("/home/u/工程.PST");
        ini.FileList[0] = QStringLiteral("/home/u/工程.PST");
        ini.TVsearchWord[3] = QStringLiteral("模板");
        ini.CURPJID = 7; // not stored
    } // written when destroyed
    const TAppIni again(file, 1000, QStringLiteral("/r"));
    EXPECT_EQ(again.WorkingMode, 2);
    EXPECT_EQ(again.TV_TemplateWidth, 333);
    EXPECT_EQ(again.MarginRect, QRect(150, 100, 50, 120));
    EXPECT_EQ(again.BacukFileTime, 45);
    EXPECT_TRUE(again.CanChangCel);
    EXPECT_FALSE(again.UpdataCelHand);
    EXPECT_TRUE(again.SuperMan);
    EXPECT_FALSE(again.JYPanGB);
    EXPECT_EQ(again.AxisBegin, QStringLiteral("("));
    EXPECT_EQ(again.FootM, QStringLiteral("第 &P 页"));
    EXPECT_EQ(again.NearFile, QStringLiteral("/home/u/工程.PST"));
    EXPECT_EQ(again.FileList[0], QStringLiteral("/home/u/工程.PST"));
    EXPECT_EQ(again.TVsearchWord[3], QStringLiteral("模板"));
    // CURPJID was set to 7 but is not written, so a fresh load gives 0.
    EXPECT_EQ(again.CURPJID, 0);
    QSettings raw(file, QSettings::IniFormat);
    // AppPath is written from the constructor's third argument, not from a field set above.
    EXPECT_EQ(raw.value(kSection + QStringLiteral("AppPath")).toString(), QStringLiteral("/r"));
}

TEST(TAppIni, GarbageAndOutOfRangeValuesStartWithDefaultsOrClamped)
{
    test::TempDir dir;
    const QString file = dir.file(QStringLiteral("lumora.ini"));
    // Values that are too small, non-numeric, negative, huge, or non-boolean, as a hand-edited or
    // damaged file could hold.
    writeRaw(file, {{"TV_TemplateWidth", 20},
                    {"BacukFileTime", QStringLiteral("abc")},
                    {"WorkingMode", -4},
                    {"DefMarginLeft200", -50},
                    {"DefMarginTop130", 999999},
                    {"DefMarginRight60", QStringLiteral("1e9")},
                    {"SuperMan", QStringLiteral("maybe")},
                    {"CanChangCel", QStringLiteral("1")},
                    {"ZDPingDing", 0}});
    const TAppIni ini(file, 1280, QString());
    // A stored width of 20 comes back as 35, so a lower bound applies rather than the 40 %
    // default.
    EXPECT_EQ(ini.TV_TemplateWidth, 35);
    EXPECT_EQ(ini.BacukFileTime, 30);
    EXPECT_EQ(ini.WorkingMode, 0);
    // Out-of-range or unparsable margins fall back to their defaults instead of being clamped.
    EXPECT_EQ(ini.marginLeft(), 200);
    EXPECT_EQ(ini.marginTop(), 130);
    EXPECT_EQ(ini.marginRight(), 60);
    // The text "maybe" reads as false, while "1" and 0 read as true and false.
    EXPECT_FALSE(ini.SuperMan);
    EXPECT_TRUE(ini.CanChangCel);
    EXPECT_FALSE(ini.ZDPingDing);

    // A file that is not an INI file at all.
    const QString junk = dir.write(QStringLiteral("junk.ini"), QByteArray("\x00\xff[[[=\n\x01", 9));
    // An unreadable file gives defaults, with the width derived from 800: 800 × 0.4 = 320.
    const TAppIni fromJunk(junk, 800, QString());
    EXPECT_EQ(fromJunk.BacukFileTime, 30);
    EXPECT_EQ(fromJunk.TV_TemplateWidth, 320);
}

TEST(TAppIni, BackupIntervalIsClampedTo3To120)
{
    // Pairs of stored minutes and expected result; 0 and -7 rise to 3, and 500 drops to 120.
    const std::pair<int, int> cases[] = {{0, 3}, {1, 3}, {3, 3}, {30, 30}, {120, 120}, {500, 120}, {-7, 3}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(TAppIni::clampBackupMinutes(in), out) << in;
}

TEST(TAppIni, RecentProjectsAreFilteredAtLoad)
{
    test::TempDir dir;
    const QString a = dir.write(QStringLiteral("A.PST"), "x");
    const QString b = dir.write(QStringLiteral("B.PST"), "x");
    const QString ini = dir.file(QStringLiteral("lumora.ini"));
    QString aOtherCase = a;
    aOtherCase.replace(QStringLiteral("A.PST"), QStringLiteral("a.pst"));
    // Entry 2 names the existing A again in other letters (its file exists only under the name
    // as written when the file system ignores case; here we make it exist).
    dir.write(QStringLiteral("a.pst"), "x");
    // Entries 1 and 4 are the same missing path, and entry 2 differs from entry 0 only in letter
    // case.
    writeRaw(ini, {{"FileList0", a},
                   {"FileList1", QStringLiteral("/gone/old.PST")},
                   {"FileList2", aOtherCase},
                   {"FileList3", b},
                   {"FileList4", QStringLiteral("/gone/old.PST")}});
    const TAppIni loaded(ini, 1000, QString());
    EXPECT_EQ(loaded.FileList[0], a);
    EXPECT_EQ(loaded.FileList[1], QStringLiteral("/gone/old.PST"));
    // Only the case variant of A is removed; both copies of the missing path remain, at slots 1
    // and 3.
    EXPECT_EQ(loaded.FileList[2], b); // the duplicate dropped out, later ones moved up
    EXPECT_EQ(loaded.FileList[3], QStringLiteral("/gone/old.PST")); // missing files pass
    EXPECT_TRUE(loaded.FileList[9].isEmpty());
}

TEST(TAppIni, BlankSearchWordLeavesStoredValue)
{
    test::TempDir dir;
    const QString ini = dir.file(QStringLiteral("lumora.ini"));
    writeRaw(ini, {{"TVsearchWord0", QStringLiteral("钢筋")}});
    {
        TAppIni s(ini, 1000, QString());
        // A cleared slot is not written, so the value seeded earlier stays in the file while slot
        // 1 gets the new word.
        s.TVsearchWord[0].clear();
        s.TVsearchWord[1] = QStringLiteral("混凝土");
    }
    QSettings raw(ini, QSettings::IniFormat);
    EXPECT_EQ(raw.value(kSection + QStringLiteral("TVsearchWord0")).toString(), QStringLiteral("钢筋"));
    EXPECT_EQ(raw.value(kSection + QStringLiteral("TVsearchWord1")).toString(), QStringLiteral("混凝土"));
}
