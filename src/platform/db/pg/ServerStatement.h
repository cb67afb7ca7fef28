#pragma once

#include "platform/db/Statement.h"
#include "platform/db/pg/SqlTranslator.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct pg_result;

namespace lumora::db {

class ServerSession;

// One statement of a server connection: the translated SQL prepared on the server, its
// parameter values, and the rows of its last run (read in text form; bytea decoded from hex).
//
// Statement uses it wherever the statement belongs to a server connection; errors come back
// as Chinese texts with the file engine's code of the same meaning (ServerSession::failure).
class ServerStatement
{
public:
    // Prepares `sql` on the server (after translation). Null with `error` and `code` set when
    // the server refuses it; statements the connection answers itself (PRAGMAs the callers
    // need) never reach the server.
    static ServerStatement *prepare(ServerSession *session, const QString &sql, QString *error,
                                    int *code);
    ~ServerStatement();
    ServerStatement(const ServerStatement &) = delete;
    ServerStatement &operator=(const ServerStatement &) = delete;

    QString sql() const { return mSql; }
    // Columns of the result (a rowid that only a "*" brought is left out).
    QStringList columns() const;

    // Parameters: 1-based, names with their ':'.
    int parameterCount() const { return int(mTranslated.parameters.size()); }
    QString parameterName(int index) const { return mTranslated.parameters.value(index - 1); }
    bool bind(int index, const QVariant &value, QString *error, int *code);

    // Runs the statement with its current values and keeps its rows; before the first row.
    bool execute(QString *error, int *code);
    // Moves to the next row of the last run; false at the end.
    bool step();
    // Forgets the rows; the values stay.
    void reset();
    bool hasRow() const;

    Statement::FieldType type(int column) const;
    QString text(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QByteArrayView blobView(int column) const;
    QVariant value(int column) const;

private:
    ServerStatement(ServerSession *session, QString sql, pg::TranslatedSql translated);
    bool answerLocally(QString *error, int *code);
    int serverColumn(int column) const { return mVisible.value(column, -1); }
    bool fieldNull(int column) const;
    QByteArray rawField(int column) const;

    ServerSession *mSession;
    QString mSql;
    pg::TranslatedSql mTranslated;
    QByteArray mName;
    bool mReturningRowid = false;
    // Visible column i is column mVisible[i] of the server's result.
    QList<int> mVisible;
    QStringList mColumnNames;
    QList<QByteArray> mValues;
    QList<bool> mIsNull;
    QList<bool> mIsBinary;
    pg_result *mResult = nullptr;
    int mRow = -1;
    int mRowCount = 0;
    // Rows of a statement the connection answers itself.
    QList<QList<QVariant>> mLocalRows;
    // Blobs of the current row, decoded once.
    mutable QHash<int, QByteArray> mDecoded;
};

} // namespace lumora::db
