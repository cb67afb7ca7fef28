// The image clean-up of one document: unused images go, the users are renumbered, the mark
// base follows; removing every picture leaves none behind. Each is one undo step.
#include "cell/TCell.h"
#include "media/ImageCleanup.h"

#include <gtest/gtest.h>

#include <QRect>

using lumora::cell::TCell;
using lumora::media::ImageCleanup;

namespace {

// Image n holds the bytes "image n", so that a picture's identity survives renumbering.
QByteArray imageBytes(int n)
{
    return QByteArrayLiteral("image ") + QByteArray::number(n);
}

void addImages(TCell &t, int count)
{
    for (int n = 0; n < count; ++n)
        ASSERT_EQ(t.AddImageData(imageBytes(n)), n);
}

// The bytes of the image a cell shows; empty for none.
QByteArray shownBy(const TCell &t, int col, int row, int sheet = 0)
{
    return t.GetImageData(t.GetCellImageIndex(col, row, sheet));
}

QByteArray floatShows(const TCell &t, int sheet, const QString &name)
{
    return t.GetImageData(t.GetFloatImageAttribute(sheet, name, 5));
}

const lumora::cell::FloatImage *floatNamed(const TCell &t, int sheet, const QString &name)
{
    const auto *s = t.book().sheet(sheet);
    const int i = s->floatImageIndex(name);
    return i < 0 ? nullptr : &s->floatImages().at(i);
}

class ImageCleanupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.SetCols(12, 0);
        t.SetRows(12, 0);
        t.InsertSheet(1, 1);
    }
    // Runs the clean-up as one step and checks that undo gives back the document as it was.
    ImageCleanup::Result cleanUpAndCheckUndo()
    {
        t.DiscardUndo();
        t.SetModified(false);
        const QByteArray before = t.SaveToBuffer();
        const auto result = ImageCleanup::RemoveRedundantImages(t);
        after = t.SaveToBuffer();
        if (result.changed()) {
            EXPECT_TRUE(t.IsModified());
            t.Undo();
            EXPECT_EQ(t.SaveToBuffer(), before) << "one undo step gives the document back";
            EXPECT_FALSE(t.CanUndo());
            t.Redo();
            EXPECT_EQ(t.SaveToBuffer(), after);
        } else {
            EXPECT_FALSE(t.IsModified());
            EXPECT_FALSE(t.CanUndo());
            EXPECT_EQ(after, before);
        }
        return result;
    }
    TCell t;
    QByteArray after;
};

TEST_F(ImageCleanupTest, UnusedImagesAtTheEndGoAndNoCellChanges)
{
    addImages(t, 8);
    for (int n = 0; n < 5; ++n)
        t.SetCellImage(n + 1, 2, n % 2, n, 2, 2, 2);
    const auto r = cleanUpAndCheckUndo();
    EXPECT_EQ(r.imagesDeleted, 3);
    EXPECT_EQ(r.picturesRenumbered, 0);
    ASSERT_EQ(t.GetImageCount(), 5);
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(t.GetCellImageIndex(n + 1, 2, n % 2), n);
        EXPECT_EQ(t.GetImageData(n), imageBytes(n));
    }
}

TEST_F(ImageCleanupTest, RenumbersCellsAndFloatingPicturesAndKeepsTheMarkBaseInStep)
{
    addImages(t, 7);
    t.SetCellNote(0, 1, 0, QStringLiteral("3"));  // marks 3 … 6
    t.SetCellImage(2, 2, 0, 0, 2, 1, 3);
    t.SetCellImage(3, 3, 1, 3, 1, 2, 2);
    ASSERT_EQ(t.SetCellFloatImage(4, 4, 1, QStringLiteral("Folat-4-4-1-1"), 3), 1);
    t.MoveFloatImage(1, QStringLiteral("Folat-4-4-1-1"), 17, 23, 40, 50);
    t.SetFloatImageAttribute(1, QStringLiteral("Folat-4-4-1-1"), 2, true);

    const auto r = cleanUpAndCheckUndo();
    EXPECT_EQ(r.imagesDeleted, 2);
    EXPECT_EQ(r.picturesRenumbered, 2);
    ASSERT_EQ(t.GetImageCount(), 5);
    EXPECT_EQ(t.GetCellNote(0, 1, 0), QStringLiteral("1"));
    EXPECT_EQ(ImageCleanup::markBase(t), 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(t.GetImageData(1 + k), imageBytes(3 + k)) << "mark picture " << k;
    EXPECT_EQ(t.GetCellImageIndex(2, 2, 0), 0);
    EXPECT_EQ(t.GetCellImageIndex(3, 3, 1), 1);
    int index, style, h, v;
    t.GetCellImage(3, 3, 1, index, style, h, v);
    EXPECT_EQ(QList<int>({style, h, v}), QList<int>({1, 2, 2}));
    EXPECT_EQ(t.GetFloatImageAttribute(1, QStringLiteral("Folat-4-4-1-1"), 5), 1);
    EXPECT_EQ(floatShows(t, 1, QStringLiteral("Folat-4-4-1-1")), imageBytes(3));
    int x, y, w, ht;
    t.GetFloatImagePos(1, QStringLiteral("Folat-4-4-1-1"), x, y, w, ht);
    EXPECT_EQ(QRect(x, y, w, ht), QRect(17, 23, 40, 50));
    for (int a = 1; a <= 4; ++a)
        EXPECT_EQ(t.GetFloatImageAttribute(1, QStringLiteral("Folat-4-4-1-1"), a), a == 2 ? 1 : 0) << a;
}

TEST_F(ImageCleanupTest, APictureOfAMissingImageIsTakenOff)
{
    addImages(t, 3);
    t.SetCellImage(1, 1, 0, 0, 2, 2, 2);
    t.SetCellImage(2, 1, 0, 1, 2, 2, 2);  // will name the image count exactly
    t.SetCellImage(3, 1, 0, 2, 2, 2, 2);  // will name past it
    t.SetCellFloatImage(5, 5, 0, QStringLiteral("lost"), 2);
    // Deleting images leaves their users behind, as the engine documents.
    t.DeleteImage(2);
    t.DeleteImage(1);
    ASSERT_EQ(t.GetImageCount(), 1);

    const auto r = cleanUpAndCheckUndo();
    EXPECT_EQ(r.picturesDropped, 3);
    EXPECT_EQ(t.GetCellImageIndex(1, 1, 0), 0);
    EXPECT_EQ(t.GetCellImageIndex(2, 1, 0), -1);
    EXPECT_EQ(t.GetCellImageIndex(3, 1, 0), -1);
    EXPECT_EQ(floatNamed(t, 0, QStringLiteral("lost")), nullptr);
    EXPECT_EQ(t.GetImageCount(), 1);
}

// Floating pictures are renumbered where they are: name, anchor, place, size, flags and their
// order among the sheet's pictures stay, whatever the name says. Names the editor gives
// ("Folat-col-row-sheet-serial") already sit at the cell they name and keep it.
TEST_F(ImageCleanupTest, FloatingPicturesAreRenumberedInPlace)
{
    addImages(t, 3);
    t.SetCellFloatImage(3, 5, 0, QStringLiteral("Folat-3-5-0-1"), 2);
    t.SetCellFloatImage(4, 4, 0, QStringLiteral("印章"), 2);
    t.SetCellFloatImage(2, 2, 0, QStringLiteral("unchanged"), 0);
    t.SetCellFloatImage(6, 6, 0, QStringLiteral("Folat-99-5-0-2"), 2);  // no such column
    t.MoveFloatImage(0, QStringLiteral("印章"), 310, 95, 94, 94);
    t.SetFloatImageAttribute(0, QStringLiteral("印章"), 1, true);
    t.SetFloatImageAttribute(0, QStringLiteral("印章"), 4, true);
    const auto floatsBefore = t.book().sheet(0)->floatImages();

    const auto r = cleanUpAndCheckUndo();
    EXPECT_EQ(r.imagesDeleted, 1);
    EXPECT_EQ(r.picturesRenumbered, 3);
    ASSERT_EQ(t.GetImageCount(), 2);
    const auto &floats = t.book().sheet(0)->floatImages();
    ASSERT_EQ(floats.size(), floatsBefore.size());
    for (qsizetype i = 0; i < floats.size(); ++i) {
        auto expected = floatsBefore.at(i);
        expected.image = expected.image == 2 ? 1 : expected.image;
        EXPECT_EQ(floats.at(i), expected) << floats.at(i).name.toStdString();
        EXPECT_EQ(t.GetImageData(floats.at(i).image), imageBytes(floatsBefore.at(i).image));
    }
    EXPECT_EQ(QPoint(floats.at(0).anchorCol, floats.at(0).anchorRow), QPoint(3, 5));
    EXPECT_EQ(QPoint(floats.at(1).anchorCol, floats.at(1).anchorRow), QPoint(4, 4)) << "not moved to (1, 1)";
}

TEST(ImageCleanupNames, AnchorOfName)
{
    const struct { const char *name; QPoint at; } cases[] = {
        {"Folat-3-5-0-1", {3, 5}},
        {"Folat-12-40-2-7", {12, 40}},
        {"Folat- 7-#8-0-2", {7, 8}},
        {"Folat-.9-. #4-0", {9, 4}},
        {"Folat-x-5-0-1", {1, 5}},
        {"Folat-3-y-0-1", {3, 1}},
        {"Folat-3-5", {1, 1}},
        {"印章", {1, 1}},
        {"", {1, 1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ImageCleanup::anchorOfName(QString::fromUtf8(c.name)), c.at) << c.name;
}

TEST_F(ImageCleanupTest, LabelCellsCount)
{
    addImages(t, 6);
    t.SetCellImage(0, 3, 0, 5, 2, 2, 2);  // a picture in the label column counts
    cleanUpAndCheckUndo();
    ASSERT_EQ(t.GetImageCount(), 1);
    EXPECT_EQ(t.GetImageData(0), imageBytes(5));
    EXPECT_EQ(t.GetCellImageIndex(0, 3, 0), 0);
}

// The mark-base note of cell (0, 1): a base whose four pictures are all there keeps them and
// follows their new place; a number that names no complete set (negative, or b + 3 >= the image
// count) is no mark base: the note is cleared (the next mark adds the set again) and nothing
// is kept for it. A note that is no number at all is some other text and stays.
TEST_F(ImageCleanupTest, MarkBaseNotes)
{
    const struct {
        const char *note;
        int images;          // images 0 … images-1; a cell uses image 0
        const char *after;   // the note afterwards
        int imagesAfter;
    } cases[] = {
        {"1", 5, "1", 5},     // 1 … 4, all there: nothing to do
        {"2", 6, "1", 5},     // 2 … 5 move down past the unused 1
        {"3", 6, "", 1},      // 3 … 6: the table ends at 5
        {"2", 5, "", 1},      // b + 3 = n exactly
        {"-2", 6, "", 1},     // negative
        {"-1", 3, "", 1},
        {" 2 ", 6, "1", 5},   // blanks around the number
        {"工程名称", 3, "工程名称", 1},
        {"", 3, "", 1},
    };
    for (const auto &c : cases) {
        TCell d;
        for (int n = 0; n < c.images; ++n)
            d.AddImageData(imageBytes(n));
        d.SetCellImage(1, 1, 0, 0, 2, 2, 2);
        d.SetCellNote(0, 1, 0, QString::fromUtf8(c.note));
        d.DiscardUndo();
        d.SetModified(false);
        const QByteArray before = d.SaveToBuffer();
        const auto r = ImageCleanup::RemoveRedundantImages(d);
        EXPECT_EQ(d.GetCellNote(0, 1, 0), QString::fromUtf8(c.after)) << c.note << " of " << c.images;
        EXPECT_EQ(d.GetImageCount(), c.imagesAfter) << c.note << " of " << c.images;
        EXPECT_EQ(d.GetImageData(d.GetCellImageIndex(1, 1, 0)), imageBytes(0)) << c.note;
        // Whatever changed (an image deleted, only the note rewritten) marks the document and
        // undoes in one step.
        const bool changed = d.SaveToBuffer() != before;
        EXPECT_EQ(d.IsModified(), changed) << c.note << " of " << c.images;
        if (changed) {
            d.Undo();
            EXPECT_EQ(d.SaveToBuffer(), before) << c.note;
            EXPECT_FALSE(d.CanUndo()) << c.note;
        } else {
            EXPECT_FALSE(r.changed()) << c.note;
        }
    }
}

// Only the mark note was wrong: clearing it is a change of its own.
TEST_F(ImageCleanupTest, ClearingABrokenMarkNoteAloneModifiesTheTable)
{
    addImages(t, 2);
    t.SetCellImage(1, 1, 0, 0, 2, 2, 2);
    t.SetCellImage(1, 2, 0, 1, 2, 2, 2);
    t.SetCellNote(0, 1, 0, QStringLiteral("7"));
    cleanUpAndCheckUndo();
    EXPECT_TRUE(t.GetCellNote(0, 1, 0).isEmpty());
    EXPECT_TRUE(t.IsModified());
    EXPECT_EQ(t.GetImageCount(), 2);
}

TEST_F(ImageCleanupTest, NothingToDoChangesNothing)
{
    addImages(t, 2);
    t.SetCellImage(1, 1, 0, 0, 2, 2, 2);
    t.SetCellImage(1, 2, 1, 1, 2, 2, 2);
    EXPECT_FALSE(cleanUpAndCheckUndo().changed());

    TCell empty;
    EXPECT_FALSE(ImageCleanup::RemoveRedundantImages(empty).changed());
    EXPECT_FALSE(empty.IsModified());
}

// Deleting the images by a rising index while later ones move down leaves every other one from
// some point on; here every one of 100 pictures goes, in one step.
TEST_F(ImageCleanupTest, ClearingAHundredPicturesLeavesNone)
{
    addImages(t, 100);
    t.SetRows(40, 1);
    for (int n = 0; n < 80; ++n)
        t.SetCellImage(1 + n % 10, 1 + n / 10, n % 2, n, 2, 2, 2);
    for (int n = 80; n < 100; ++n)
        ASSERT_EQ(t.SetCellFloatImage(2, 2, n % 2, QStringLiteral("Folat-2-2-%1-%2").arg(n % 2).arg(n), n), 1);
    t.SetCellImage(0, 5, 0, 3, 2, 2, 2);   // label column
    t.SetCellImage(11, 11, 1, 4, 2, 2, 2);  // last cell of the sheet
    t.SetCellNote(0, 1, 0, QStringLiteral("96"));
    t.DiscardUndo();
    t.SetModified(false);
    const QByteArray before = t.SaveToBuffer();
    const int cols0 = t.GetCols(0), rows0 = t.GetRows(0), cols1 = t.GetCols(1), rows1 = t.GetRows(1);

    EXPECT_TRUE(ImageCleanup::ClearAllPictures(t));
    EXPECT_EQ(t.GetImageCount(), 0);
    for (int s = 0; s < 2; ++s) {
        EXPECT_TRUE(t.book().sheet(s)->floatImages().isEmpty());
        for (int row = 0; row < t.GetRows(s); ++row)
            for (int col = 0; col < t.GetCols(s); ++col)
                ASSERT_EQ(t.GetCellImageIndex(col, row, s), -1) << col << "," << row << "," << s;
    }
    EXPECT_TRUE(t.GetCellNote(0, 1, 0).isEmpty());
    EXPECT_EQ(QList<int>({t.GetCols(0), t.GetRows(0), t.GetCols(1), t.GetRows(1)}),
              QList<int>({cols0, rows0, cols1, rows1}));
    EXPECT_TRUE(t.IsModified());
    t.Undo();
    EXPECT_EQ(t.SaveToBuffer(), before);
    EXPECT_FALSE(t.CanUndo());

    TCell empty;
    EXPECT_FALSE(ImageCleanup::ClearAllPictures(empty));
    EXPECT_FALSE(empty.IsModified());
}

TEST_F(ImageCleanupTest, ClearingKeepsANoteThatIsNoMarkBase)
{
    addImages(t, 1);
    t.SetCellNote(0, 1, 0, QStringLiteral("工程信息工程名称"));
    EXPECT_TRUE(ImageCleanup::ClearAllPictures(t));
    EXPECT_EQ(t.GetCellNote(0, 1, 0), QStringLiteral("工程信息工程名称"));
}

} // namespace

// A sheet's background picture is an image in use: it survives the clean-up and follows its
// image's new number; clearing every picture takes it off with its image.
TEST_F(ImageCleanupTest, ASheetBackgroundPictureIsKeptAndRenumbered)
{
    addImages(t, 4);
    t.SetCellImage(2, 2, 0, 1, 2, 2, 2);
    ASSERT_EQ(t.SetGridBackImage(1, 3), 1);
    const auto r = cleanUpAndCheckUndo();
    EXPECT_EQ(r.imagesDeleted, 2);
    ASSERT_EQ(t.GetImageCount(), 2);
    EXPECT_EQ(shownBy(t, 2, 2), imageBytes(1));
    EXPECT_EQ(t.GetImageData(t.GetGridBackImage(1)), imageBytes(3));

    ASSERT_TRUE(ImageCleanup::ClearAllPictures(t));
    EXPECT_EQ(t.GetImageCount(), 0);
    EXPECT_EQ(t.GetGridBackImage(1), -1);
}
