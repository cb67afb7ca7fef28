#include "tree/ProjectPdfExport.h"

#include "cell/TCell.h"
#include "cell/render/CellExport.h"
#include "cell/render/CellImageCache.h"
#include "store/NodeTypes.h"
#include "store/PrivateProjectCopy.h"
#include "store/StoredValue.h"
#include "store/TStreamZip.h"
#include "store/TreeReader.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <memory>

namespace lumora {

namespace {

// The stored document of a node: true with the bytes in `stored` (empty when the node has
// none), false with the reason in `why` when the row cannot be read.
bool storedStream(db::Connection &connection, bool library, int id, QByteArray *stored, QString *why)
{
    // Size first: a value too long for the engine or on a damaged page is named as such.
    return StoredValue::read(connection,
                             library ? QStringLiteral("D_TreeStandard") : QStringLiteral("D_DataResources"),
                             id, stored, why)
           != StoredValue::Outcome::Unreadable;
}

} // namespace

bool exportProjectToPdf(const QString &projectFile, const QString &pdfFile, int nodeId,
                        QStringList *warnings, QString *error)
{
    PrivateProjectCopy project;
    QList<store::TreeRow> rows;
    if (!project.openTree(projectFile, &rows, error))
        return false;
    const bool library = project.isLibrary();

    QList<int> order;
    if (nodeId == kAllNodes) {
        order = store::TreeReader::displayOrder(rows);
    } else {
        int self = -1;
        for (int i = 0; i < rows.size() && self < 0; ++i) {
            if (rows.at(i).ID == nodeId)
                self = i;
        }
        if (self < 0) {
            *error = (library ? QStringLiteral("模板库中没有找到节点 %1。")
                              : QStringLiteral("工程中没有找到节点 %1。")).arg(nodeId);
            return false;
        }
        order = store::TreeReader::displayOrder(rows, nodeId);
        order.prepend(self);
    }

    // Pictures decoded for this export are let go when it ends.
    const auto emptyPictures = qScopeGuard([] { cell::CellImageCache::clear(); });
    // The tables are loaded one at a time as the PDF is written, and each is let go when the
    // next one is loaded: a project of many large tables never has more than one in memory.
    qsizetype position = 0;
    int printed = 0;
    std::unique_ptr<cell::TCell> current;
    const auto nextTable = [&]() -> const cell::Book * {
        current.reset();
        while (position < order.size()) {
            const store::TreeRow &row = rows.at(order.at(position++));
            const auto storage = store::NodeTypeClass(row.NodeType);
            const bool storedHere = library ? storage == store::StorageClass::TemplateDocument
                                             : (storage == store::StorageClass::ProjectDocument
                                                || storage == store::StorageClass::Other);
            if (!store::opensAsTable(row.NodeType) || !storedHere)
                continue;
            // Every table that does not make it into the PDF is named, whatever the reason.
            const auto leaveOut = [&](const QString &why) {
                if (warnings)
                    *warnings << QStringLiteral("%1\t%2\t%3").arg(row.ID).arg(row.NodeName, why);
            };
            QByteArray stored;
            QString why;
            if (!storedStream(project.connection(), library, row.ID, &stored, &why)) {
                leaveOut(why);
                continue;
            }
            if (stored.isEmpty()) {
                leaveOut(QStringLiteral("表格没有存储内容"));
                continue;
            }
            QByteArray document;
            if (!TStreamZip::storedDocument(stored, &document, &why)) {
                leaveOut(QStringLiteral("表格文档已损坏: ") + why);
                continue;
            }
            stored.clear();
            auto table = std::make_unique<cell::TCell>();
            if (table->ReadFromBuffer(document) <= 0) {
                leaveOut(QStringLiteral("表格不能载入: ") + table->LastError());
                continue;
            }
            ++printed;
            current = std::move(table);
            return &current->book();
        }
        return nullptr;
    };
    if (cell::exportBookSequenceToPdf(nextTable, pdfFile, QFileInfo(projectFile).completeBaseName(),
                                      error))
        return true;
    if (printed == 0)
        *error = QStringLiteral("没有可输出的表格。");
    return false;
}

} // namespace lumora
