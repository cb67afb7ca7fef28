#pragma once

// The plain-text lists of the installed content (folders, information items, terms, the default
// project tree): one entry a line, two spaces of indentation a level, "#" comments.

#include <QList>
#include <QString>

namespace lumora::mkdata {

struct IndentedLine {
    int depth = 0;  // 0 at the left margin
    int line = 0;   // 1-based line number in the file
    int parent = -1; // index of the entry one level up; -1 at the left margin
    QString text;   // trimmed
};

// Reads `path` strictly: UTF-8, spaces only, two a level, never more than one level deeper than
// the line before. False with "file:line: message" in `error` on the first fault.
bool readIndentedList(const QString &path, QList<IndentedLine> *lines, QString *error);
// The same for a text already read (`path` names it in messages).
bool parseIndentedList(const QString &path, const QString &text, QList<IndentedLine> *lines,
                       QString *error);

// Splits "name = value" at the first "=": the trimmed name and value (empty without "=").
void splitAssignment(const QString &text, QString *name, QString *value);

// A list of groups and their named entries ("name = value|alternative"), as the information
// items and the common terms are written.
struct NamedEntry {
    int line = 0;
    int parent = -1;   // index of the group; -1 for a group
    int sortNo = 0;    // 1-based position among its siblings
    QString fullName;  // the group's name followed by the entry's own
    QString value;     // with its alternatives on lines of their own
};

// Reads groups at the left margin with entries one level below; a name is required and no
// full name may come twice. False with "file:line: message" in `error`.
bool readNamedList(const QString &path, QList<NamedEntry> *entries, QString *error);

} // namespace lumora::mkdata
