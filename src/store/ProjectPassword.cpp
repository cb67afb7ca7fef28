#include "store/ProjectPassword.h"

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace lumora::ProjectPassword {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 120000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kMaxIterations = 10000000;

bool isTrimmedAway(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control || c.unicode() < 0x20;
}

// PBKDF2 with HMAC-SHA256 (RFC 8018), one block: the derived key is 32 bytes.
QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray("\x00\x00\x00\x01", 4));
    QByteArray u = mac.result();
    QByteArray out = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int j = 0; j < out.size(); ++j)
            out[j] = char(out[j] ^ u[j]);
    }
    return out;
}

// Compares without stopping at the first difference.
bool equalBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString trimmed(const QString &text)
{
    int begin = 0;
    int end = int(text.size());
    while (begin < end && isTrimmedAway(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmedAway(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString hash(const QString &password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                          kSaltBytes / int(sizeof(quint32)));
    const QByteArray key = pbkdf2(password.toUtf8(), salt, kIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool matches(const QString &stored, const QString &entry)
{
    const QString candidate = trimmed(entry);
    if (!stored.startsWith(kScheme + QLatin1Char('$')))
        return trimmed(stored) == candidate;
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    return equalBytes(pbkdf2(candidate.toUtf8(), salt, iterations), expected);
}

QString validateNew(const QString &first, const QString &second)
{
    if (first != second)
        return QStringLiteral("二次输入的密码不一致!");
    const QString t = trimmed(first);
    if (t.size() != first.size())
        return QStringLiteral("密码首尾不能包含空格等不可见字符!");
    if (!t.isEmpty() && t.size() < 3)
        return QStringLiteral("密码不能少于3个字符!");
    return {};
}

bool readRow(db::Connection &project, QString *stored, bool *found)
{
    *found = false;
    if (!project.tableExists(QStringLiteral("T_User")))
        return true;
    db::Statement q = project.prepare(QStringLiteral(
        "Select userPassword From T_User Where UserName = :user and isUsePassword = :use and ID = :id"));
    if (!q.isValid())
        return false;
    q.bind(QStringLiteral("user"), QStringLiteral("Admin"));
    q.bind(QStringLiteral("use"), QStringLiteral("T"));
    q.bind(QStringLiteral("id"), 0);
    if (q.next()) {
        *found = true;
        *stored = q.value(0).toString();
    }
    return !q.hasError();
}

} // namespace lumora::ProjectPassword
