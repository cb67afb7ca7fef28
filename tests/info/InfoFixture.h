#pragma once

#include "info/InfoRow.h"
#include "info/TConfigConn.h"
#include "info/TInfoServer.h"
#include "platform/db/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace lumora::test {

// A project database (plain file, our schema) and a shared information database behind an
// information service of their own, as the running program would hand them out.
class InfoFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Inserts one D_ItemInfo row; a null `pjid` stores NULL. Returns its rowid.
    qint64 addItem(int id, int uid, const QVariant &pjid, const QString &name, const QString &value,
                   int sortNo = 0, const QVariant &filter = QStringLiteral("Project"));
    // Inserts one subcontractor row.
    void addSubcontractor(int id, const QString &discipline, int pjid, const QString &company,
                          const QString &manager, const QString &head, const QString &tech,
                          const QString &mark);
    // Every D_ItemInfo row as text, in stored order: to see that nothing changed.
    QStringList dump();
    // The rows of one item in stored order.
    QList<InfoRow> rowsOf(int pjid);

    TempDir mDir;
    db::Connection mProject;
    TConfigConn mConnections;
    std::unique_ptr<TInfoServer> mInfo;
    bool mProjectOpen = true;
};

} // namespace lumora::test
