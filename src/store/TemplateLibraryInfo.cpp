/*
 * Reads and writes the name, region and year of a template library's description row, the
 * D_ModelInfo row with the smallest rowid. Both read and write find that row through firstRow
 * first, so a closed library, a missing table and an empty table all give the same no-row message.
 */
#include "store/TemplateLibraryInfo.h"

#include "platform/db/Connection.h"
#include "store/ProjectSchema.h"

#include <optional>

namespace lumora {

namespace tbl = store::tbl;
namespace col = store::col;

namespace {

// The first row is the one the library has had longest.
std::optional<qint64> firstRow(db::Connection &library, QString *error)
{
    if (!library.isOpen() || !library.tableExists(tbl::D_ModelInfo)) {
        if (error)
            *error = TemplateLibraryInfo::noRowMessage();
        return std::nullopt;
    }
    bool ok = false;
    // The fallback -1 tells an empty table apart: ok stays true with no row and gives the no-row
    // message, while a failed query gives the connection's error.
    const qint64 row = library.queryInt(
        QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid LIMIT 1").arg(tbl::D_ModelInfo), {}, -1, &ok);
    if (!ok || row < 0) {
        if (error)
            *error = ok ? TemplateLibraryInfo::noRowMessage() : library.lastError();
        return std::nullopt;
    }
    return row;
}

} // namespace

QString TemplateLibraryInfo::noRowMessage()
{
    return QStringLiteral("模板库中没有模板信息记录,无法设置.");
}

bool TemplateLibraryInfo::read(db::Connection &library, QString *error)
{
    const std::optional<qint64> row = firstRow(library, error);
    if (!row)
        return false;
    db::Statement q = library.prepare(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE rowid = :row")
                                          .arg(col::ModelName, col::RegionName, col::ModelYear, tbl::D_ModelInfo));
    // A failed bind or step takes the statement's error when it has one, else the connection's.
    if (!q.isValid() || !q.bindInt(QStringLiteral("row"), *row) || !q.next()) {
        if (error)
            *error = q.isValid() && q.hasError() ? q.lastError() : library.lastError();
        return false;
    }
    ModelName = q.text(0);
    RegionName = q.text(1);
    ModelYear = q.text(2);
    return true;
}

bool TemplateLibraryInfo::write(db::Connection &library, QString *error) const
{
    const std::optional<qint64> row = firstRow(library, error);
    if (!row)
        return false;
    const bool ok = library.exec(QStringLiteral("UPDATE %1 SET %2 = :name, %3 = :region, %4 = :year WHERE rowid = :row")
                                     .arg(tbl::D_ModelInfo, col::ModelName, col::RegionName, col::ModelYear),
                                 {{"name", ModelName}, {"region", RegionName}, {"year", ModelYear}, {"row", *row}});
    // Exactly one changed row is required; zero changes is reported with the no-row message.
    if (!ok || library.changes() != 1) {
        if (error)
            *error = ok ? noRowMessage() : library.lastError();
        return false;
    }
    return true;
}

} // namespace lumora
