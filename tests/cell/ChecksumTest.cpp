// The check sum of the document format: the CRC itself, every single-bit change of a saved table
// file refused, older documents without the check sum still read, and every refusal worded in
// Chinese on its first line.
#include "support/TestSupport.h"

#include "cell/TCell.h"
#include "cell/format/Crc32c.h"

#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborValue>
#include <QFile>

using namespace lumora::cell;

namespace {

bool hasChinese(const QString &text)
{
    for (const QChar ch : text)
        if (ch.unicode() >= 0x4E00 && ch.unicode() <= 0x9FFF)
            return true;
    return false;
}

QString firstLine(const QString &text)
{
    return text.section(QLatin1Char('\n'), 0, 0);
}

// A table of 100 positions: position numbers, measured values and remarks, the kinds of
// value a silent change would falsify.
void fillPositions(TCell &cell)
{
    cell.SetCols(5, 0);
    cell.SetRows(103, 0);
    cell.SetCellString(1, 1, 0, QStringLiteral("部位编号"));
    cell.SetCellString(2, 1, 0, QStringLiteral("实测值"));
    cell.SetCellString(3, 1, 0, QStringLiteral("备注"));
    for (int i = 0; i < 100; ++i) {
        const int row = i + 2;
        cell.SetCellString(1, row, 0, QStringLiteral("0201010%1").arg(1001 + i));
        cell.SetCellDouble(2, row, 0, 2 + i % 7);
        cell.SetCellString(3, row, 0, QStringLiteral("第%1处").arg(i + 1));
    }
}

} // namespace

TEST(Crc32c, KnownValues)
{
    const struct {
        QByteArray data;
        quint32 crc;
    } cases[] = {
        {QByteArray(), 0x00000000u},
        {QByteArray("123456789"), 0xE3069283u},
        {QByteArray(32, '\0'), 0x8A9136AAu},
        {QByteArray(32, '\xff'), 0x62A8AB43u},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Crc32c::of(c.data), c.crc) << c.data.toHex().constData();
}

// Every length and start (the sum is taken several bytes a step where the processor can)
// gives the sum of the definition, bit by bit.
TEST(Crc32c, EveryLengthAndAlignmentMatchesTheDefinition)
{
    const QByteArray buffer = QByteArray("Lumora 表格文档 CRC-32C ").repeated(8);
    const auto reference = [](QByteArrayView data) {
        quint32 crc = 0xFFFFFFFFu;
        for (const char ch : data) {
            crc ^= static_cast<unsigned char>(ch);
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? (crc >> 1) ^ 0x82F63B78u : crc >> 1;
        }
        return crc ^ 0xFFFFFFFFu;
    };
    for (int start = 0; start < 8; ++start)
        for (int length = 0; length + start <= buffer.size(); length += (length < 40 ? 1 : 13)) {
            const QByteArrayView part = QByteArrayView(buffer).sliced(start, length);
            ASSERT_EQ(Crc32c::of(part), reference(part)) << start << " " << length;
        }
}

TEST(DocumentChecksum, EverySingleBitFlipOfASavedTableIsRefused)
{
    lumora::test::TempDir tmp;
    TCell table;
    fillPositions(table);
    const QString file = tmp.file(QStringLiteral("部位.CLL"));
    ASSERT_GT(table.SaveFile(file), 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    f.close();
    TCell reader;
    ASSERT_GT(reader.ReadFromBuffer(saved), 0);
    ASSERT_EQ(reader.GetCellString(1, 101, 0), QStringLiteral("02010101100"));

    // Every bit of the head (array, magic, version, the first fields) and of the tail (the
    // check sum and the last cells), and of 100 positions spread over the body between them.
    QList<qsizetype> positions;
    for (qsizetype at = 0; at < 32; ++at)
        positions << at;
    for (int k = 0; k < 100; ++k)
        positions << 32 + (saved.size() - 48) * k / 100;
    for (qsizetype at = saved.size() - 16; at < saved.size(); ++at)
        positions << at;
    int byChecksum = 0;
    int flips = 0;
    for (const qsizetype at : std::as_const(positions)) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray damaged = saved;
            damaged[at] = char(damaged[at] ^ (1 << bit));
            TCell cell;
            ++flips;
            ASSERT_LE(cell.ReadFromBuffer(damaged), 0) << "byte " << at << " bit " << bit;
            ASSERT_TRUE(hasChinese(firstLine(cell.LastError())))
                << "byte " << at << " bit " << bit << ": " << cell.LastError().toStdString();
            if (cell.LastError() == QStringLiteral("表格文件已损坏(校验和不符)"))
                ++byChecksum;
        }
    }
    // Most flips are caught by the check sum itself; the rest break the outline the check sum
    // is found by, and the full read refuses them.
    EXPECT_GT(byChecksum, flips / 2) << byChecksum << " of " << flips;
    std::printf("%d single-bit flips of a %lld-byte table file: all refused, %d by the check sum\n",
                flips, static_cast<long long>(saved.size()), byChecksum);
}

TEST(DocumentChecksum, OlderDocumentsWithoutItStillReadAndAStrangeFourthElementIsRefused)
{
    TCell table;
    fillPositions(table);
    const QByteArray saved = table.SaveToBuffer();
    QCborArray top = QCborValue::fromCbor(saved).toArray();
    ASSERT_EQ(top.size(), 4);
    ASSERT_TRUE(top.at(3).isInteger());

    QCborArray older = top;
    older.removeLast();
    TCell reader;
    ASSERT_GT(reader.ReadFromBuffer(QCborValue(older).toCbor()), 0) << reader.LastError().toStdString();
    EXPECT_TRUE(reader.book() == table.book());

    const struct {
        const char *what;
        QCborValue fourth;
    } strange[] = {
        {"text", QCborValue(QStringLiteral("1234"))},
        {"negative", QCborValue(-5)},
        {"too large", QCborValue(qint64(1) << 33)},
        {"off by one", QCborValue(top.at(3).toInteger() ^ 1)},
    };
    for (const auto &s : strange) {
        QCborArray changed = top;
        changed[3] = s.fourth;
        TCell cell;
        EXPECT_LE(cell.ReadFromBuffer(QCborValue(changed).toCbor()), 0) << s.what;
        EXPECT_EQ(cell.LastError(), QStringLiteral("表格文件已损坏(校验和不符)")) << s.what;
    }
}

TEST(DocumentChecksum, EveryRefusalSaysWhatIsWrongInChinese)
{
    TCell table;
    fillPositions(table);
    const QByteArray saved = table.SaveToBuffer();
    QCborArray older = QCborValue::fromCbor(saved).toArray();
    older.removeLast();
    const QByteArray unchecked = QCborValue(older).toCbor();
    QCborArray newer = older;
    newer[1] = 99;
    const struct {
        const char *what;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"foreign", QByteArray("PK\x03\x04 not ours")},
        {"not an array", QCborValue(QStringLiteral("LumoraCell")).toCbor()},
        {"newer version", QCborValue(newer).toCbor()},
        {"cut short without check sum", unchecked.left(unchecked.size() / 2)},
        {"cut short", saved.left(saved.size() - 3)},
        {"data after it", saved + QByteArray("\x01", 1)},
    };
    for (const auto &c : cases) {
        TCell cell;
        EXPECT_LE(cell.ReadFromBuffer(c.data), 0) << c.what;
        EXPECT_TRUE(hasChinese(firstLine(cell.LastError()))) << c.what << ": " << cell.LastError().toStdString();
    }
    // A document without the check sum, damaged anywhere: whatever is refused is said in Chinese.
    for (qsizetype at = 0; at < unchecked.size(); at += 7) {
        QByteArray damaged = unchecked;
        damaged[at] = char(damaged[at] ^ 0x40);
        TCell cell;
        if (cell.ReadFromBuffer(damaged) <= 0)
            EXPECT_TRUE(hasChinese(firstLine(cell.LastError())))
                << "byte " << at << ": " << cell.LastError().toStdString();
    }
}
