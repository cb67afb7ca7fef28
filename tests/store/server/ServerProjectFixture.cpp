/*
 * Prepares a ServerProject: it parses an address from the test database's connection string, runs
 * the setup statements, creates the named schema, and then opens the fixture's connection in that
 * schema. It returns at the first failure with that step's error.
 */
#include "ServerProjectFixture.h"

#include "platform/db/pg/SqlTranslator.h"

namespace lumora::test {

bool ServerProject::make(QString *error, const QString &schemaName)
{
    if (!database.isValid()) {
        *error = database.error();
        return false;
    }
    // fromConninfo fills error itself, so nothing is copied here.
    address = db::ServerAddress::fromConninfo(database.conninfo(), error);
    if (!address.isValid())
        return false;
    db::Connection setup;
    if (!setup.openServer(address)) {
        *error = setup.lastError();
        return false;
    }
    for (const QString &sql : db::pg::setupStatements()) {
        if (!setup.exec(sql)) {
            *error = setup.lastError();
            return false;
        }
    }
    if (!setup.exec(QStringLiteral("CREATE SCHEMA %1").arg(schemaName))) {
        *error = setup.lastError();
        return false;
    }
    schema = schemaName;
    // This runs only after the schema exists, because this connection is opened to work inside it.
    if (!connection.openServer(address, schema)) {
        *error = connection.lastError();
        return false;
    }
    return true;
}

} // namespace lumora::test
