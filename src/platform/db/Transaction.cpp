#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"
#include "platform/db/ServerSession.h"

namespace lumora::db {

// Every transaction is a named savepoint: outside any transaction a savepoint begins one, inside
// it nests, and the same three statements serve both cases.
Transaction::Transaction(Connection &connection, Failure failure) : mConnection(connection)
{
    if (!mConnection.isOpen()) {
        mLastError = QStringLiteral("数据库没有打开");
        return;
    }
    mName = "lumora_tx_" + QByteArray::number(mConnection.nextSavepointNumber());
    mActive = mConnection.execPlain(QByteArray("SAVEPOINT " + mName).constData());
    if (!mActive) {
        mLastError = mConnection.lastError();
        return;
    }
    if (failure == Failure::WholeTransaction && mConnection.mServer
        && mConnection.mServer->statementSavepoints) {
        mConnection.mServer->statementSavepoints = false;
        mUnguarded = true;
    }
}

void Transaction::end()
{
    mActive = false;
    if (mUnguarded && mConnection.mServer)
        mConnection.mServer->statementSavepoints = true;
    mUnguarded = false;
}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::commit()
{
    if (!mActive) {
        if (mLastError.isEmpty())
            mLastError = QStringLiteral("数据库事务已结束");
        return false;
    }
    if (!mConnection.isOpen()) {
        end();
        mLastError = QStringLiteral("数据库在提交前已关闭");
        return false;
    }
    if (mConnection.execPlain(QByteArray("RELEASE " + mName).constData())) {
        end();
        return true;
    }
    mLastError = mConnection.lastError();
    rollback();
    return false;
}

void Transaction::rollback()
{
    if (!mActive)
        return;
    end();
    if (!mConnection.isOpen())
        return;
    // SQLite may have rolled the whole transaction back itself after a hard error (disk full,
    // I/O); then the savepoint is gone and there is nothing left to undo.
    const QString keep = mConnection.lastError();
    const int keepCode = mConnection.lastErrorCode();
    if (mConnection.execPlain(QByteArray("ROLLBACK TO " + mName).constData()))
        mConnection.execPlain(QByteArray("RELEASE " + mName).constData());
    mConnection.setErrorText(keep, keepCode);
}

} // namespace lumora::db
