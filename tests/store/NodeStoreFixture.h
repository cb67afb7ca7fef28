#pragma once

#include "platform/MessageRecorder.h"
#include "base/TDirServer.h"
#include "store/TNodeServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <memory>

namespace lumora::test {

// A node store connected to a new project file and a new template library (sign "JZ-TEST"),
// with a message recorder installed.
class NodeStoreFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Rows written straight into the databases, as a project or library would hold them.
    void addTemplateRow(int id, int uid, int nodeType, const QString &name,
                        const QByteArray &ole = QByteArray(), const QString &marks = QString());
    void addProjectRow(int id, int uid, int nodeType, int sortNo, const QString &name,
                       int pjid = 0, int modelId = 0);
    void addDocumentRow(int id, const QByteArray &ole);
    void addItem(int id, int uid, int nodeType, const QString &name, int pjid,
                 const QString &value = QString());

    // How many rows of `table` (project) satisfy `where` (with :id bound to `id`).
    int projectCount(const QString &table, const QString &where = QStringLiteral("1"),
                     int id = 0);
    QString projectText(const QString &sql, int id);
    QByteArray projectDocument(int id);

    // Project -1000 with folder -1001 holding sub-division folder -1002 (two tables with
    // documents, -1003 and -1004), and an empty folder -1005 to paste into.
    void makeFolderWithTables();
    // A node of project -1000 to copy, with its children.
    static TCopySource source(int id, int type, const QString &caption, QList<TCopySource> children = {});

    TempDir tmp;
    MessageRecorder rec;
    ScopedMessageService scope{&rec};
    std::unique_ptr<TDirServer> dirs;
    std::unique_ptr<TNodeServer> server;
};

} // namespace lumora::test
