#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace lumora {

// The password check of the commands that read a project without a window (--list, --check,
// --export-pdf): a project the clerk protected shows nothing of its content unless its
// password is given.
//
// The file is opened read-only with the program's key only to read the password row; it is
// never changed. A file that cannot be read that way is left to the command itself, which
// reports it in its own words.
namespace ProjectPasswordGate {

enum class Verdict {
    NotProtected,  // no password set (or not a readable project: the command says why)
    Granted,       // protected, and the given password matches
    Refused,       // protected, and the password is missing, empty, not valid text or wrong
};

// The message of a refused password.
QString refusedMessage();

// Checks `projectFile`. `password` is asked for only when the file is protected; it returns
// the raw bytes the user gave (UTF-8), or nothing when none could be had.
Verdict check(const QString &projectFile, const std::function<std::optional<QByteArray>()> &password);

// The stored password of a project: `found` false when it has none. False when the password
// table cannot be read.
bool readStoredPassword(const QString &projectFile, QString *stored, bool *found);

} // namespace ProjectPasswordGate

} // namespace lumora
