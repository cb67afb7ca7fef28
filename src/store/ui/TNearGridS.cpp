/*
 * Keeps the recent-tables list in step with the D_NearGrid table of the project file. Loading
 * clears every slot, then refills the slots from the table's rows. Saving rewrites the table from
 * the first five slots inside one transaction. Entries are plain "[library]id:nodeType:name"
 * strings, built and read back by the two static helpers.
 */
#include "store/ui/TNearGridS.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QAction>
#include <QMenu>

#include <array>

namespace lumora {

namespace {
// Only slots 0 to 4 are ever written by SaveNearGridList, whatever kSize is.
constexpr int kStoredEntries = 5;
}

TNearGridS::TNearGridS(db::Connection *APJFileConn, QObject *parent)
    : TMru(parent), FPJFileConn(APJFileConn)
{
}

bool TNearGridS::LoadNearGridList()
{
    // Slots are emptied before the connection is checked, so even a failed load leaves no entries
    // from a project that was open before.
    for (int p = 0; p < kSize; ++p) {
        if (QAction *item = itemAt(p)) {
            item->setVisible(false);
            item->setText(QString());
        }
    }
    for (int p = 0; p < kSize; ++p)
        setEntry(p, QString());
    if (!FPJFileConn || !FPJFileConn->isOpen() || !FPJFileConn->tableExists(QStringLiteral("D_NearGrid")))
        return false;

    std::array<QString, kSize> stored;
    db::Statement q = FPJFileConn->prepare(QStringLiteral("Select * From D_NearGrid"));
    if (!q.isValid())
        return false;
    int n = 0;
    // Reading stops after kSize rows. Extra rows are ignored, and slots with no row keep an empty
    // string.
    while (n < kSize && q.next())
        stored[n++] = q.value(QStringLiteral("NaerFileID")).toString();

    // Added from the last to the first, so the first stored row ends on top.
    for (int p = kSize - 1; p >= 0; --p) {
        // With a menu attached, entries go through Add; without one, each slot is filled directly
        // by its index.
        if (ParentMenu())
            Add(stored[p]);
        else
            setEntry(p, stored[p]);
    }
    return true;
}

bool TNearGridS::SaveNearGridList()
{
    if (!FPJFileConn || !FPJFileConn->isOpen())
        return false;
    // If a statement fails, the function returns before commit is reached.
    db::Transaction transaction(*FPJFileConn);
    if (!FPJFileConn->exec(QStringLiteral("delete from D_NearGrid")))
        return false;
    for (int i = 0; i < kStoredEntries; ++i) {
        const QString e = entry(i);
        // Empty slots are skipped, so their Id values are absent from the table rather than stored
        // as empty text.
        if (e.isEmpty())
            continue;
        if (!FPJFileConn->exec(QStringLiteral("insert into D_NearGrid (Id, NaerFileID) values (:id, :entry)"),
                               {{"id", i}, {"entry", e}}))
            return false;
    }
    return transaction.commit();
}

QString TNearGridS::entryFor(int library, int id, int nodeType, const QString &name)
{
    return QStringLiteral("[%1]%2:%3:%4").arg(library).arg(id).arg(nodeType).arg(name);
}

bool TNearGridS::parseEntry(const QString &entry, int *library, int *id, int *nodeType)
{
    // Example: "[3]17:2:Sheet" gives close 2, library 3 and parts {"17","2","Sheet"}. The name
    // part is not returned, and extra colons in it do no harm because only parts 0 and 1 are read.
    const qsizetype close = entry.indexOf(QLatin1Char(']'));
    if (!entry.startsWith(QLatin1Char('[')) || close < 0)
        return false;
    bool ok = false;
    const int lib = entry.mid(1, close - 1).toInt(&ok);
    if (!ok)
        return false;
    const QStringList parts = entry.mid(close + 1).split(QLatin1Char(':'));
    if (parts.size() < 2)
        return false;
    bool okId = false, okType = false;
    const int nodeId = parts.at(0).toInt(&okId);
    const int type = parts.at(1).toInt(&okType);
    if (!okId || !okType)
        return false;
    *library = lib;
    *id = nodeId;
    *nodeType = type;
    return true;
}

} // namespace lumora
