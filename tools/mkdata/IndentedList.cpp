#include "IndentedList.h"

#include <QFile>
#include <QSet>

namespace lumora::mkdata {

bool readIndentedList(const QString &path, QList<IndentedLine> *lines, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot read: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes) {
        *error = QStringLiteral("%1:1: the file is not valid UTF-8").arg(path);
        return false;
    }
    return parseIndentedList(path, text, lines, error);
}

bool parseIndentedList(const QString &path, const QString &text, QList<IndentedLine> *lines,
                       QString *error)
{
    lines->clear();
    QList<int> stack; // entry index per depth
    int lineNo = 0;
    for (QString line : text.split(u'\n')) {
        ++lineNo;
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        int spaces = 0;
        while (spaces < line.size() && line.at(spaces) == u' ')
            ++spaces;
        if (spaces < line.size() && line.at(spaces).isSpace()) {
            *error = QStringLiteral("%1:%2: indent with spaces only").arg(path).arg(lineNo);
            return false;
        }
        if (spaces % 2) {
            *error = QStringLiteral("%1:%2: indentation must be two spaces a level").arg(path).arg(lineNo);
            return false;
        }
        const int depth = spaces / 2;
        if (depth > stack.size()) {
            *error = QStringLiteral("%1:%2: indented deeper than one level below its parent")
                         .arg(path)
                         .arg(lineNo);
            return false;
        }
        stack.resize(depth);
        IndentedLine entry;
        entry.depth = depth;
        entry.line = lineNo;
        entry.parent = depth > 0 ? stack.at(depth - 1) : -1;
        entry.text = trimmed;
        stack.append(int(lines->size()));
        lines->append(entry);
    }
    return true;
}

void splitAssignment(const QString &text, QString *name, QString *value)
{
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0) {
        *name = text.trimmed();
        value->clear();
        return;
    }
    *name = text.left(eq).trimmed();
    *value = text.mid(eq + 1).trimmed();
}

bool readNamedList(const QString &path, QList<NamedEntry> *entries, QString *error)
{
    QList<IndentedLine> lines;
    if (!readIndentedList(path, &lines, error))
        return false;
    entries->clear();
    QSet<QString> seen;
    QList<int> children(lines.size(), 0);
    int groups = 0;
    for (const IndentedLine &line : std::as_const(lines)) {
        if (line.depth > 1) {
            *error = QStringLiteral("%1:%2: entries are one level below their group").arg(path).arg(line.line);
            return false;
        }
        NamedEntry entry;
        QString name;
        splitAssignment(line.text, &name, &entry.value);
        if (name.isEmpty()) {
            *error = QStringLiteral("%1:%2: an entry needs a name").arg(path).arg(line.line);
            return false;
        }
        entry.line = line.line;
        entry.parent = line.parent;
        entry.fullName = line.parent < 0 ? name : entries->at(line.parent).fullName + name;
        entry.sortNo = line.parent < 0 ? ++groups : ++children[line.parent];
        entry.value.replace(u'|', u'\n');
        if (seen.contains(entry.fullName)) {
            *error = QStringLiteral("%1:%2: \"%3\" given twice").arg(path).arg(line.line).arg(entry.fullName);
            return false;
        }
        seen.insert(entry.fullName);
        entries->append(entry);
    }
    return true;
}

} // namespace lumora::mkdata
