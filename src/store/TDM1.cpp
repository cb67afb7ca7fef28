/*
 * Forwards unchanged to db::SetADOConnectionString; the data module adds nothing to connection
 * setup.
 */
#include "store/TDM1.h"

#include "platform/db/DatabaseHelpers.h"

namespace lumora::store {

bool TDM1::SetADOConnectionString(db::Connection *connection, const QString &AmdbDataSource,
                                  bool AConnected, const QString &AmdbPassword)
{
    return db::SetADOConnectionString(connection, AmdbDataSource, AConnected, AmdbPassword);
}

} // namespace lumora::store
