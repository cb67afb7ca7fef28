/*
 * Base of the node records: it holds the target connection and tree table and runs each subclass's
 * statement through ExecSql. ExecSql turns an unopened connection, a failed statement or an insert
 * that touched no row into false, with a reason. It also reads document files up to a fixed size
 * bound.
 */
#include "store/TLM_CustomNodeDate.h"

#include "platform/db/Connection.h"

#include <QFile>
#include <QFileInfo>

namespace lumora {

TLM_CustomNodeDate::TLM_CustomNodeDate(db::Connection *AAdoQuery, const QString &ATablename)
    : AdoQuery(AAdoQuery), FTableName(ATablename)
{
}

TLM_CustomNodeDate::~TLM_CustomNodeDate() = default;

bool TLM_CustomNodeDate::insertToTable()
{
    setError(QStringLiteral("没有要写入的内容"));
    return false;
}

bool TLM_CustomNodeDate::ExecSql(const db::Bindings &values)
{
    if (!AdoQuery || !AdoQuery->isOpen()) {
        setError(QStringLiteral("数据库没有连接"));
        return false;
    }
    if (!AdoQuery->exec(SQLtxt, values)) {
        setError(AdoQuery->lastError());
        return false;
    }
    // A statement that ran but changed nothing counts as a failure, so a caller never takes a
    // missing row as written.
    if (AdoQuery->changes() < 1) {
        setError(QStringLiteral("没有写入任何记录"));
        return false;
    }
    setError(QString());
    return true;
}

bool TLM_CustomNodeDate::readDocumentFile(const QString &path, QByteArray *bytes, QString *error)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        *error = QStringLiteral("没找到文件:  ") + path;
        return false;
    }
    if (info.size() > kMaxFileSize) {
        *error = QStringLiteral("文件太大,不能存入: ") + path;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("读文件时发生错误: %1\n%2").arg(path, file.errorString());
        return false;
    }
    // The size may change between the test and the read; never read more than the bound.
    QByteArray data = file.read(kMaxFileSize + 1);
    // One byte past the limit is enough to see growth: with kMaxFileSize at 536870912, a read
    // returning 536870913 bytes is refused and one of exactly 536870912 passes.
    if (data.size() > kMaxFileSize) {
        *error = QStringLiteral("文件太大,不能存入: ") + path;
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("读文件时发生错误: %1\n%2").arg(path, file.errorString());
        return false;
    }
    *bytes = std::move(data);
    return true;
}

} // namespace lumora
