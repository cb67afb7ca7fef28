// The exchange file: encodings, hostile input, and exact round trips.
#include "info/PmlReader.h"
#include "info/PmlWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringEncoder>

namespace lumora::test {
namespace {

// Encodes text with the named codec. The check that no character failed catches a case whose own
// text the codec cannot carry, so it cannot go wrong without notice.
QByteArray encoded(const char *encoding, const QString &text)
{
    QStringEncoder encoder(encoding);
    const QByteArray bytes = encoder.encode(text);
    EXPECT_FALSE(encoder.hasError()) << encoding;
    return bytes;
}

// Picks the byte order, and writes a byte order mark only when mark is set.
QByteArray utf16(const QString &text, bool littleEndian, bool mark)
{
    QStringEncoder encoder(littleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                           mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(text);
}

// Builds the XML declaration line naming an encoding, so declared and undeclared files can be set
// side by side.
QString declaration(const char *encoding)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(QString::fromLatin1(encoding));
}

// "name=value^parent" for each node.
QStringList described(const QList<PmlNode> &nodes)
{
    QStringList out;
    for (const PmlNode &n : nodes)
        out << QStringLiteral("%1=%2^%3").arg(n.name, n.value).arg(n.parent);
    return out;
}

// Two nested elements, where the outer one has an empty value. They read as two nodes with parents
// -1 and 0.
const QString kTwoRows = QStringLiteral("<I1 名称=\"工程信息\" 内容=\"\"><I2 名称=\"工程名称\" 内容=\"某楼\"/></I1>");
const QStringList kTwoRowsRead{QStringLiteral("工程信息=^-1"), QStringLiteral("工程名称=某楼^0")};

// An empty expected list means the file must be refused, and reason is text the refusal message
// must contain. Undeclared GB2312, undeclared UTF-8 and UTF-16 without a mark must all be
// recognised from the bytes alone.
TEST(PmlReaderTest, ReadsTheEncodingsAFileMayCome)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        QStringList expected; // empty: refused
        QString reason;       // part of the refusal
    };
    // These characters lie outside GB2312, per the case names. A file declaring GB2312 must still
    // yield them, so GBK bytes have to be decoded.
    const QString gbkOnly = QStringLiteral("<I1 名称=\"镕\" 内容=\"鎔鋼\"/>");
    const QList<Case> cases{
        {"GB2312 declared", encoded("GB2312", declaration("GB2312") + kTwoRows), kTwoRowsRead, {}},
        {"GB2312 undeclared", encoded("GB2312", kTwoRows), kTwoRowsRead, {}},
        {"GB2312 with a declaration without encoding",
         encoded("GB2312", QStringLiteral("<?xml version=\"1.0\"?>") + kTwoRows), kTwoRowsRead, {}},
        {"gbk declared in lower case, a GBK-only character", encoded("GBK", declaration("gbk") + gbkOnly),
         {QStringLiteral("镕=鎔鋼^-1")}, {}},
        {"GB2312 declared, GBK-only bytes inside", encoded("GBK", declaration("GB2312") + gbkOnly),
         {QStringLiteral("镕=鎔鋼^-1")}, {}},
        {"GB18030 declared, a character beyond the BMP",
         encoded("GB18030", declaration("GB18030") + QStringLiteral("<I1 名称=\"\U00020000\" 内容=\"x\"/>")),
         {QStringLiteral("\U00020000=x^-1")}, {}},
        {"UTF-8 declared", (declaration("UTF-8") + kTwoRows).toUtf8(), kTwoRowsRead, {}},
        {"UTF-8 undeclared with a mark", QByteArray("\xEF\xBB\xBF") + kTwoRows.toUtf8(), kTwoRowsRead, {}},
        {"UTF-8 undeclared", kTwoRows.toUtf8(), kTwoRowsRead, {}},
        {"UTF-16LE with a mark", utf16(declaration("UTF-16") + kTwoRows, true, true), kTwoRowsRead, {}},
        {"UTF-16BE without a mark", utf16(declaration("UTF-16") + kTwoRows, false, false), kTwoRowsRead, {}},
        {"a character GB2312 lacks as a reference, three lines",
         encoded("GB2312", declaration("GB2312")
                               + QStringLiteral("<I1 名称=\"&#x20AC;&#x20000;\" 内容=\"一&#10;二&#13;&#10;三\"/>")),
         {QStringLiteral("€\U00020000=一\n二\r\n三^-1")}, {}},
        {"ISO-8859-1 refused", (declaration("ISO-8859-1") + QStringLiteral("<I1 名称=\"a\" 内容=\"\"/>")).toLatin1(),
         {}, QStringLiteral("不支持的字符编码: ISO-8859-1")},
        {"Shift_JIS refused", declaration("Shift_JIS").toLatin1() + "<I1/>", {}, QStringLiteral("不支持的字符编码")},
        {"UTF-8 declared, GB2312 bytes", encoded("GB2312", declaration("UTF-8") + kTwoRows), {},
         QStringLiteral("不是 UTF-8")},
        {"UTF-16 with an odd length", utf16(kTwoRows, true, true) + 'x', {}, QStringLiteral("UTF-16")},
        {"UTF-32 refused", QByteArray("\xFF\xFE\x00\x00<\x00\x00\x00", 8), {}, QStringLiteral("UTF-32")},
    };
    // ok must be true exactly when nodes are expected. The node list is compared on refusal too,
    // where it must be empty.
    for (const Case &c : cases) {
        QList<PmlNode> nodes;
        QString reason;
        const bool ok = PmlReader::read(c.bytes, &nodes, &reason);
        EXPECT_EQ(ok, !c.expected.isEmpty()) << c.what << ": " << reason.toStdString();
        EXPECT_EQ(described(nodes), c.expected) << c.what;
        if (!c.reason.isEmpty())
            EXPECT_TRUE(reason.contains(c.reason)) << c.what << ": " << reason.toStdString();
    }
}

// Builds depth elements, each inside the last, named I1 to In. Each carries the same raw attribute
// bytes, so only the depth changes between cases.
QByteArray nested(int depth)
{
    QByteArray bytes;
    for (int i = 0; i < depth; ++i)
        bytes += "<I" + QByteArray::number(i + 1) + " \xE5\x90\x8D\xE7\xA7\xB0=\"n\">";
    for (int i = depth; i > 0; --i)
        bytes += "</I" + QByteArray::number(i) + ">";
    return bytes;
}

// Adds an I0 wrapper around the children. flat(19999) is therefore 20,000 elements, counting the
// wrapper.
QByteArray flat(int children)
{
    QByteArray bytes("<I0>");
    for (int i = 0; i < children; ++i)
        bytes += "<I" + QByteArray::number(i + 1) + " \xE5\x90\x8D\xE7\xA7\xB0=\"n\"/>";
    return bytes + "</I0>";
}

// One element whose value attribute is exactly length characters long.
QByteArray withValue(int length)
{
    return "<I1 \xE5\x90\x8D\xE7\xA7\xB0=\"n\" \xE5\x86\x85\xE5\xAE\xB9=\"" + QByteArray(length, 'v') + "\"/>";
}

// The bounds are checked on both sides. 20,000 elements pass and 20,001 fail. Depth 64 passes and
// 65 fails. A value of 100,000 characters passes and 100,001 fails. A file of 8 MB plus one byte
// is refused. Any DTD is refused, even one with only internal entities.
TEST(PmlReaderTest, RefusesHostileAndForeignFilesWithAReason)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        bool accepted;
        QString reason;
    };
    const QList<Case> cases{
        {"entities declared in a DTD",
         "<?xml version=\"1.0\"?><!DOCTYPE I1 [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
         "<I1 \xE5\x90\x8D\xE7\xA7\xB0=\"&b;\"/>",
         false, QStringLiteral("DTD")},
        {"an external entity", "<!DOCTYPE I1 SYSTEM \"file:///etc/passwd\"><I1 \xE5\x90\x8D\xE7\xA7\xB0=\"x\"/>", false,
         QStringLiteral("DTD")},
        {"an undeclared entity", "<I1 \xE5\x90\x8D\xE7\xA7\xB0=\"&xxe;\"/>", false, QStringLiteral("XML")},
        {"larger than 8 MB", QByteArray(8 * 1024 * 1024 + 1, ' '), false, QStringLiteral("8 MB")},
        {"20,000 elements", flat(19999), true, {}},
        {"20,001 elements", flat(20000), false, QStringLiteral("20000")},
        {"64 deep", nested(64), true, {}},
        {"65 deep", nested(65), false, QStringLiteral("64")},
        {"a value of 100,000 characters", withValue(100000), true, {}},
        {"a value of 100,001 characters", withValue(100001), false, QStringLiteral("100000")},
        {"a full name beyond the bound",
         "<I1 \xE5\x90\x8D\xE7\xA7\xB0=\"" + QByteArray(60000, 'a') + "\"><I2 \xE5\x90\x8D\xE7\xA7\xB0=\""
             + QByteArray(60000, 'b') + "\"/></I1>",
         false, QStringLiteral("全名")},
        {"an inner element without a name", "<I1 \xE5\x90\x8D\xE7\xA7\xB0=\"a\"><I2/></I1>", false,
         QStringLiteral("名称")},
        {"a foreign element", "<I0><row \xE5\x90\x8D\xE7\xA7\xB0=\"a\"/></I0>", false, QStringLiteral("row")},
        {"a foreign document", "<html><body/></html>", false, QStringLiteral("html")},
        {"not closed", "<I1 \xE5\x90\x8D\xE7\xA7\xB0=\"a\">", false, QStringLiteral("XML")},
        {"two document elements", "<I1 \xE5\x90\x8D\xE7\xA7\xB0=\"a\"/><I2 \xE5\x90\x8D\xE7\xA7\xB0=\"b\"/>", false,
         QStringLiteral("XML")},
        {"empty", QByteArray(), false, {}},
        {"binary", QByteArray("\x00\x01\x02\xFF\xFE\x80\x81", 7), false, {}},
        {"a bare wrapper", "<I0/>", true, {}},
    };
    for (const Case &c : cases) {
        QList<PmlNode> nodes;
        QString reason;
        // On every refusal, nodes stay empty and reason is non-empty. This holds even for the
        // empty and binary cases, where no particular text is demanded.
        EXPECT_EQ(PmlReader::read(c.bytes, &nodes, &reason), c.accepted) << c.what << ": " << reason.toStdString();
        if (!c.accepted) {
            EXPECT_TRUE(nodes.isEmpty()) << c.what;
            EXPECT_FALSE(reason.isEmpty()) << c.what;
        }
        if (!c.reason.isEmpty())
            EXPECT_TRUE(reason.contains(c.reason)) << c.what << ": " << reason.toStdString();
    }
}

// One top group is written as I1 with no I0 wrapper. Several top groups are wrapped in I0.
// Elements are numbered in document order, and I3 opens only after I1 closes, so the second top
// node is a sibling. Newlines and characters GB2312 lacks become numeric references.
TEST(PmlWriterTest, WritesGb2312WithReferencesAndOneOrSeveralGroups)
{
    const QList<PmlNode> one{{QStringLiteral("工程信息"), QString(), {}, -1},
                             {QStringLiteral("工程名称"), QStringLiteral("一\n€\U00020000"), {}, 0}};
    const QByteArray bytes = PmlWriter::write(one);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<I1 ")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("<I0"));
    EXPECT_TRUE(bytes.contains("&#10;"));
    EXPECT_TRUE(bytes.contains("&#x20AC;&#x20000;"));
    EXPECT_TRUE(bytes.contains(encoded("GB2312", QStringLiteral("名称=\"工程名称\""))));

    const QList<PmlNode> several{{QStringLiteral("甲"), QString(), {}, -1}, {QStringLiteral("甲一"), QString(), {}, 0},
                                 {QStringLiteral("乙"), QString(), {}, -1}};
    const QByteArray wrapped = PmlWriter::write(several);
    const qsizetype i0 = wrapped.indexOf("<I0>");
    const qsizetype i3 = wrapped.indexOf("<I3 ");
    ASSERT_GE(i0, 0);
    EXPECT_LT(wrapped.indexOf("<I1 "), wrapped.indexOf("<I2 "));
    EXPECT_LT(wrapped.indexOf("</I1>"), i3);
    EXPECT_TRUE(wrapped.trimmed().endsWith("</I0>"));
}

// Each value also forms part of a child's name, so names are round-tripped too. The last node has
// a fullName different from its name, and it must come back. Every field, including parent, is
// compared node by node.
TEST(PmlWriterTest, ValuesComeBackExactly)
{
    const QStringList values{
        QString(),
        QStringLiteral("  前后空格  "),
        QStringLiteral("引号\"'<&>%;"),
        QStringLiteral("一\n二\n三"),
        QStringLiteral("回车\r\n换行\r单独"),
        QStringLiteral("制表\t符"),
        QStringLiteral("镕 € \U0001F600 \U00020000"),
        QStringLiteral("&#x41; 不是引用"),
        QStringLiteral("一\u0082二\u0085\u00A0三"), // C1 controls and a no-break space: not GB2312
        QStringLiteral("私用\uE1E4\uE000区"),         // private use: the converters disagree
    };
    QList<PmlNode> nodes{{QStringLiteral("组"), QString(), {}, -1}};
    for (const QString &value : values)
        nodes.append({QStringLiteral("项") + value, value, {}, 0});
    nodes.append({QStringLiteral("特别"), QStringLiteral("v"), QStringLiteral("完整名称"), 0});
    QList<PmlNode> read;
    QString reason;
    ASSERT_TRUE(PmlReader::read(PmlWriter::write(nodes), &read, &reason)) << reason.toStdString();
    ASSERT_EQ(read.size(), nodes.size());
    for (int i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(read.at(i).name, nodes.at(i).name) << i;
        EXPECT_EQ(read.at(i).value, nodes.at(i).value) << i;
        EXPECT_EQ(read.at(i).fullName, nodes.at(i).fullName) << i;
        EXPECT_EQ(read.at(i).parent, nodes.at(i).parent) << i;
    }
}

// Control characters 0x01 and 0x1F cannot appear in XML 1.0. They come back as U+FFFD, both in the
// name and as the whole value.
TEST(PmlWriterTest, CharactersXmlCannotCarryBecomeReplacementMarks)
{
    QList<PmlNode> read;
    QString reason;
    ASSERT_TRUE(PmlReader::read(PmlWriter::write({{QStringLiteral("a\x01" "b"), QStringLiteral("\x1F")}}), &read, &reason))
        << reason.toStdString();
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.at(0).name, QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(read.at(0).value, QStringLiteral("\uFFFD"));
}

// The fuzzer's seeds (tests/info/fuzz-corpus/pml) must stay valid files. Run once with
// LUMORA_WRITE_FUZZ_SEEDS=1 to write the seed made by our own writer again.
TEST(PmlCorpusTest, EverySeedIsAValidFile)
{
    // The folder comes from the LUMORA_TEST_DATA_DIR compile definition.
    const QString folder = QStringLiteral(LUMORA_TEST_DATA_DIR "/fuzz-corpus/pml");
    if (qEnvironmentVariableIsSet("LUMORA_WRITE_FUZZ_SEEDS")) {
        // The seed covers a multi-line value, a trailing space, characters beyond GB2312, a quote
        // and a percent sign, and a fullName. It also has two top groups, where the last two nodes
        // point at index 3.
        const QList<PmlNode> nodes{{QStringLiteral("工程信息"), QString(), {}, -1},
                                   {QStringLiteral("工程名称"), QStringLiteral("一号楼\n二号楼"), {}, 0},
                                   {QStringLiteral("结构类型"), QStringLiteral("框排架结构 "), {}, 0},
                                   {QStringLiteral("施工单位"), QString(), {}, -1},
                                   {QStringLiteral("名称"), QStringLiteral("镕\U00020000\"%"), {}, 3},
                                   {QStringLiteral("经理"), QStringLiteral("张三"), QStringLiteral("项目经理"), 3}};
        QString error;
        ASSERT_TRUE(PmlWriter::writeFile(folder + QStringLiteral("/export.PML"), nodes, &error));
    }
    const QStringList seeds = QDir(folder).entryList(QDir::Files);
    // At least five seeds must exist. Each must read without a reason and give at least one node.
    ASSERT_GE(seeds.size(), 5);
    for (const QString &seed : seeds) {
        QList<PmlNode> nodes;
        QString reason;
        EXPECT_TRUE(PmlReader::readFile(folder + QLatin1Char('/') + seed, &nodes, &reason))
            << seed.toStdString() << ": " << reason.toStdString();
        EXPECT_FALSE(nodes.isEmpty()) << seed.toStdString();
    }
}

} // namespace
} // namespace lumora::test
