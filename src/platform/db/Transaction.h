#pragma once

#include <QString>

namespace lumora::db {

class Connection;

// A transaction held by a scoped object. It begins when constructed; commit() makes its changes
// permanent; anything not committed is rolled back when the object goes out of scope (or by
// rollback()). Transactions nest: an inner one is a savepoint of the outer, so rolling back the
// inner undoes only its own changes. A transaction must not outlive its connection (closing the
// connection first is fine: the open transaction is then simply gone).
class Transaction
{
public:
    // What a failed statement inside the transaction undoes. On a file only the statement
    // itself, and the transaction goes on; a server connection does the same by running each
    // statement under a savepoint of its own (a subtransaction on the server). A transaction
    // given up as a whole when any statement fails (publishing, taking a project home) may
    // spare them: WholeTransaction, where a failed statement ends the transaction on a server.
    enum class Failure { OnlyTheStatement, WholeTransaction };

    explicit Transaction(Connection &connection, Failure failure = Failure::OnlyTheStatement);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // True when the transaction began and is neither committed nor rolled back.
    bool isActive() const { return mActive; }
    // Makes the changes permanent (for an inner transaction: part of the outer one). False
    // when it could not; the transaction is then rolled back.
    bool commit();
    // Undoes every change made since the transaction began.
    void rollback();
    QString lastError() const { return mLastError; }

private:
    void end();

    Connection &mConnection;
    // The server's statement savepoints were switched off for this transaction.
    bool mUnguarded = false;
    QByteArray mName;
    bool mActive = false;
    QString mLastError;
};

} // namespace lumora::db
