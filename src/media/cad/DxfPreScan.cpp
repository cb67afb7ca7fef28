/*
 * Reads a text DXF twice over the same bytes and writes a normalized copy for the DXF library. The
 * first pass only looks for $ACADVER and $DWGCODEPAGE in the header to pick the text codec. The
 * second pass splits the groups into objects at each group 0 or 9 and hands each object to
 * Cleaner. Cleaner normalizes numbers, decodes texts, repairs list counts, keeps hatches, polyline
 * widths and text angles by object number, and appends the object to Result::stream. Cleaner's
 * object number advances once for every object, dropped or not, so these tables line up with the
 * library's own object count.
 */
#include "media/cad/DxfPreScan.h"

#include "media/cad/DxfTextCodec.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace lumora::media::cad {

namespace {

enum class ValueType { String, Real, Integer };

// Chooses how a group's value is normalized from its code range. Codes outside every listed range,
// negative codes included, are treated as strings and left as they are.
ValueType typeOf(int code)
{
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239)
        || (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059))
        return ValueType::Real;
    if ((code >= 60 && code <= 99) || (code >= 160 && code <= 179) || (code >= 270 && code <= 299)
        || (code >= 370 && code <= 389) || (code >= 400 && code <= 409)
        || (code >= 420 && code <= 429) || (code >= 440 && code <= 459)
        || (code >= 1060 && code <= 1071))
        return ValueType::Integer;
    return ValueType::String;
}

// Lines of the file, one group (code line, value line) at a time.
class GroupReader
{
public:
    // Keeps only a reference: the bytes must outlive the reader and every value it returns,
    // because returned values point into them.
    explicit GroupReader(const QByteArray &bytes) : mBytes(bytes) {}

    enum class Step { Group, End, BadCode, MissingValue };

    Step next(int &code, QByteArray &value)
    {
        QByteArray codeLine;
        if (!line(codeLine))
            return Step::End;
        const QByteArray c = codeLine.trimmed();
        // A blank last line ends reading instead of failing as a bad code.
        if (c.isEmpty() && mPos >= mBytes.size())
            return Step::End;
        int parsed = 0;
        const auto r = std::from_chars(c.constData(), c.constData() + c.size(), parsed);
        // The whole trimmed line must be a number from -5 to 1071; an empty line in the middle of
        // the file, "10a" and "2000" all give BadCode.
        if (r.ec != std::errc() || r.ptr != c.constData() + c.size() || parsed < -5 || parsed > 1071)
            return Step::BadCode;
        // A code line with no value line after it means the file stops in the middle of a group.
        if (!line(value))
            return Step::MissingValue;
        code = parsed;
        ++mLine;
        return Step::Group;
    }
    qsizetype lineNumber() const { return mLine * 2; }

private:
    // Returns the next line without its line break, leading spaces and tabs, or trailing spaces,
    // tabs and \r, so \n and \r\n files read alike. The result points into mBytes without a copy.
    bool line(QByteArray &out)
    {
        if (mPos >= mBytes.size())
            return false;
        qsizetype end = mBytes.indexOf('\n', mPos);
        if (end < 0)
            end = mBytes.size();
        qsizetype stop = end;
        while (stop > mPos && (mBytes[stop - 1] == '\r' || mBytes[stop - 1] == ' ' || mBytes[stop - 1] == '\t'))
            --stop;
        qsizetype start = mPos;
        while (start < stop && (mBytes[start] == ' ' || mBytes[start] == '\t'))
            ++start;
        out = QByteArray::fromRawData(mBytes.constData() + start, stop - start);
        // Moves past the '\n', or one past the end for a last line without one; the check at the
        // top then reports no more lines.
        mPos = end + 1;
        return true;
    }

    const QByteArray &mBytes;
    qsizetype mPos = 0;
    qsizetype mLine = 0;
};

// Used only to count unknown entity types as skipped; their groups are still written to the copy.
bool isKnownEntity(const QByteArray &type)
{
    static const char *const known[] = {"POINT", "LINE", "LWPOLYLINE", "POLYLINE", "ARC", "CIRCLE",
                                        "TEXT", "MTEXT", "DIMENSION", "HATCH", "IMAGE", "INSERT",
                                        "ELLIPSE", "SPLINE", "LEADER", "SOLID", "TRACE", "XLINE",
                                        "RAY", "3DFACE", "ARCALIGNEDTEXT"};
    for (const char *k : known)
        if (type == k)
            return true;
    return false;
}

// A group as the second pass keeps it. Values start as the file's raw bytes, and clean rewrites
// numeric ones in place.
struct Group
{
    int code;
    QByteArray value;      // raw bytes (strings) or the clean number
    bool utf8 = false;     // a text already decoded to UTF-8
};

class Cleaner
{
public:
    Cleaner(DxfTextCodec &codec, DxfReadReport &report, DxfPreScan::Result &result)
        : mCodec(codec), mReport(report), mResult(result)
    {
    }

    void object(const Group &opener, QVector<Group> &body, const QByteArray &section)
    {
        // Only objects inside ENTITIES or BLOCKS count as entities, and block, section, sequence,
        // vertex, attribute and EOF markers never do. Header variables (opener code 9) are never
        // counted either.
        const bool entity = opener.code == 0
                            && (section == "ENTITIES" || section == "BLOCKS")
                            && opener.value != "BLOCK" && opener.value != "ENDBLK"
                            && opener.value != "SECTION" && opener.value != "ENDSEC"
                            && opener.value != "SEQEND" && opener.value != "VERTEX"
                            && opener.value != "ATTRIB" && opener.value != "EOF";
        QByteArray type = opener.value;
        mInEntities = section == "ENTITIES" || section == "BLOCKS";
        // Past the limit the object keeps its place but becomes an unknown type with no groups.
        // The library then passes over it, and the object numbers after it stay aligned.
        if (entity && ++mEntities > DxfPreScan::kMaxEntities) {
            mReport.countSkipped(QString::fromLatin1(type));
            mReport.countRepaired(QStringLiteral("实体过多"));
            type = "LUMORA_DROPPED";
            body.clear();
        }
        // Unknown types are only counted; their groups still go to the copy.
        if (entity && !isKnownEntity(type) && type != "LUMORA_DROPPED")
            mReport.countSkipped(QString::fromLatin1(type));
        for (Group &g : body)
            clean(g);
        // Counts are fixed after clean, so the count group already holds a normalized integer when
        // it is compared with the items.
        if (type == "LWPOLYLINE")
            fixCount(body, 90, 10);
        else if (type == "SPLINE") {
            fixCount(body, 72, 40);
            fixCount(body, 73, 10);
            fixCount(body, 74, 11);
        } else if (type == "LEADER")
            fixCount(body, 76, 10);
        else if (type == "LTYPE")
            fixCount(body, 73, 49);

        // Constant width: 43 of a light polyline, the start width 40 of an old-style one.
        if (type == "LWPOLYLINE" || type == "POLYLINE")
            for (const Group &g : body)
                if (g.code == (type == "POLYLINE" ? 40 : 43))
                    mResult.polylineWidths.insert(mOrdinal, g.value.toDouble());
        // Joined before the output loop, so the chunks are written as the re-cut UTF-8 parts.
        if (type == "MTEXT")
            joinMTextChunks(body);
        if (type == "TEXT" || type == "MTEXT" || type == "ATTRIB")
            for (const Group &g : body)
                if (g.code == 50)
                    mResult.textAngles.insert(mOrdinal, g.value.toDouble());
        // A hatch reaches the library only as its opener with the marker type. Its groups wait
        // under this object's number for the hatch parser, with strings decoded and numbers as
        // cleaned.
        if (type == "HATCH") {
            QVector<DxfGroup> kept;
            kept.reserve(body.size());
            for (const Group &g : body)
                kept.append({g.code, typeOf(g.code) == ValueType::String ? text(g.value)
                                                                          : QString::fromLatin1(g.value)});
            mResult.hatches.insert(mOrdinal, kept);
            type = DxfPreScan::hatchMarker();
            body.clear();
        }
        put(opener.code, type);
        // Numbers were already normalized by clean. Strings are written as UTF-8 and are decoded
        // here unless they are already UTF-8.
        for (const Group &g : body) {
            if (typeOf(g.code) == ValueType::String)
                put(g.code, g.utf8 ? g.value : textBytes(g.value));
            else
                put(g.code, g.value);
        }
        ++mOrdinal;
    }

    void finish() { put(0, "EOF"); }

private:
    void clean(Group &g)
    {
        switch (typeOf(g.code)) {
        case ValueType::String:
            break;
        case ValueType::Real: {
            QByteArray v = g.value;
            // std::from_chars does not accept a leading '+', so it is removed first.
            if (v.startsWith('+'))
                v.remove(0, 1);
            double d = 0;
            const auto r = std::from_chars(v.constData(), v.constData() + v.size(), d);
            // Outside entities (header extents, view sizes) large values are legitimate.
            const double limit = mInEntities ? DxfPreScan::kMaxCoordinate : 1e300;
            // A failed parse, an infinity, a NaN or a value past the limit becomes 0 and is
            // counted. E.g. 1e13 inside ENTITIES becomes 0, while the same value in the HEADER is
            // kept.
            if (r.ec != std::errc() || !std::isfinite(d) || std::abs(d) > limit) {
                mReport.countRepaired(QStringLiteral("无效数值"));
                d = 0;
            }
            char buf[64];
            // to_chars writes the shortest form that reads back to the same double, so "+1.50" is
            // written as "1.5".
            const auto w = std::to_chars(buf, buf + sizeof buf, d);
            g.value = QByteArray(buf, w.ptr - buf);
            break;
        }
        case ValueType::Integer: {
            QByteArray v = g.value;
            if (v.startsWith('+'))
                v.remove(0, 1);
            long long n = 0;
            const auto r = std::from_chars(v.constData(), v.constData() + v.size(), n);
            // Text that is not a whole integer falls back to a double truncated toward zero; e.g.
            // "3.7" becomes 3. When that fallback fails too, the value is counted as repaired
            // unless it is empty; an empty value becomes 0 without a count.
            if (r.ec != std::errc() || r.ptr != v.constData() + v.size()) {
                double d = 0;
                const auto rd = std::from_chars(v.constData(), v.constData() + v.size(), d);
                if (rd.ec == std::errc() && std::isfinite(d) && std::abs(d) < 2e9)
                    n = static_cast<long long>(d);
                else if (!v.isEmpty())
                    mReport.countRepaired(QStringLiteral("无效数值"));
            }
            const long long lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
            // Whatever is left is clamped into int; e.g. 3000000000 becomes 2147483647 and is
            // counted.
            if (n < lo || n > hi) {
                mReport.countRepaired(QStringLiteral("无效数值"));
                n = n < lo ? lo : hi;
            }
            g.value = QByteArray::number(n);
            break;
        }
        }
    }

    // Sets the count group to the number of `item` groups, dropping items beyond the limit.
    void fixCount(QVector<Group> &body, int countCode, int itemCode)
    {
        int items = 0;
        QVector<Group> kept;
        kept.reserve(body.size());
        bool cut = false;
        bool dropping = false;
        for (const Group &g : body) {
            if (g.code == itemCode) {
                // Once kMaxListCount items are kept, every later item is dropped. Because dropping
                // stays set, every later group coded 10 to 59 is dropped too, up to the end of the
                // object; groups with other codes are kept.
                dropping = items >= DxfPreScan::kMaxListCount;
                if (!dropping)
                    ++items;
                else
                    cut = true;
            }
            // The groups that follow a dropped item (its y, z, bulge ...) go with it.
            if (dropping && g.code != countCode && (g.code == itemCode || (g.code >= 10 && g.code <= 59)))
                continue;
            kept.append(g);
        }
        if (cut) {
            mReport.countRepaired(QStringLiteral("数量超限"));
            body = kept;
        }
        // The first count group gets the real number and any further count group gets 0. A
        // mismatch is counted only when the first one was given and was nonzero. E.g. 90 = 1000000
        // with 3 vertices becomes 3 and is counted, while 90 = 0 becomes 3 without a count.
        bool found = false;
        for (Group &g : body)
            if (g.code == countCode) {
                if (g.value.toInt() != items && found == false && g.value.toInt() != 0)
                    mReport.countRepaired(QStringLiteral("数量不符"));
                g.value = QByteArray::number(found ? 0 : items);
                found = true;
            }
        // A list with no count group gets one at the front of the object's body.
        if (!found && items > 0)
            body.prepend(Group{countCode, QByteArray::number(items)});
    }

    // An MTEXT's chunks (3) and last part (1) are one text cut at byte counts, often inside a
    // two-byte character: decode them together and cut again between characters.
    void joinMTextChunks(QVector<Group> &body)
    {
        QByteArray raw;
        qsizetype at = -1;
        QVector<Group> rest;
        // Chunks and the last part are gathered in file order, and the re-cut parts are put back
        // where the first of them stood.
        for (const Group &g : body) {
            if (g.code == 3 || g.code == 1) {
                raw += g.value;
                if (at < 0)
                    at = rest.size();
                continue;
            }
            rest.append(g);
        }
        if (at < 0)
            return;
        const QString all = text(raw);
        QVector<Group> parts;
        qsizetype pos = 0;
        // Re-cuts the text into parts of 250 UTF-16 units, one unit fewer when the cut would split
        // a surrogate pair; e.g. 600 units become chunks of 250 and 250 and a last part of 100. At
        // most 3 UTF-8 bytes per unit keeps each part within 750 bytes, under the 1000-byte limit
        // that textBytes would apply.
        while (all.size() - pos > 250) {
            qsizetype n = 250;
            if (all[pos + n - 1].isHighSurrogate())
                --n;
            parts.append(Group{3, all.mid(pos, n).toUtf8(), true});
            pos += n;
        }
        parts.append(Group{1, all.mid(pos).toUtf8(), true});
        for (qsizetype i = 0; i < parts.size(); ++i)
            rest.insert(at + i, parts[i]);
        body = rest;
    }

    QString text(const QByteArray &raw) { return mCodec.decode(raw); }

    QByteArray textBytes(const QByteArray &raw)
    {
        // A value with no byte at or above 0x80 and no backslash is written unchanged; any other
        // value goes through the codec.
        bool ascii = !raw.contains('\\');
        for (char c : raw)
            if (uchar(c) >= 0x80) {
                ascii = false;
                break;
            }
        QByteArray u = ascii ? raw : text(raw).toUtf8();
        // Cuts at 1000 bytes, moving back over UTF-8 continuation bytes so no character is split.
        // If byte 1000 is the second byte of a two-byte character, the cut falls at 999 and drops
        // that character.
        if (u.size() > 1000) {
            qsizetype cut = 1000;
            while (cut > 0 && (uchar(u[cut]) & 0xC0) == 0x80)
                --cut;
            u.truncate(cut);
            mReport.countRepaired(QStringLiteral("文字过长"));
        }
        return u;
    }

    // Each group becomes a code line followed by a value line.
    void put(int code, const QByteArray &value)
    {
        mResult.stream.append(std::to_string(code));
        mResult.stream.push_back('\n');
        mResult.stream.append(value.constData(), size_t(value.size()));
        mResult.stream.push_back('\n');
    }

    DxfTextCodec &mCodec;
    DxfReadReport &mReport;
    DxfPreScan::Result &mResult;
    // Number of the current object, counted over every object written, including header variables
    // and section markers.
    int mOrdinal = 0;
    int mEntities = 0;
    // Whether the current object lies in ENTITIES or BLOCKS; this sets the coordinate limit used
    // in clean.
    bool mInEntities = false;
};

} // namespace

DxfPreScan::Result DxfPreScan::run(const QByteArray &bytes, DxfReadReport &report)
{
    Result result;
    // These refusals are decided from the leading bytes, before any group is read.
    if (bytes.trimmed().isEmpty()) {
        result.reason = QStringLiteral("文件是空的");
        return result;
    }
    if (bytes.startsWith("AutoCAD Binary DXF")) {
        result.reason = QStringLiteral("这是二进制DXF文件，请在CAD程序中另存为文本格式的DXF");
        return result;
    }
    if (bytes.startsWith("AC1") || bytes.startsWith("AC2.") || bytes.startsWith("MC0.")) {
        result.reason = QStringLiteral("这是DWG文件，请在CAD程序中另存为文本格式的DXF");
        return result;
    }

    // First pass: the header's version and code page, and the shape of the file.
    QByteArray version, codePage;
    {
        GroupReader reader(bytes);
        int code = 0;
        QByteArray value, variable;
        bool first = true;
        bool inHeader = false;
        // The first group other than a 999 comment must be 0 SECTION. A file that yields no
        // readable first group is refused the same way.
        for (;;) {
            const auto step = reader.next(code, value);
            if (step != GroupReader::Step::Group) {
                if (first) {
                    result.reason = QStringLiteral("不是DXF文件");
                    return result;
                }
                break;
            }
            if (code == 999)
                continue;
            if (first) {
                if (code != 0 || value != "SECTION") {
                    result.reason = QStringLiteral("不是DXF文件");
                    return result;
                }
                first = false;
                continue;
            }
            // The first ENDSEC ends this pass, so the version and code page are taken only from a
            // HEADER that is the first section. Group 9 names the variable whose value groups
            // follow.
            if (code == 2 && value == "HEADER")
                inHeader = true;
            else if (code == 0 && value == "ENDSEC")
                break;
            else if (inHeader && code == 9)
                variable = value;
            else if (inHeader && variable == "$ACADVER" && code == 1)
                version = value;
            else if (inHeader && variable == "$DWGCODEPAGE" && code == 3)
                codePage = value;
        }
    }
    DxfTextCodec codec = DxfTextCodec::forFile(version, codePage, bytes);
    result.version = version;
    result.encoding = codec.encodingName();

    // Second pass: the clean copy, object by object.
    Cleaner cleaner(codec, report, result);
    // Reserves room for the copy at a quarter more than the file's size.
    result.stream.reserve(size_t(bytes.size()) + size_t(bytes.size() / 4));
    GroupReader reader(bytes);
    QByteArray section;
    Group opener{-1, {}};
    QVector<Group> body;
    bool sawEof = false;
    bool expectSectionName = false;
    for (;;) {
        int code = 0;
        QByteArray value;
        const auto step = reader.next(code, value);
        if (step == GroupReader::Step::End)
            break;
        if (step == GroupReader::Step::BadCode) {
            result.reason = QStringLiteral("文件已损坏（第%1行的组码无效）").arg(reader.lineNumber() + 1);
            return result;
        }
        if (step == GroupReader::Step::MissingValue) {
            result.reason = QStringLiteral("文件不完整（在第%1行处中断）").arg(reader.lineNumber() + 1);
            return result;
        }
        if (code == 999)
            continue;
        // Each group 0 or 9 ends the object before it. That object is flushed with the section it
        // lay in, before SECTION or ENDSEC changes the section name.
        if (code == 0 || code == 9) {
            if (opener.code >= 0)
                cleaner.object(opener, body, section);
            body.clear();
            opener = Group{code, value};
            // EOF is not passed to the cleaner; finish writes it after the loop.
            if (code == 0 && value == "EOF") {
                sawEof = true;
                break;
            }
            if (code == 0 && value == "SECTION")
                expectSectionName = true;
            if (code == 0 && value == "ENDSEC")
                section.clear();
            continue;
        }
        // The section name group still goes into the SECTION object's body below.
        if (expectSectionName && code == 2) {
            section = value.trimmed();
            expectSectionName = false;
        }
        // Groups before the first opener are dropped.
        if (opener.code < 0)
            continue;
        // Copies the value out of the file bytes into a buffer that the group owns.
        body.append(Group{code, QByteArray(value.constData(), value.size())});
    }
    // Without an EOF marker, the partial copy is discarded.
    if (!sawEof) {
        result.reason = QStringLiteral("文件不完整（缺少文件结束标记）");
        result.stream.clear();
        return result;
    }
    cleaner.finish();
    // Bytes the codec could not decode are counted once, after every text has been through it.
    if (codec.invalidValues() > 0)
        report.countRepaired(QStringLiteral("无效字节"), codec.invalidValues());
    result.ok = true;
    return result;
}

} // namespace lumora::media::cad
