#pragma once

#include <QString>

namespace lumora {

namespace db {
class Connection;
}

// The project's own password (not the database key): how it is stored and checked.
//
// A password is stored as a salted, slow hash: "pbkdf2-sha256$<iterations>$<salt>$<hash>" with
// salt and hash in base64. Files written by older versions hold the password itself; those are
// still accepted and compared as text.
namespace ProjectPassword {

// Removes leading and trailing blanks and control characters.
QString trimmed(const QString &text);

// The stored form of `password` (already trimmed) with a fresh random salt.
QString hash(const QString &password);

// True when `entry` matches `stored` (hashed or, from older files, plain).
bool matches(const QString &stored, const QString &entry);

// Checks a new password typed twice; empty when it is acceptable, otherwise the message to show.
// An empty password is acceptable.
QString validateNew(const QString &first, const QString &second);

// Reads the password row of a project (T_User, user "Admin", in use, ID 0): `found` tells
// whether the project is protected, `stored` holds the stored form. False when the database
// could not be read (the connection's error says why); a file without T_User is unprotected.
bool readRow(db::Connection &project, QString *stored, bool *found);

} // namespace ProjectPassword

// Asks the user for passwords. The project store calls it; the application supplies a dialog,
// tests a script.
class PasswordPrompt
{
public:
    virtual ~PasswordPrompt() = default;
    // Asks for the password of a protected project; `retry` after a wrong entry. False when
    // the user cancelled.
    virtual bool askPassword(bool retry, QString &entry) = 0;
    // Asks for a new password (typed twice and checked with ProjectPassword::validateNew).
    // False when the user cancelled.
    virtual bool askNewPassword(QString &password) = 0;
    // Asks for the password of the team server `serverName` ("host/database") when the server
    // wants one; `retry` after the server refused one. False when the user cancelled (the
    // default: no server password can be asked).
    virtual bool askServerPassword(const QString &serverName, bool retry, QString &entry)
    {
        Q_UNUSED(serverName);
        Q_UNUSED(retry);
        Q_UNUSED(entry);
        return false;
    }
};

} // namespace lumora
