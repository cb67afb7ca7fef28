#include "info/PmlWriter.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamWriter>

namespace lumora {

namespace {

const QString kName = QStringLiteral("名称");
const QString kValue = QStringLiteral("内容");
const QString kFullName = QStringLiteral("全名");

bool allowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
           || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// XML 1.0 cannot carry control characters even as references: they become U+FFFD.
QString xmlSafe(const QString &text)
{
    bool clean = true;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() >= 0xD800) {
            clean = false;
            break;
        }
    }
    if (clean)
        return text;
    QString safe;
    safe.reserve(text.size());
    const QList<uint> codes = text.toUcs4();
    for (uint c : codes)
        safe.append(QChar::fromUcs4(allowedInXml(c) ? c : 0xFFFD));
    return safe;
}

// True when `bytes` are ASCII and GB2312 pairs only (both bytes in 0xA1 … 0xFE, the first at
// most 0xF7): the converter maps some characters (C1 controls) to other bytes, which no reader
// takes back.
bool isEucCn(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(bytes.at(i));
        if (b < 0x80)
            continue;
        if (b < 0xA1 || b > 0xF7 || i + 1 >= bytes.size())
            return false;
        const auto t = uchar(bytes.at(++i));
        if (t < 0xA1 || t > 0xFE)
            return false;
    }
    return true;
}

// True when a reader decoding `bytes` as GB18030 gets `text` back. The converters disagree on
// the private-use characters, which GB2312 does not define anyway.
bool readsBackAs(const QByteArray &bytes, QStringView text)
{
    QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    const QString back = decoder.decode(bytes);
    return !decoder.hasError() && back == text;
}

} // namespace

QByteArray PmlWriter::encodeGb2312(const QString &text)
{
    QStringEncoder whole("GB2312", QStringConverter::Flag::Stateless);
    QByteArray bytes = whole.encode(text);
    if (!whole.hasError() && isEucCn(bytes) && readsBackAs(bytes, text))
        return bytes;
    // Character by character: what GB2312 lacks becomes a reference. An encoder keeps its
    // error once it had one, so each new character gets a fresh one; results are remembered.
    bytes.clear();
    bytes.reserve(text.size() * 2);
    QHash<char32_t, QByteArray> known;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            bytes.append(char(c.unicode()));
            ++i;
            continue;
        }
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const char32_t code = length == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : c.unicode();
        auto found = known.constFind(code);
        if (found == known.constEnd()) {
            QStringEncoder one("GB2312", QStringConverter::Flag::Stateless);
            QByteArray encoded = one.encode(QStringView(text).mid(i, length));
            if (one.hasError() || encoded.isEmpty() || !isEucCn(encoded)
                || !readsBackAs(encoded, QStringView(text).mid(i, length)))
                encoded = "&#x" + QByteArray::number(quint32(code), 16).toUpper() + ';';
            found = known.insert(code, encoded);
        }
        bytes.append(found.value());
        i += length;
    }
    return bytes;
}

QByteArray PmlWriter::write(const QList<PmlNode> &nodes)
{
    const int count = int(nodes.size());
    QList<QList<int>> children(count);
    QList<int> top;
    for (int i = 0; i < count; ++i) {
        const int parent = nodes.at(i).parent;
        if (parent >= 0 && parent < i)
            children[parent].append(i);
        else
            top.append(i);
    }

    QString body;
    QXmlStreamWriter xml(&body);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    int number = 0;
    const bool wrapped = top.size() != 1;
    if (wrapped)
        xml.writeStartElement(QStringLiteral("I0"));
    // Depth first without recursion: each frame is a node and the next child to write.
    struct Frame {
        int node;
        int next;
    };
    for (int root : std::as_const(top)) {
        QList<Frame> stack;
        const auto open = [&](int index) {
            const PmlNode &node = nodes.at(index);
            xml.writeStartElement(QStringLiteral("I%1").arg(++number));
            xml.writeAttribute(kName, xmlSafe(node.name));
            xml.writeAttribute(kValue, xmlSafe(node.value));
            if (!node.fullName.isEmpty())
                xml.writeAttribute(kFullName, xmlSafe(node.fullName));
            stack.append({index, 0});
        };
        open(root);
        while (!stack.isEmpty()) {
            Frame &frame = stack.last();
            const QList<int> &below = children.at(frame.node);
            if (frame.next < below.size()) {
                const int child = below.at(frame.next++);
                open(child);
            } else {
                xml.writeEndElement();
                stack.removeLast();
            }
        }
    }
    if (wrapped)
        xml.writeEndElement();

    QByteArray bytes("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n");
    // The writer opens with a line break of its own formatting.
    bytes.append(encodeGb2312(body.startsWith(QLatin1Char('\n')) ? body.mid(1) : body));
    bytes.append('\n');
    return bytes;
}

bool PmlWriter::writeFile(const QString &path, const QList<PmlNode> &nodes, QString *error)
{
    QSaveFile file(path);
    const QByteArray bytes = write(nodes);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("无法写入文件: %1\n%2").arg(QFileInfo(path).absoluteFilePath(), file.errorString());
        return false;
    }
    return true;
}

} // namespace lumora
