#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace lumora {

// A folder written as a whole: everything goes into a new hidden folder beside the target, which
// takes the target's place only when complete. An existing target is moved aside first, put back
// when the new folder cannot take its place, and moved to the trash (or removed) once the new one
// is in place. A folder never committed is removed with this object.
class PackageFolder
{
public:
    // Makes the hidden folder beside `target`. False with the reason (naming the folder).
    bool create(const QString &target, QString *error);
    QString path() const;
    QString filePath(const QString &relative) const;

    // Writes `bytes` to `relative` (its folder made when missing) through a file that replaces
    // nothing until complete. False with the reason.
    bool write(const QString &relative, const QByteArray &bytes, QString *error) const;

    // Puts the folder in place of the target. False with the reason; the target is then as it
    // was.
    bool commit(QString *error);

private:
    QString mTarget;
    std::unique_ptr<QTemporaryDir> mDir;
};

} // namespace lumora
