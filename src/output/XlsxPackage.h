#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

namespace lumora {

// Read access to the members of a workbook package (a zip file), for the parts the spreadsheet
// library leaves out. Members are found through the central directory; stored and deflated
// members are read, others count as absent. Every read is bounded by the caller's limit, so a
// member that claims or unpacks to more is not read at all.
class XlsxPackage
{
public:
    explicit XlsxPackage(const QString &file);

    bool isOpen() const { return !mDirectory.isEmpty(); }
    // The total unpacked size the directory states, or -1 without a directory.
    qint64 unpackedSize() const;
    // The largest packed size a member states, -1 without a directory. A member cannot be
    // larger than the file holding it: a larger figure marks a damaged directory, which the
    // spreadsheet library would take at its word and try to allocate.
    qint64 largestPackedSize() const;
    // The bytes of member `name`; empty when absent, damaged or larger than `maxBytes`.
    QByteArray member(const QByteArray &name, qint64 maxBytes);
    // Hands the unpacked bytes of member `name` to `sink` in pieces. Stops when the sink says
    // false. False when the member is absent, damaged, or unpacks to more than `maxBytes`.
    bool stream(const QByteArray &name, qint64 maxBytes,
                const std::function<bool(const QByteArray &)> &sink);

private:
    QFile mFile;
    QByteArray mDirectory;
};

} // namespace lumora
