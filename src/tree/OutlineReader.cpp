/*
 * Turns an indented text outline into a flat list of lines, each holding the index of its parent
 * line, or -1 for a root. read rejects input that is too large, binary or too long, measures each
 * line's indentation, then walks the lines with a stack of open ancestors; any failure clears the
 * list and reports a reason. readFile only opens the file and bounds its size before passing the
 * bytes to read.
 */
#include "tree/OutlineReader.h"

#include "base/LocalText.h"

#include <QFile>

namespace lumora {

bool OutlineReader::read(const QByteArray &bytes, QList<OutlineLine> *lines, QString *error)
{
    lines->clear();
    const auto fail = [&](const QString &why) {
        lines->clear();
        if (error)
            *error = why;
        return false;
    };
    if (bytes.size() > kMaxBytes)
        return fail(QStringLiteral("文件超过1MB,不能导入。"));
    // The raw bytes are checked before decoding: NUL or any control byte other than tab, line
    // feed, carriage return or form feed rejects the file as binary.
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0 || (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f'))
            return fail(QStringLiteral("文件不是文本文件,不能导入。"));
    }
    QString text;
    if (!LocalText::decode(bytes, &text))
        return fail(QStringLiteral("文件不是文本文件,不能导入。"));
    // Splitting on line feeds alone handles CRLF too, because the trailing carriage return is
    // chopped from each line below.
    QStringList raw = text.split(QLatin1Char('\n'));
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast(); // the final line break ends the last line
    if (raw.size() > kMaxLines)
        return fail(QStringLiteral("文件超过%1行,不能导入。").arg(kMaxLines));

    // Indentation: a tab is one level; spaces count in units of the narrowest space indent of
    // the file (two-space outlines are as common as one-space ones).
    struct Raw {
        int number;
        int spaces;
        int tabs;
        QString text;
    };
    QList<Raw> rows;
    int unit = 0;
    for (int n = 0; n < raw.size(); ++n) {
        QString line = raw.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        Raw r{n + 1, 0, 0, QString()};
        int i = 0;
        for (; i < line.size(); ++i) {
            if (line.at(i) == QLatin1Char(' '))
                ++r.spaces;
            else if (line.at(i) == QLatin1Char('\t'))
                ++r.tabs;
            else
                break;
        }
        r.text = line.mid(i).trimmed();
        // The unit is the narrowest space indent found, for example lines indented 2 and 4 spaces
        // give unit 2 and depths 1 and 2, while 3 spaces gives 3/2 = 1.
        if (r.spaces > 0 && (unit == 0 || r.spaces < unit))
            unit = r.spaces;
        rows.append(r);
    }
    if (unit == 0)
        unit = 1;

    // The open lines by depth: stack.at(k) = (depth, index).
    QList<QPair<int, int>> stack;
    int firstDepth = -1;
    for (const Raw &r : std::as_const(rows)) {
        const int depth = r.tabs + r.spaces / unit;
        if (firstDepth < 0)
            firstDepth = depth;
        // A line more than one level deeper than the open line above it fails the whole import, so
        // no partial outline is returned.
        if (!stack.isEmpty() && depth > stack.last().first + 1)
            return fail(QStringLiteral("第%1行比上一行深了不止一级,没有导入任何目录。").arg(r.number));
        while (!stack.isEmpty() && stack.last().first >= depth)
            stack.removeLast();
        OutlineLine out;
        out.text = r.text;
        // Lines at or above the first line's depth become roots and clear the stack, for example a
        // first line at depth 1 followed by one at depth 0 gives two roots.
        out.parent = depth <= firstDepth || stack.isEmpty() ? -1 : stack.last().second;
        if (depth <= firstDepth)
            stack.clear();
        stack.append({depth, int(lines->size())});
        lines->append(out);
    }
    if (lines->isEmpty())
        return fail(QStringLiteral("文件中没有目录。"));
    return true;
}

bool OutlineReader::readFile(const QString &path, QList<OutlineLine> *lines, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("不能读取文件: ") + path;
        return false;
    }
    if (file.size() > kMaxBytes) {
        if (error)
            *error = QStringLiteral("文件超过1MB,不能导入。");
        return false;
    }
    // Reading one byte past the limit lets read itself reject a file that grew after the size
    // check.
    return read(file.read(kMaxBytes + 1), lines, error);
}

} // namespace lumora
