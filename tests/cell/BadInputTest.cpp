/*
 * Feeds truncated, random, shuffled and hand-built buffers to TCell::ReadFromBuffer and checks
 * that a refused buffer leaves a loaded, edited document exactly as it was: same book, still
 * modified, still undoable, with an error message. Anything that does load must save and load
 * again to an equal book. The BadBuffer fixture holds the good bytes and a snapshot of the edited
 * book; load() checks against that snapshot, and restore() puts both back after a buffer that
 * loaded. Bad documents are built from minimalDocument by editing its body or its first sheet.
 */
#include "DocumentFixture.h"
#include "support/TestSupport.h"

#include "cell/TCell.h"

#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QRandomGenerator>

#include <functional>

using namespace lumora::cell;
using lumora::test::fillFullDocument;

namespace {

// A loaded document, and a check that a bad buffer leaves it exactly as it was.
class BadBuffer : public ::testing::Test
{
protected:
    // The edit after loading gives the document a modified flag and undo history, so load() can
    // check that a refused buffer keeps both.
    void SetUp() override
    {
        fillFullDocument(mCell);
        mGood = mCell.SaveToBuffer();
        // The good bytes must load here, so a later refusal comes from the damage and not from the
        // fixture.
        ASSERT_GT(mCell.ReadFromBuffer(mGood), 0);
        mCell.SetCellString(1, 1, 1, QStringLiteral("edited"));  // modified, with history
        mBefore = mCell.book();
    }

    // Loads `data`; when refused, the document must be unchanged. Returns the result.
    int load(const QByteArray &data)
    {
        // A result of zero or less counts as a refusal; a positive result counts as loaded.
        const int result = mCell.ReadFromBuffer(data);
        if (result <= 0) {
            EXPECT_TRUE(mCell.book() == mBefore);
            EXPECT_TRUE(mCell.IsModified());
            EXPECT_TRUE(mCell.CanUndo());
            EXPECT_FALSE(mCell.LastError().isEmpty());
        } else {
            // Whatever loads must be a document that saves and loads again to itself.
            TCell again;
            EXPECT_GT(again.ReadFromBuffer(mCell.SaveToBuffer()), 0);
            EXPECT_TRUE(again.book() == mCell.book());
            // A buffer that loaded has replaced the edited document, so the good one is loaded,
            // edited and snapshotted again before the next case compares with mBefore.
            restore();
        }
        return result;
    }

    void restore()
    {
        ASSERT_GT(mCell.ReadFromBuffer(mGood), 0);
        mCell.SetCellString(1, 1, 1, QStringLiteral("edited"));
        mBefore = mCell.book();
    }

    TCell mCell;
    QByteArray mGood;
    Book mBefore;
};

// The smallest valid document as a CBOR value, for crafting bad ones.
QCborArray minimalDocument()
{
    // The cases below change one part of this at a time: a three-element array of the magic text,
    // version 1 and a body map with one 4 × 4 sheet holding one cell.
    QCborMap sheet;
    sheet[QStringLiteral("label")] = QStringLiteral("s");
    sheet[QStringLiteral("cols")] = 4;
    sheet[QStringLiteral("rows")] = 4;
    sheet[QStringLiteral("cells")] = QCborArray{QCborArray{1, 1, 0, 1, QStringLiteral("x")}};
    QCborMap body;
    body[QStringLiteral("sheets")] = QCborArray{sheet};
    return QCborArray{QStringLiteral("LumoraCell"), 1, body};
}

QCborMap &bodyOf(QCborArray &doc)
{
    static QCborMap body;
    body = doc.at(2).toMap();
    return body;
}

// The document is taken by value, so the caller's array is untouched. The body is copied out,
// changed and written back, since QCborArray::at returns a copy.
QByteArray withBody(QCborArray doc, const std::function<void(QCborMap &)> &change)
{
    QCborMap body = doc.at(2).toMap();
    change(body);
    doc[2] = body;
    return QCborValue(doc).toCbor();
}

// Always starts from minimalDocument and edits its first sheet in the same copy-out, write-back
// way.
QByteArray withSheet(const std::function<void(QCborMap &)> &change)
{
    return withBody(minimalDocument(), [&](QCborMap &body) {
        QCborArray sheets = body[QStringLiteral("sheets")].toArray();
        QCborMap sheet = sheets.at(0).toMap();
        change(sheet);
        sheets[0] = sheet;
        body[QStringLiteral("sheets")] = sheets;
    });
}

// The sheet's cell list is replaced by just this one cell.
QByteArray withCell(const QCborArray &cell)
{
    return withSheet([&](QCborMap &s) { s[QStringLiteral("cells")] = QCborArray{cell}; });
}

} // namespace

TEST_F(BadBuffer, EveryTruncationIsRefused)
{
    // The step keeps the number of prefixes near 3000. A 9000-byte buffer is tried every 3 bytes;
    // one under 6000 bytes, every byte. n = 0 tries the empty buffer.
    for (qsizetype n = 0; n < mGood.size(); n += std::max<qsizetype>(1, mGood.size() / 3000))
        EXPECT_LE(load(mGood.left(n)), 0) << "prefix " << n;
    // The stepped loop can pass over the longest prefix, one byte short, so it is tried on its
    // own.
    EXPECT_LE(load(mGood.left(mGood.size() - 1)), 0);
}

TEST_F(BadBuffer, RandomShuffledAndFlippedBytesNeverCrash)
{
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator rng(20261212);
    for (int i = 0; i < 200; ++i) {
        QByteArray random(int(rng.bounded(1, 4000)), Qt::Uninitialized);
        for (char &b : random)
            b = char(rng.bounded(256));
        EXPECT_LE(load(random), 0);
    }
    for (int i = 0; i < 300; ++i) {
        // Swap two chunks, or flip a few bits: parts of the result may still load, and then
        // they must be a consistent document (checked by load()).
        QByteArray damaged = mGood;
        // Odd rounds swap two chunks of 1 to 63 bytes, which may overlap; even rounds flip one bit
        // in each of three bytes. Whether the result loads is not checked; load() checks what
        // follows either way.
        if (i % 2) {
            const int len = int(rng.bounded(1, 64));
            // bounded(size − len) yields a start in [0, size − len), so a chunk read from there
            // stays inside the buffer.
            const int a = int(rng.bounded(int(damaged.size()) - len));
            const int b = int(rng.bounded(int(damaged.size()) - len));
            const QByteArray chunk = damaged.mid(a, len);
            damaged.replace(a, len, damaged.mid(b, len));
            damaged.replace(b, len, chunk);
        } else {
            for (int k = 0; k < 3; ++k)
                damaged[int(rng.bounded(int(damaged.size())))] ^= char(1 << rng.bounded(8));
        }
        load(damaged);
    }
}

TEST_F(BadBuffer, CraftedDocumentsAreRefused)
{
    // A header claiming four billion elements, followed by nothing.
    QByteArray billions = QByteArray::fromHex("83" "6a") + QByteArray("LumoraCell") + "\x01"
        + QByteArray::fromHex("a1" "66") + QByteArray("sheets")
        + QByteArray::fromHex("9b00000000ffffffff");
    // In CBOR 0x81 opens an array of one element, so 100000 of them nest arrays 100000 deep under
    // "extra". In billions, 0x9b with an 8-byte length declares 4294967295 elements with no bytes
    // after it.
    QByteArray deep = QByteArray::fromHex("83" "6a") + QByteArray("LumoraCell") + "\x01"
        + QByteArray::fromHex("a1" "65") + QByteArray("extra") + QByteArray(100000, '\x81');

    // Small buffers that would ask for much memory: many tall sheets, and cells far to the right
    // on many rows.
    const QByteArray tallSheets = withBody(minimalDocument(), [](QCborMap &b) {
        // Each sheet declares 4095 × 65535 = 268,365,825 cells; 100 of them come to about 26.8
        // billion cells, from a buffer of a few kilobytes.
        QCborMap sheet{{QStringLiteral("cols"), 4095}, {QStringLiteral("rows"), 65535}};
        QCborArray sheets;
        for (int i = 0; i < 100; ++i)
            sheets.append(sheet);
        b[QStringLiteral("sheets")] = sheets;
    });
    const QByteArray farCells = withSheet([](QCborMap &s) {
        s[QStringLiteral("cols")] = 4095;
        s[QStringLiteral("rows")] = 65535;
        QCborArray cells;
        // Rows 1 to 2999 each get one cell in column 4094.
        for (int r = 1; r < 3000; ++r)
            cells.append(QCborArray{4094, r, 0, 0, QCborValue()});
        s[QStringLiteral("cells")] = cells;
    });

    // Every case must be refused and leave the document unchanged; the case name is printed with
    // any failure.
    const std::vector<std::pair<const char *, QByteArray>> cases = {
        {"many tall sheets", tallSheets},
        {"cells far to the right", farCells},
        {"empty", QByteArray()},
        {"foreign magic", withBody(QCborArray{QStringLiteral("OtherCell"), 1, QCborMap()}, [](QCborMap &) {})},
        {"newer version", [] { QCborArray d = minimalDocument(); d[1] = 2; return QCborValue(d).toCbor(); }()},
        {"not an array", QCborValue(QCborMap{{QStringLiteral("a"), 1}}).toCbor()},
        {"trailing bytes", QCborValue(minimalDocument()).toCbor() + '\0'},
        {"count of billions", billions},
        {"deep nesting", deep},
        {"no sheets", withBody(minimalDocument(), [](QCborMap &b) { b.remove(QStringLiteral("sheets")); })},
        {"zero sheets", withBody(minimalDocument(), [](QCborMap &b) { b[QStringLiteral("sheets")] = QCborArray(); })},
        {"current sheet beyond", withBody(minimalDocument(), [](QCborMap &b) { b[QStringLiteral("current")] = 5; })},
        {"negative column", withCell(QCborArray{-1, 1, 0, 1, QStringLiteral("x")})},
        {"column beyond", withCell(QCborArray{4, 1, 0, 1, QStringLiteral("x")})},
        {"huge row", withCell(QCborArray{1, qint64(1) << 40, 0, 1, QStringLiteral("x")})},
        {"style beyond table", withCell(QCborArray{1, 1, 1, 1, QStringLiteral("x")})},
        {"bad input kind", withCell(QCborArray{1, 1, 0, 1 | (7 << 2), QStringLiteral("x")})},
        {"number that is text", withCell(QCborArray{1, 1, 0, 2, QStringLiteral("x")})},
        {"picture index beyond", withCell(QCborArray{1, 1, 0, 0, QCborValue(), QCborMap{{QStringLiteral("pic"), QCborArray{70000, 0, 0, 0}}}})},
        {"huge sheet", withSheet([](QCborMap &s) { s[QStringLiteral("cols")] = 5000000; })},
        {"rows before cols", withSheet([](QCborMap &s) { s.remove(QStringLiteral("cols")); })},
        {"line list too short", withSheet([](QCborMap &s) { s[QStringLiteral("colInfo")] = QCborArray{100, 0}; })},
        {"merge outside", withSheet([](QCborMap &s) { s[QStringLiteral("merges")] = QCborArray{1, 1, 9, 2}; })},
        {"merge reversed", withSheet([](QCborMap &s) { s[QStringLiteral("merges")] = QCborArray{2, 2, 1, 1}; })},
        {"overlapping merges", withSheet([](QCborMap &s) { s[QStringLiteral("merges")] = QCborArray{1, 1, 2, 2, 2, 2, 3, 3}; })},
        {"duplicate float names", withSheet([](QCborMap &s) {
             const QCborArray f{QStringLiteral("p"), -1, 1, 1, 0, 0, 10, 10, 0};
             s[QStringLiteral("floats")] = QCborArray{f, f};
         })},
        {"style with bad font", withBody(minimalDocument(), [](QCborMap &b) {
             b[QStringLiteral("styles")] = QCborArray{QCborArray{3}};
         })},
        {"text instead of bytes for an image", withBody(minimalDocument(), [](QCborMap &b) {
             b[QStringLiteral("images")] = QCborArray{QStringLiteral("png")};
         })},
    };
    // A fresh TCell accepts the unchanged minimal document, so each refusal below comes from that
    // case's one change.
    ASSERT_GT(TCell().ReadFromBuffer(QCborValue(minimalDocument()).toCbor()), 0);
    for (const auto &[name, data] : cases)
        EXPECT_LE(load(data), 0) << name;
}

TEST_F(BadBuffer, ImagesThatAreNotImages)
{
    // The document keeps picture bytes as they are; a picture that does not decode loads and
    // simply shows nothing, and a floating picture made from it gets a default size.
    const QByteArray doc = withBody(minimalDocument(), [](QCborMap &b) {
        b[QStringLiteral("images")] = QCborArray{QByteArray("not a picture")};
    });
    ASSERT_GT(mCell.ReadFromBuffer(doc), 0);
    EXPECT_EQ(mCell.GetImageData(0), QByteArray("not a picture"));
    // Per the comment above, a picture that does not decode still gives a floating picture, with a
    // default size of 100 × 100.
    EXPECT_EQ(mCell.SetCellFloatImage(1, 1, 0, QStringLiteral("f"), 0), 1);
    int x, y, w, h;
    ASSERT_EQ(mCell.GetFloatImagePos(0, QStringLiteral("f"), x, y, w, h), 1);
    EXPECT_EQ(QList<int>({w, h}), QList<int>({100, 100}));

    // Adding a file that is not a picture adds nothing.
    lumora::test::TempDir dir;
    const int count = mCell.GetImageCount();
    // Both a text file named .png and a missing file return -1, and the image count stays the
    // same.
    EXPECT_EQ(mCell.AddImage(dir.write(QStringLiteral("a.png"), "plain text")), -1);
    EXPECT_EQ(mCell.AddImage(dir.file(QStringLiteral("missing.png"))), -1);
    EXPECT_EQ(mCell.GetImageCount(), count);
}
