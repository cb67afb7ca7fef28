// The build makes the sample project anew only while nobody has changed it.
#include "SampleProject.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace lumora;

TEST(SampleStamp, ASampleTheUserChangedOrOpenedIsKept)
{
    test::TempDir dir;
    const QString sample = dir.file(QStringLiteral("示例工程.PST"));
    const QString stamp = dir.file(QStringLiteral(".示例工程.stamp"));
    QString error;
    EXPECT_FALSE(mkdata::sampleChangedSinceMade(sample, stamp)); // nothing there yet

    dir.write(QStringLiteral("示例工程.PST"), "made by the build");
    EXPECT_FALSE(mkdata::sampleChangedSinceMade(sample, stamp)); // no stamp: an older build's
    ASSERT_TRUE(mkdata::writeSampleStamp(sample, stamp, true, &error)) << qPrintable(error);
    EXPECT_FALSE(mkdata::sampleChangedSinceMade(sample, stamp));

    // Open in the program: its working copy is beside it.
    dir.write(QStringLiteral("示例工程.PS$"), "working copy");
    EXPECT_TRUE(mkdata::sampleChangedSinceMade(sample, stamp));
    QFile::remove(dir.file(QStringLiteral("示例工程.PS$")));

    // Saved by the user: kept, and kept again after the next build renewed the stamp.
    dir.write(QStringLiteral("示例工程.PST"), "the clerk's own work");
    EXPECT_TRUE(mkdata::sampleChangedSinceMade(sample, stamp));
    ASSERT_TRUE(mkdata::writeSampleStamp(sample, stamp, false, &error));
    EXPECT_TRUE(mkdata::sampleChangedSinceMade(sample, stamp));
    EXPECT_EQ(test::readAll(sample), QByteArray("the clerk's own work"));
}
