#include "info/PmlReader.h"

#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace lumora {

namespace {

// The same attribute names PmlWriter writes.
const QString kName = QStringLiteral("名称");
const QString kValue = QStringLiteral("内容");
const QString kFullName = QStringLiteral("全名");

// The encoding named in the XML declaration at the start of 8-bit bytes; empty when none is
// declared.
QByteArray declaredEncoding(const QByteArray &bytes)
{
    // A declaration counts only at byte 0 and only when "?>" comes within 512 bytes. For <?xml
    // version="1.0" encoding = 'gbk'?> the skip passes the spaces and '=', reads up to the
    // matching quote and returns "GBK".
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0 || end > 512)
        return {};
    const QByteArray declaration = bytes.left(end);
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return {};
    // 8 is the length of "encoding".
    qsizetype i = at + 8;
    while (i < declaration.size() && (declaration.at(i) == ' ' || declaration.at(i) == '\t'
                                      || declaration.at(i) == '\r' || declaration.at(i) == '\n'
                                      || declaration.at(i) == '='))
        ++i;
    if (i >= declaration.size() || (declaration.at(i) != '"' && declaration.at(i) != '\''))
        return {};
    const char quote = declaration.at(i);
    const qsizetype close = declaration.indexOf(quote, i + 1);
    if (close < 0)
        return {};
    // Upper-cased so the comparisons against the upper-case name lists match any spelling.
    return declaration.mid(i + 1, close - i - 1).trimmed().toUpper();
}

bool isChineseLegacy(const QByteArray &name)
{
    // Every name here is decoded with the GB18030 decoder.
    static const QList<QByteArray> names{"GB2312", "GBK", "GB18030", "CP936", "MS936", "EUC-CN",
                                         "X-GBK", "GB_2312-80", "WINDOWS-936"};
    return names.contains(name);
}

bool isUtf8Name(const QByteArray &name)
{
    return name == "UTF-8" || name == "UTF8";
}

// A stateless decoder is given the whole input at once, so hasError covers any invalid sequence in
// it.
bool decodeWith(QStringDecoder &decoder, QByteArrayView bytes, QString *text)
{
    *text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString lineText(const QXmlStreamReader &xml)
{
    return QStringLiteral("第 %1 行: ").arg(xml.lineNumber());
}

// Accepts "I" followed by one or more ASCII digits, such as I0 or I12. The '9' bound rejects
// digits of other scripts, which isDigit alone would let through.
bool isElementName(QStringView name)
{
    if (name.size() < 2 || name.at(0) != QLatin1Char('I'))
        return false;
    for (qsizetype i = 1; i < name.size(); ++i) {
        if (!name.at(i).isDigit() || name.at(i).unicode() > '9')
            return false;
    }
    return true;
}

} // namespace

bool PmlReader::decode(const QByteArray &bytes, QString *text, QString *reason)
{
    const auto refuse = [reason](const QString &why) {
        *reason = why;
        return false;
    };
    QByteArrayView view(bytes);
    // Byte-order marks and UTF-16 without one come first: they decide whatever is declared.
    if (view.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)) || view.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
        return refuse(QStringLiteral("不支持的字符编码: UTF-32"));
    if (view.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        if (!decodeWith(utf8, view.sliced(3), text))
            return refuse(QStringLiteral("文件含有不是 UTF-8 的字节"));
        return true;
    }
    // Without a mark, "<?" in UTF-16 is recognized by its zero bytes: 3C 00 3F 00 is little-endian
    // and 00 3C 00 3F is big-endian.
    const bool littleEndian = view.startsWith("\xFF\xFE") || view.startsWith(QByteArrayView("<\0?\0", 4));
    const bool bigEndian = view.startsWith("\xFE\xFF") || view.startsWith(QByteArrayView("\0<\0?", 4));
    if (littleEndian || bigEndian) {
        QStringDecoder utf16(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringConverter::Flag::Stateless);
        const bool marked = view.startsWith("\xFF\xFE") || view.startsWith("\xFE\xFF");
        // An odd byte count cannot be UTF-16. A mark is sliced off, while the bytes of an unmarked
        // "<?" are decoded as text.
        if ((view.size() % 2) != 0 || !decodeWith(utf16, view.sliced(marked ? 2 : 0), text))
            return refuse(QStringLiteral("文件含有不是 UTF-16 的字节"));
        return true;
    }
    const QByteArray declared = declaredEncoding(bytes);
    // Only undeclared bytes fall through to GB18030 when UTF-8 fails; a declared UTF-8 that fails
    // is refused.
    if (declared.isEmpty() || isUtf8Name(declared)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        if (decodeWith(utf8, view, text))
            return true;
        if (!declared.isEmpty())
            return refuse(QStringLiteral("文件声明为 UTF-8, 却含有不是 UTF-8 的字节"));
        // Undeclared bytes that are not UTF-8: the files of older versions, in GB2312 or GBK.
    } else if (!isChineseLegacy(declared)) {
        return refuse(QStringLiteral("不支持的字符编码: ") + QString::fromLatin1(declared));
    }
    // GB18030 also decodes GB2312 and GBK bytes. isValid is false when the platform has no
    // converter for it.
    QStringDecoder gb("GB18030", QStringConverter::Flag::Stateless);
    if (!gb.isValid())
        return refuse(QStringLiteral("本机不能读取 GB18030 编码"));
    if (!decodeWith(gb, view, text))
        return refuse(QStringLiteral("文件含有不是 GB18030 的字节"));
    return true;
}

bool PmlReader::read(const QByteArray &bytes, QList<PmlNode> *nodes, QString *reason)
{
    nodes->clear();
    // The size is checked before decoding.
    if (bytes.size() > kMaxFileSize) {
        *reason = QStringLiteral("文件超过 8 MB");
        return false;
    }
    QString text;
    if (!decode(bytes, &text, reason))
        return false;

    const auto refuse = [nodes, reason](const QString &why) {
        nodes->clear();
        *reason = why;
        return false;
    };
    QXmlStreamReader xml(text);
    // Entities are not declared in our files; the reader must not expand any.
    xml.setEntityExpansionLimit(0);
    int elements = 0;
    int depth = 0;
    bool sawRoot = false;
    // For each open element the node it stands for; -1 for the wrapper.
    QList<int> open;
    // Runs parallel to nodes: fullNames[i] is the full name node i gets, used to build its
    // children's full names.
    QList<QString> fullNames;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            return refuse(lineText(xml) + QStringLiteral("文件含有文档类型定义 (DTD)"));
        case QXmlStreamReader::EntityReference:
            return refuse(lineText(xml) + QStringLiteral("文件含有实体引用"));
        case QXmlStreamReader::StartElement: {
            // The count includes the wrapper element.
            if (++elements > kMaxElements)
                return refuse(QStringLiteral("元素超过 %1 个").arg(kMaxElements));
            if (++depth > kMaxDepth)
                return refuse(lineText(xml) + QStringLiteral("层次超过 %1 层").arg(kMaxDepth));
            if (!isElementName(xml.name()))
                return refuse(lineText(xml) + QStringLiteral("元素名 %1 不是 I 加编号").arg(xml.name().toString()));
            const QXmlStreamAttributes attributes = xml.attributes();
            const bool root = !sawRoot;
            sawRoot = true;
            // Only the first element may lack the name attribute. It then becomes the wrapper,
            // marked -1 in open, and its children are top-level rows with parent -1.
            if (!attributes.hasAttribute(kName)) {
                if (!root)
                    return refuse(lineText(xml) + QStringLiteral("元素 %1 缺少属性 \"名称\"").arg(xml.name().toString()));
                open.append(-1); // the wrapper of several groups
                break;
            }
            PmlNode node;
            node.name = attributes.value(kName).toString();
            node.value = attributes.value(kValue).toString();
            node.fullName = attributes.value(kFullName).toString();
            if (node.name.size() > kMaxValueLength || node.value.size() > kMaxValueLength
                || node.fullName.size() > kMaxValueLength)
                return refuse(lineText(xml) + QStringLiteral("属性值超过 %1 个字符").arg(kMaxValueLength));
            // The parent is the nearest open element that is a row.
            node.parent = -1;
            // The walk passes over the wrapper's -1.
            for (qsizetype k = open.size() - 1; k >= 0; --k) {
                if (open.at(k) >= 0) {
                    node.parent = open.at(k);
                    break;
                }
            }
            // The full name it will get must stay within bounds too.
            const QString full = !node.fullName.isEmpty() ? node.fullName
                                 : node.parent >= 0       ? fullNames.at(node.parent) + node.name
                                                          : node.name;
            // With no full name given, a child of a row named "A" that has name "B" gets "AB".
            if (full.size() > kMaxValueLength)
                return refuse(lineText(xml) + QStringLiteral("全名超过 %1 个字符").arg(kMaxValueLength));
            fullNames.append(full);
            // The index pushed here is the one the node takes in the next line.
            open.append(int(nodes->size()));
            nodes->append(node);
            break;
        }
        case QXmlStreamReader::EndElement:
            // Each end element pops the entry its start element pushed, the wrapper's -1 included.
            --depth;
            open.removeLast();
            break;
        default:
            break;
        }
    }
    // A well-formedness error ends the loop, and the line number shows where the reader stopped.
    if (xml.hasError())
        return refuse(lineText(xml) + QStringLiteral("XML 格式错误\n") + xml.errorString());
    // A document with no elements at all is refused.
    if (!sawRoot)
        return refuse(QStringLiteral("文件中没有元素"));
    return true;
}

bool PmlReader::readFile(const QString &path, QList<PmlNode> *nodes, QString *reason)
{
    nodes->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("无法打开文件: %1\n%2").arg(path, file.errorString());
        return false;
    }
    // Checked before reading, so an oversized file is never loaded.
    if (file.size() > kMaxFileSize) {
        *reason = QStringLiteral("文件超过 8 MB");
        return false;
    }
    // Read one byte beyond the bound, in case the file grows while it is read.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFile::NoError) {
        *reason = QStringLiteral("无法读取文件: %1\n%2").arg(path, file.errorString());
        return false;
    }
    // read checks the size again, so a file that grew past the bound while being read is refused
    // there.
    return read(bytes, nodes, reason);
}

} // namespace lumora
