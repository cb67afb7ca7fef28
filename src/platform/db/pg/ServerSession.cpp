#include "platform/db/ServerSession.h"

#include "platform/db/Connection.h"
#include "platform/db/pg/SqlTranslator.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace lumora::db {

namespace {

// How long a statement waits for a row another client holds in its transaction before it
// gives up as a conflict the caller may retry (below the step budget, which would call it a
// time-out).
constexpr qint64 kLockWaitMs = kStepBudgetMs / 2;

// The reason a connection attempt failed, from libpq's message (connection failures carry no
// error code in this libpq).
QString connectReason(const QString &message, const ServerAddress &address, int *code)
{
    const QString m = message.toLower();
    *code = SQLITE_CANTOPEN;
    if (m.contains(QLatin1String("password authentication failed"))
        || m.contains(QLatin1String("no password supplied"))
        || m.contains(QLatin1String("authentication failed"))) {
        *code = SQLITE_AUTH;
        return QStringLiteral("服务器拒绝了用户 %1 的密码").arg(address.user);
    }
    if (m.contains(QLatin1String("database")) && m.contains(QLatin1String("does not exist")))
        return QStringLiteral("服务器上没有数据库 %1").arg(address.database);
    if (m.contains(QLatin1String("role")) && m.contains(QLatin1String("does not exist"))) {
        *code = SQLITE_AUTH;
        return QStringLiteral("服务器上没有用户 %1").arg(address.user);
    }
    if (m.contains(QLatin1String("permission denied")) || m.contains(QLatin1String("no pg_hba.conf"))) {
        *code = SQLITE_AUTH;
        return QStringLiteral("没有权限连接这个数据库");
    }
    if (m.contains(QLatin1String("timeout")))
        return QStringLiteral("服务器在规定时间内没有应答");
    return QStringLiteral("服务器没有应答或拒绝连接");
}

QString firstLines(const char *message)
{
    return QString::fromUtf8(message ? message : "").trimmed();
}

// The schema gate of a server project: a project schema holds tables, their indexes and the
// sequences of their rowid columns, nothing else. Views, functions, triggers, rules, policies
// and types in it were made by someone else and may run code when we read or write.
// The change-notification function and triggers that publishing makes (lumora_notify...) are
// judged by the store's gate (ServerLayout::checkProject), which accepts them only word for word.
const char *const kForeignObjectQuery =
    "SELECT kind, name FROM ("
    " SELECT CASE c.relkind WHEN 'v' THEN '视图' WHEN 'm' THEN '物化视图' WHEN 'f' THEN '外部表'"
    "  WHEN 'p' THEN '分区表' ELSE '对象' END AS kind, c.relname::text AS name"
    "  FROM pg_class c WHERE c.relnamespace = $1::regnamespace AND c.relkind NOT IN ('r', 'i', 'S')"
    " UNION ALL SELECT '函数', p.proname::text FROM pg_proc p WHERE p.pronamespace = $1::regnamespace"
    "  AND p.proname <> 'lumora_notify'"
    " UNION ALL SELECT '触发器', t.tgname::text FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid"
    "  WHERE c.relnamespace = $1::regnamespace AND NOT t.tgisinternal"
    "  AND t.tgname NOT LIKE 'lumora\\_notify\\_%'"
    " UNION ALL SELECT '规则', r.rulename::text FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class"
    "  WHERE c.relnamespace = $1::regnamespace AND c.relkind = 'r'"
    " UNION ALL SELECT '行策略', pol.polname::text FROM pg_policy pol JOIN pg_class c ON c.oid = pol.polrelid"
    "  WHERE c.relnamespace = $1::regnamespace"
    " UNION ALL SELECT '类型', t.typname::text FROM pg_type t WHERE t.typnamespace = $1::regnamespace"
    "  AND t.typtype <> 'c' AND t.typcategory <> 'A'"
    ") AS objects LIMIT 1";

} // namespace

ServerSession::~ServerSession()
{
    disconnect();
}

void ServerSession::disconnect()
{
    if (conn)
        PQfinish(conn);
    conn = nullptr;
    outerSavepoint.clear();
    mReleased.clear();
}

bool ServerSession::inTransaction() const
{
    if (!conn)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

bool ServerSession::connect(QString *error, int *code)
{
    disconnect();
    lost = false;
    foreign = false;
    const QString server = address.displayName();
    if (!address.isValid()) {
        *code = SQLITE_MISUSE;
        *error = QStringLiteral("不能连接服务器 %1：服务器地址不完整").arg(server);
        return false;
    }
    if (!schema.isEmpty() && !pg::isValidSchemaName(schema)) {
        *code = SQLITE_MISUSE;
        *error = QStringLiteral("不能打开服务器 %1 上的工程：工程名 \"%2\" 不合规则")
                     .arg(server, schema);
        return false;
    }
    const QByteArray info = (address.conninfo()
                             // A server gone silent (a network cut) is noticed within seconds
                             // instead of the system's TCP timeouts.
                             + QStringLiteral(" application_name='lumora' connect_timeout='10' "
                                              "client_encoding='UTF8' keepalives='1' "
                                              "keepalives_idle='10' keepalives_interval='5' "
                                              "keepalives_count='3' tcp_user_timeout='30000'"))
                                .toUtf8();
    conn = PQconnectdb(info.constData());
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        const QString words = conn ? firstLines(PQerrorMessage(conn)) : QString();
        *error = QStringLiteral("不能连接服务器 %1：%2").arg(server, connectReason(words, address, code));
        if (!words.isEmpty())
            *error += QLatin1Char('\n') + words;
        disconnect();
        return false;
    }

    // The server's notices (a cascade, an existing object) are not for the user's terminal.
    PQsetNoticeProcessor(conn, [](void *, const char *) {}, nullptr);

    // Our names first, then the shared objects of the database (the collation, the helper
    // functions, the layout's tables); every statement is held to the step budget.
    QByteArray setup = "SET search_path TO "
                       + (schema.isEmpty() ? QByteArray("public")
                                           : "\"" + schema.toUtf8() + "\", public")
                       + "; SET statement_timeout = " + QByteArray::number(kStepBudgetMs)
                       + "; SET lock_timeout = " + QByteArray::number(kLockWaitMs)
                       + "; SET bytea_output = 'hex';";
    if (readOnly)
        setup += " SET default_transaction_read_only = on;";
    pg_result *set = query(setup, QStringLiteral("不能设置服务器会话"), error, code);
    if (!set) {
        disconnect();
        return false;
    }
    PQclear(set);
    if (schema.isEmpty())
        return true;

    // The project must be there, and hold nothing we never make.
    const QByteArray name = schema.toUtf8();
    const char *values[1] = {name.constData()};
    pg_result *found = PQexecParams(conn, "SELECT count(*) FROM pg_namespace WHERE nspname = $1", 1,
                                    nullptr, values, nullptr, nullptr, 0);
    const bool exists = PQresultStatus(found) == PGRES_TUPLES_OK && PQntuples(found) == 1
                        && QByteArray(PQgetvalue(found, 0, 0)) == "1";
    if (PQresultStatus(found) != PGRES_TUPLES_OK) {
        *error = failure(QStringLiteral("不能打开服务器工程"), found, code);
        PQclear(found);
        disconnect();
        return false;
    }
    PQclear(found);
    if (!exists) {
        *code = SQLITE_CANTOPEN;
        *error = QStringLiteral("不能打开服务器工程：服务器 %1 上没有这个工程（%2）").arg(server, schema);
        disconnect();
        return false;
    }
    pg_result *gate = PQexecParams(conn, kForeignObjectQuery, 1, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(gate) != PGRES_TUPLES_OK) {
        *error = failure(QStringLiteral("不能检查服务器工程"), gate, code);
        PQclear(gate);
        disconnect();
        return false;
    }
    if (PQntuples(gate) > 0) {
        foreign = true;
        *code = SQLITE_NOTADB;
        *error = QStringLiteral("服务器 %1 上的工程 %2 中有本程序从不建立的对象：%3 \"%4\"")
                     .arg(server, schema, QString::fromUtf8(PQgetvalue(gate, 0, 0)),
                          QString::fromUtf8(PQgetvalue(gate, 0, 1)));
        PQclear(gate);
        disconnect();
        return false;
    }
    PQclear(gate);
    return true;
}

void ServerSession::setStatementTimeout(qint64 milliseconds)
{
    // Best effort: in a transaction a failed command has aborted, the old limit stays.
    if (conn && PQtransactionStatus(conn) != PQTRANS_INERROR)
        PQclear(PQexec(conn, ("SET statement_timeout = " + QByteArray::number(milliseconds)).constData()));
}

pg_result *ServerSession::query(const QByteArray &sql, const QString &context, QString *error,
                                int *code)
{
    if (!conn) {
        *code = SQLITE_MISUSE;
        *error = QStringLiteral("%1：没有连接服务器").arg(context);
        return nullptr;
    }
    pg_result *result = PQexec(conn, sql.constData());
    const ExecStatusType status = PQresultStatus(result);
    if (result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)) {
        lost = false;
        return result;
    }
    *error = failure(context, result, code, QString::fromUtf8(sql));
    PQclear(result);
    return nullptr;
}

bool ServerSession::execPlain(const QByteArray &sql, QString *error, int *code)
{
    if (!conn) {
        *code = SQLITE_MISUSE;
        *error = QStringLiteral("数据库没有打开");
        return false;
    }
    const QByteArray command = sql.trimmed();
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    QByteArray run = command;
    const auto nameAfter = [&](const QByteArray &prefix) {
        QByteArray rest = command.mid(prefix.size()).trimmed();
        if (rest.startsWith("SAVEPOINT "))
            rest = rest.mid(10).trimmed();
        return rest;
    };
    bool commit = false;
    if (command.startsWith("SAVEPOINT ")) {
        if (status == PQTRANS_IDLE) {
            run = "BEGIN";
            outerSavepoint = nameAfter("SAVEPOINT");
            // A failure clears it again below.
        }
    } else if (command.startsWith("RELEASE ")) {
        if (status == PQTRANS_IDLE) {
            // The transaction is gone (rolled back, or its session ended): whatever it held
            // was not stored, and a commit must not say otherwise.
            *code = SQLITE_ABORT;
            *error = QStringLiteral("不能提交数据库事务（服务器 %1）：事务已经结束，改动没有保存")
                         .arg(address.displayName());
            return false;
        }
        if (nameAfter("RELEASE") == outerSavepoint) {
            run = "COMMIT";
            commit = true;
            outerSavepoint.clear();
        }
    } else if (command.startsWith("ROLLBACK TO ")) {
        if (status == PQTRANS_IDLE)
            return true; // nothing left to undo
        if (nameAfter("ROLLBACK TO") == outerSavepoint) {
            run = "ROLLBACK";
            outerSavepoint.clear();
        }
    }
    pg_result *result = query(run, QStringLiteral("不能执行数据库命令"), error, code);
    if (!result) {
        if (run == "BEGIN")
            outerSavepoint.clear();
        return false;
    }
    // COMMIT of a transaction a failed statement aborted ends it with a rollback, which the
    // server does not count as an error: it is one here, the changes are gone.
    const bool rolledBack = commit && QByteArray(PQcmdStatus(result)) == "ROLLBACK";
    PQclear(result);
    if (rolledBack) {
        *code = SQLITE_ABORT;
        *error = QStringLiteral("不能提交数据库事务（服务器 %1）：事务中的一条命令失败，"
                                "改动已撤消")
                     .arg(address.displayName());
        return false;
    }
    flushReleased();
    return true;
}

bool ServerSession::runStatement(int count, const std::function<bool(pg_conn *)> &send, bool unguarded,
                                 const QString &sql, QList<pg_result *> *results, QString *error, int *code)
{
    results->clear();
    const QString context = QStringLiteral("不能执行数据库命令");
    if (!conn) {
        *code = SQLITE_MISUSE;
        *error = QStringLiteral("数据库没有打开");
        return false;
    }
    // Outside a transaction a failed statement undoes itself; in a failed one nothing runs.
    const bool guarded = !unguarded && statementSavepoints && PQtransactionStatus(conn) == PQTRANS_INTRANS;
    const auto sendPlain = [this](const char *command) {
        return PQsendQueryParams(conn, command, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    };
    if (!PQenterPipelineMode(conn)) {
        *error = failure(context, nullptr, code, sql);
        return false;
    }
    const bool sent = (!guarded || sendPlain("SAVEPOINT lumora_statement")) && send(conn)
                      && (!guarded || sendPlain("RELEASE SAVEPOINT lumora_statement"))
                      && PQpipelineSync(conn) == 1;

    // One result per command, each followed by a null; a command after a failed one is
    // reported as aborted; the sync ends the round trip.
    const int queued = count + (guarded ? 2 : 0);
    QList<pg_result *> got(queued, nullptr);
    if (sent) {
        int index = 0;
        for (int reads = 0; reads < 4 * queued + 8; ++reads) {
            pg_result *result = PQgetResult(conn);
            if (!result) {
                if (PQstatus(conn) == CONNECTION_BAD)
                    break;
                ++index;
                continue;
            }
            if (PQresultStatus(result) == PGRES_PIPELINE_SYNC) {
                PQclear(result);
                break;
            }
            if (index < queued && !got.at(index))
                got[index] = result;
            else
                PQclear(result);
        }
    }
    if (!PQexitPipelineMode(conn)) {
        // Whatever is still pending of this round trip is of no use any more.
        while (pg_result *rest = PQgetResult(conn))
            PQclear(rest);
        PQexitPipelineMode(conn);
    }

    int failedAt = -1;
    for (int i = 0; i < queued && failedAt < 0; ++i) {
        const ExecStatusType status = got.at(i) ? PQresultStatus(got.at(i)) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            failedAt = i;
    }
    if (failedAt < 0) {
        lost = false;
        for (int i = 0; i < queued; ++i) {
            if (guarded && (i == 0 || i == queued - 1))
                PQclear(got.at(i));
            else
                results->append(got.at(i));
        }
        return true;
    }
    *error = failure(context, got.at(failedAt), code, sql);
    for (pg_result *result : std::as_const(got))
        PQclear(result);
    // Only the statement is undone; the transaction goes on. The statement's error is what the
    // caller reports: a connection lost meanwhile shows at the next command.
    if (guarded && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_INERROR)
        PQclear(PQexec(conn, "ROLLBACK TO SAVEPOINT lumora_statement; RELEASE SAVEPOINT lumora_statement"));
    return false;
}

QString ServerSession::failure(const QString &context, const pg_result *result, int *code,
                               const QString &sql)
{
    const QString server = address.displayName();
    QString words = result ? firstLines(PQresultErrorMessage(result)) : QString();
    if (words.isEmpty() && conn)
        words = firstLines(PQerrorMessage(conn));
    const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE))
                                    : QByteArray();
    QString reason;
    if (!conn || PQstatus(conn) == CONNECTION_BAD || state.startsWith("08")
        || state == "57P01" || state == "57P02" || state == "57P03") {
        lost = true;
        *code = SQLITE_IOERR;
        reason = QStringLiteral("服务器连接中断");
    } else if (state == "42501") {
        *code = SQLITE_PERM;
        reason = QStringLiteral("没有权限");
    } else if (state == "25006") {
        *code = SQLITE_READONLY;
        reason = QStringLiteral("工程是只读打开的");
    } else if (state == "57014") {
        *code = SQLITE_INTERRUPT;
        reason = QStringLiteral("数据库操作超时，已停止");
    } else if (state == "40001" || state == "40P01" || state == "55P03") {
        *code = SQLITE_BUSY;
        reason = QStringLiteral("与其他用户的操作冲突，请再试一次");
    } else if (state.startsWith("23")) {
        *code = SQLITE_CONSTRAINT;
        reason = QStringLiteral("数据违反约束");
    } else if (state == "25P02") {
        *code = SQLITE_ABORT;
        reason = QStringLiteral("事务中的前一条命令已失败，事务已中止");
    } else if (state == "54000" || state == "54001") {
        *code = SQLITE_TOOBIG;
        reason = QStringLiteral("数据超出服务器的限制");
    } else if (state.startsWith("53")) {
        *code = SQLITE_FULL;
        reason = QStringLiteral("服务器资源不足（磁盘或内存）");
    } else if (state == "3F000") {
        *code = SQLITE_CANTOPEN;
        reason = QStringLiteral("服务器上已没有这个工程");
    } else {
        *code = SQLITE_ERROR;
        reason = QStringLiteral("数据库操作失败");
    }
    if (!sql.isEmpty())
        words += QStringLiteral(" (") + sql + QLatin1Char(')');
    QString text = QStringLiteral("%1（服务器 %2）：%3").arg(context, server, reason);
    if (!words.isEmpty())
        text += QLatin1Char('\n') + words;
    return text;
}

QByteArray ServerSession::newStatementName()
{
    return "lumora_" + QByteArray::number(++mStatementCounter);
}

void ServerSession::releaseStatement(const QByteArray &name)
{
    mReleased.append(name);
    if (mReleased.size() >= 32)
        flushReleased();
}

void ServerSession::flushReleased()
{
    // Only outside a transaction: a failed removal must never abort the caller's transaction.
    if (mReleased.isEmpty() || !conn || PQstatus(conn) != CONNECTION_OK
        || PQtransactionStatus(conn) != PQTRANS_IDLE)
        return;
    QByteArray sql;
    for (const QByteArray &name : std::as_const(mReleased))
        sql += "DEALLOCATE " + name + ";";
    mReleased.clear();
    // A statement the server no longer knows (a session renewed) is no loss: ignore the result.
    PQclear(PQexec(conn, sql.constData()));
}

} // namespace lumora::db
