#include "store/ProjectPasswordGate.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Statement.h"
#include "store/ProjectPassword.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace lumora::ProjectPasswordGate {

namespace {

// Longest password accepted: the dialog takes 64 characters.
constexpr int kMaxPasswordBytes = 4 * 64;

} // namespace

QString refusedMessage()
{
    return QStringLiteral("密码错误");
}

bool readStoredPassword(const QString &projectFile, QString *stored, bool *found)
{
    *found = false;
    if (!QFileInfo(projectFile).isFile())
        return false;
    db::Connection c;
    if (!c.open(projectFile, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly))
        return false;
    // The same row the window asks about when it opens the project.
    return ProjectPassword::readRow(c, stored, found);
}

Verdict check(const QString &projectFile, const std::function<std::optional<QByteArray>()> &password)
{
    QString stored;
    bool found = false;
    if (!readStoredPassword(projectFile, &stored, &found) || !found)
        return Verdict::NotProtected;
    const std::optional<QByteArray> given = password ? password() : std::nullopt;
    if (!given || given->isEmpty() || given->size() > kMaxPasswordBytes)
        return Verdict::Refused;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*given);
    if (utf8.hasError() || text.contains(QChar(0)) || ProjectPassword::trimmed(text).isEmpty())
        return Verdict::Refused;
    return ProjectPassword::matches(stored, text) ? Verdict::Granted : Verdict::Refused;
}

} // namespace lumora::ProjectPasswordGate
