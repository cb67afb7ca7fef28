#pragma once

#include <QString>

namespace lumora {

// What the file system tells of a file without reading it: its size, inode, modification
// and status-change times (nanoseconds). A project file whose identity is the one recorded
// when the copy was made or saved still holds the bytes of the recorded digest: a change
// of its bytes, even one that puts the size and the modification time back, moves the
// status-change time, and another file put in its place has another inode.
struct FileIdentity {
    qint64 size = -1;
    qint64 inode = -1;
    qint64 device = -1;
    qint64 modifiedNs = -1;
    qint64 changedNs = -1;

    bool isValid() const { return size >= 0 && inode >= 0; }
    bool operator==(const FileIdentity &) const = default;
    QString toText() const;
    static FileIdentity fromText(const QString &text);
    // The identity of the file at `path` (invalid when it cannot be told).
    static FileIdentity of(const QString &path);
    // The identity of an open file.
    static FileIdentity ofDescriptor(int fd);
};

} // namespace lumora
