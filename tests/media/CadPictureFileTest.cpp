// Pictures named by a drawing are read only when they are sound regular files of bounded size;
// anything else gives no picture (the renderer draws a frame with the name instead).
#include "media/cad/CadDrawing.h"
#include "media/cad/CadPictureFile.h"
#include "media/cad/CadRenderer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

using namespace lumora::media::cad;

TEST(CadPictureFile, ReadsSoundFilesOnly)
{
    // The temporary folder and everything written into it go away when it leaves scope.
    QTemporaryDir dir;
    QImage small(8, 6, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(dir.filePath(QStringLiteral("照片.png"))));
    QFile huge(dir.filePath(QStringLiteral("huge.png")));
    // The file is one byte over the limit, so its size alone must refuse it, whatever it holds.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(CadPictureFile::kMaxFileSize + 1));
    huge.close();
    QFile junk(dir.filePath(QStringLiteral("junk.jpg")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly) && junk.write("not a picture") > 0);
    junk.close();
    // A folder named like a picture, which must be refused because it is not a regular file.
    QDir(dir.path()).mkdir(QStringLiteral("folder.png"));

    // A relative name is looked up in the given folder; an absolute path also loads without one.
    EXPECT_EQ(CadPictureFile::load(QStringLiteral("照片.png"), dir.path()).size(), QSize(8, 6));
    EXPECT_EQ(CadPictureFile::load(dir.filePath(QStringLiteral("照片.png"))).size(), QSize(8, 6));
    // `/dev/zero` is not a regular file, and an empty name must give nothing either.
    const struct { const char *name; } bad[] = {{"missing.png"}, {"huge.png"}, {"junk.jpg"}, {"folder.png"}, {"/dev/zero"}, {""}};
    for (const auto &b : bad)
        EXPECT_TRUE(CadPictureFile::load(QString::fromUtf8(b.name), dir.path()).isNull()) << b.name;
}

TEST(CadPictureFile, MissingPictureDrawsAFrameWithItsName)
{
    CadDrawing d;
    CadEntity e;
    e.kind = CadKind::Image;
    e.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    e.width = 100;
    e.height = 60;
    e.name = QStringLiteral("无此照片.jpg");
    d.entitiesRef() = {e};
    QImage img(200, 120, QImage::Format_RGB32);
    QPainter p(&img);
    CadRenderOptions o;
    // The renderer loads pictures through this hook. For the missing file it gets a null image and
    // draws the frame instead.
    o.loadImage = [](const QString &name) { return CadPictureFile::load(name); };
    CadRenderer(d).render(p, QRectF(-10, -6, 120, 72), QRectF(0, 0, 200, 120), o);
    p.end();
    // Takes the lowest grey value in the rectangle, so a single dark pixel on the frame line is
    // enough.
    auto darkest = [&](QRect r) {
        int g = 255;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                g = std::min(g, qGray(img.pixel(x, y)));
        return g;
    };
    EXPECT_LT(darkest(QRect(10, 60, 15, 1)), 160);   // the frame's left side near x = 16.7
    EXPECT_LT(darkest(QRect(100, 4, 1, 12)), 160);   // and its top near y = 10
    int ink = 0;                                     // the name inside
    for (int y = 20; y < 100; ++y)
        for (int x = 20; x < 180; ++x)
            ink += img.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(ink, 20);
}
