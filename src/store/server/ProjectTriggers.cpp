/*
 * Builds the SQL that creates one notification trigger function and a row trigger on each of three
 * tables in a project schema. The function text lives in a single constant, so the function the
 * server stores matches functionBody exactly. Trigger names are derived from lower-cased table
 * names.
 */
#include "store/server/ProjectTriggers.h"

#include "store/ProjectSchema.h"

namespace lumora::store::server {

QString ProjectTriggers::functionName()
{
    return QStringLiteral("lumora_notify");
}

QString ProjectTriggers::functionBody()
{
    // chr(58) is the colon between the payload's parts: the statement layer reads a colon
    // followed by a name as a parameter, so the SQL text holds none.
    return QStringLiteral(
        "\nBEGIN\n"
        "  IF TG_OP = 'DELETE' THEN\n"
        "    PERFORM pg_notify(TG_TABLE_SCHEMA, concat_ws(chr(58), lower(TG_TABLE_NAME), 'D', OLD.id));\n"
        "    RETURN OLD;\n"
        "  END IF;\n"
        "  PERFORM pg_notify(TG_TABLE_SCHEMA, concat_ws(chr(58), lower(TG_TABLE_NAME), left(TG_OP, 1), NEW.id));\n"
        "  RETURN NEW;\n"
        "END\n");
}

QStringList ProjectTriggers::tables()
{
    return {tbl::D_TreeStandard, tbl::D_DataResources, tbl::D_ItemInfo};
}

QString ProjectTriggers::triggerName(const QString &table)
{
    return QStringLiteral("lumora_notify_") + table.toLower();
}

QStringList ProjectTriggers::createStatements(const QString &schema)
{
    QString body = functionBody();
    // Doubling each quote embeds the body in a single-quoted SQL literal; the server stores the
    // undoubled text, so the stored source equals functionBody().
    body.replace(QLatin1Char('\''), QStringLiteral("''"));
    QStringList statements{
        QStringLiteral("CREATE FUNCTION %1.%2() RETURNS trigger LANGUAGE plpgsql AS '%3'")
            .arg(schema, functionName(), body)};
    for (const QString &table : tables()) {
        // Schema and table are inserted unquoted, so PostgreSQL folds them to lower case.
        statements << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE ON %2.%3 "
                                     "FOR EACH ROW EXECUTE FUNCTION %2.%4()")
                          .arg(triggerName(table), schema, table, functionName());
    }
    return statements;
}

} // namespace lumora::store::server
