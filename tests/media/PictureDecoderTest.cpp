// Reading picture files within bounds: the kind from the content, EXIF orientation, the size
// refused from the header, damaged and missing files named; and the order of a folder's
// pictures for stepping through them.
#include "PictureFixtures.h"

#include "media/PictureDecoder.h"
#include "media/PictureFolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImageReader>

using namespace lumora;
using namespace lumora::media;

TEST(PictureDecoder, ReadsEveryKindByItsContent)
{
    test::TempDir dir;
    const QImage picture = test::quarters(40, 30);
    struct Case {
        const char *name;
        const char *writeAs;
        const char *kind;
    };
    // The extension is only a hint: the content decides, whatever the letter case.
    const Case cases[] = {
        {"photo.JPEG", "JPEG", "jpeg"}, {"photo.jpg", "JPEG", "jpeg"}, {"scan.bmp", "BMP", "bmp"},
        {"plan.png", "PNG", "png"},     {"scan.TIF", "TIFF", "tiff"},
        {"site.webp", "WEBP", "webp"},  {"really-png.jpg", "PNG", "png"},
        {"no-extension", "PNG", "png"},
    };
    // The reader's process-wide allocation limit is raised for a read only.
    const int programLimit = QImageReader::allocationLimit();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.write(QString::fromLatin1(c.name), test::encoded(picture, c.writeAs));
        const PictureDecoder::Result result = PictureDecoder::decode(path);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_EQ(result.format, QByteArray(c.kind));
        EXPECT_EQ(result.image.size(), QSize(40, 30));
        EXPECT_TRUE(result.message.isEmpty());
        // Lossless kinds keep the colours exactly; JPEG nearly.
        const QColor topLeft = result.image.pixelColor(5, 5);
        EXPECT_NEAR(topLeft.red(), 255, 40);
        EXPECT_NEAR(topLeft.blue(), 0, 40);
        EXPECT_EQ(QImageReader::allocationLimit(), programLimit);
    }

    // GIF is read, not written, by the toolkit: a one-pixel red GIF made by hand.
    const QString gif = dir.write(QStringLiteral("dot.GIF"), test::redDotGif());
    const PictureDecoder::Result dot = PictureDecoder::decode(gif);
    ASSERT_TRUE(dot.ok()) << dot.message.toStdString();
    EXPECT_EQ(dot.format, QByteArray("gif"));
    EXPECT_EQ(dot.image.pixelColor(0, 0), QColor(Qt::red));
}

TEST(PictureDecoder, TurnsAPhotographUprightByItsExifOrientation)
{
    test::TempDir dir;
    // Stored lying down: red left, blue right. Orientation 6 says "turn clockwise to view",
    // which brings the left side to the top.
    const QImage lying = test::halves(60, 30, Qt::red, Qt::blue);
    const QString path = dir.write(QStringLiteral("side.jpg"),
                                   test::withExifOrientation(test::encoded(lying, "JPEG"), 6));
    const PictureDecoder::Result result = PictureDecoder::decode(path);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(result.headerSize, QSize(60, 30));
    ASSERT_EQ(result.image.size(), QSize(30, 60));
    EXPECT_GT(result.image.pixelColor(15, 10).red(), 200);
    EXPECT_GT(result.image.pixelColor(15, 50).blue(), 200);
}

TEST(PictureDecoder, RefusesAndNamesWhatItCannotShow)
{
    test::TempDir dir;
    // A header announcing 20,000 × 10,000 pixels (200 megapixels) and no pixels behind it,
    // under a name that suggests another kind.
    const QString huge = dir.write(QStringLiteral("huge.jpg"), test::bmpHeader(20000, 10000));
    PictureDecoder::Result result = PictureDecoder::decode(huge);
    EXPECT_EQ(result.status, PictureDecoder::Status::TooLarge);
    EXPECT_EQ(result.headerSize, QSize(20000, 10000));
    EXPECT_TRUE(result.image.isNull());
    EXPECT_TRUE(result.message.contains(huge));
    EXPECT_TRUE(result.message.contains(QStringLiteral("20000 × 10000")));

    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case damaged[] = {
        {"broken.jpg", QByteArrayLiteral("\xFF\xD8\xFF broken")},
        {"notes.txt", QByteArrayLiteral("not a picture at all")},
        {"empty.png", QByteArray()},
        {"cut.png", test::encoded(test::quarters(200, 200), "PNG").left(100)},
    };
    for (const Case &c : damaged) {
        SCOPED_TRACE(c.name);
        const QString path = dir.write(QString::fromLatin1(c.name), c.bytes);
        result = PictureDecoder::decode(path);
        EXPECT_EQ(result.status, PictureDecoder::Status::Unreadable);
        EXPECT_TRUE(result.image.isNull());
        EXPECT_TRUE(result.message.startsWith(QStringLiteral("图片文件已损坏或格式不能识别")));
        EXPECT_TRUE(result.message.contains(path));
    }

    // A folder or a device is no picture file, and is not read.
    for (const QString &path : {dir.path(), QStringLiteral("/dev/zero")}) {
        result = PictureDecoder::decode(path);
        EXPECT_EQ(result.status, PictureDecoder::Status::Unreadable);
        EXPECT_TRUE(result.message.contains(path));
    }

    const QString missing = dir.file(QStringLiteral("gone.jpg"));
    result = PictureDecoder::decode(missing);
    EXPECT_EQ(result.status, PictureDecoder::Status::Missing);
    EXPECT_EQ(result.message, QStringLiteral("没有找到文件:") + missing);
}

TEST(PictureFolder, StepsThroughTheFolderInNameOrder)
{
    test::TempDir dir;
    const QByteArray png = test::encoded(test::quarters(8, 8), "PNG");
    for (const char *name : {"b10.png", "b2.png", "a.jpg", "B1.PNG", "notes.txt", "c.webp",
                             "d.tiff", "z.doc", "b.png"})
        dir.write(QString::fromLatin1(name), png);
    dir.write(QStringLiteral("sub/e.png"), png);

    QStringList names;
    for (const QString &path : PictureFolder::picturesIn(dir.path()))
        names.append(QFileInfo(path).fileName());
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.png"), QStringLiteral("B1.PNG"),
                                  QStringLiteral("b2.png"), QStringLiteral("b10.png"),
                                  QStringLiteral("c.webp"), QStringLiteral("d.tiff")}));

    const auto next = [&](const char *name, int step) {
        return QFileInfo(PictureFolder::neighbour(dir.file(QString::fromLatin1(name)), step))
            .fileName();
    };
    EXPECT_EQ(next("a.jpg", +1), QStringLiteral("b.png"));
    EXPECT_EQ(next("b.png", +1), QStringLiteral("B1.PNG"));
    EXPECT_EQ(next("b2.png", +1), QStringLiteral("b10.png"));
    EXPECT_EQ(next("b10.png", -1), QStringLiteral("b2.png"));
    EXPECT_EQ(next("a.jpg", -1), QString());
    EXPECT_EQ(next("d.tiff", +1), QString());
    // A name that is not (or no longer) among them steps from where it would sort.
    EXPECT_EQ(next("b5.png", +1), QStringLiteral("b10.png"));
    EXPECT_EQ(next("b5.png", -1), QStringLiteral("b2.png"));
    EXPECT_EQ(next("notes.txt", +1), QString());
    EXPECT_EQ(PictureFolder::neighbour(QString(), +1), QString());
    EXPECT_TRUE(PictureFolder::picturesIn(dir.file(QStringLiteral("none"))).isEmpty());
}
