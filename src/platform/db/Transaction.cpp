#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"

namespace lumora::db {

// Every transaction is a named savepoint: outside any transaction a savepoint begins one, inside
// it nests, and the same three statements serve both cases.
Transaction::Transaction(Connection &connection) : mConnection(connection)
{
    if (!mConnection.isOpen()) {
        mLastError = QStringLiteral("数据库没有打开");
        return;
    }
    mName = "lumora_tx_" + QByteArray::number(mConnection.nextSavepointNumber());
    mActive = mConnection.execPlain(QByteArray("SAVEPOINT " + mName).constData());
    if (!mActive)
        mLastError = mConnection.lastError();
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
        mActive = false;
        mLastError = QStringLiteral("数据库在提交前已关闭");
        return false;
    }
    if (mConnection.execPlain(QByteArray("RELEASE " + mName).constData())) {
        mActive = false;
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
    mActive = false;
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
