#include "tree/ProjectPdfExport.h"

#include "cell/TCell.h"
#include "cell/model/Book.h"
#include "cell/render/CellExport.h"
#include "cell/render/CellImageCache.h"
#include "cell/render/CellText.h"
#include "store/NodeTypes.h"
#include "store/PrivateProjectCopy.h"
#include "store/StoredValue.h"
#include "store/TStreamZip.h"
#include "store/TreeReader.h"
#include "platform/OrderedWorkPool.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <deque>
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
                        QStringList *warnings, QString *error, int workers)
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

    // Pictures decoded and texts laid out for this export are let go when it ends.
    const auto emptyPictures = qScopeGuard([] {
        cell::CellImageCache::clear();
        cell::CellText::forgetLaidOutTexts();
    });
    // The tables are read here, one at a time, on the project's connection; inflating and
    // decoding them runs on the workers, and they come back in tree order to be printed. A
    // table that does not make it into the PDF comes back as the reason, so that the warnings
    // stay in tree order too. At most the pool's bound of tables is held at once, whatever
    // the size of the project.
    struct Loaded {
        std::unique_ptr<cell::Book> book;
        QString leftOut; // "ID<tab>name<tab>why" when the table is not printed
    };
    std::deque<std::unique_ptr<cell::Book>> ready;
    OrderedWorkPool<Loaded> pool(workers, [&](Loaded &&loaded) {
        if (loaded.book)
            ready.push_back(std::move(loaded.book));
        else if (warnings)
            *warnings << loaded.leftOut;
        return true;
    });
    qsizetype position = 0;
    int printed = 0;
    bool drained = false;
    std::unique_ptr<cell::Book> current;
    // Reads the next table of the order and gives it to the pool; false when none is left.
    const auto readNext = [&]() -> bool {
        while (position < order.size()) {
            const store::TreeRow &row = rows.at(order.at(position++));
            const auto storage = store::NodeTypeClass(row.NodeType);
            const bool storedHere = library ? storage == store::StorageClass::TemplateDocument
                                             : (storage == store::StorageClass::ProjectDocument
                                                || storage == store::StorageClass::Other);
            if (!store::opensAsTable(row.NodeType) || !storedHere)
                continue;
            // Every table that does not make it into the PDF is named, whatever the reason.
            const auto leaveOut = [id = row.ID, name = row.NodeName](const QString &why) {
                return Loaded{nullptr, QStringLiteral("%1\t%2\t%3").arg(id).arg(name, why)};
            };
            QByteArray stored;
            QString why;
            if (!storedStream(project.connection(), library, row.ID, &stored, &why)) {
                pool.submit([leaveOut, why] { return leaveOut(why); });
                return true;
            }
            if (stored.isEmpty()) {
                pool.submit([leaveOut] { return leaveOut(QStringLiteral("表格没有存储内容")); });
                return true;
            }
            pool.submit([leaveOut, stored = std::move(stored)]() mutable -> Loaded {
                QByteArray document;
                QString why;
                if (!TStreamZip::storedDocument(stored, &document, &why))
                    return leaveOut(QStringLiteral("表格文档已损坏: ") + why);
                stored = QByteArray();
                cell::TCell table;
                if (table.ReadFromBuffer(document) <= 0)
                    return leaveOut(QStringLiteral("表格不能载入: ") + table.LastError());
                return Loaded{std::make_unique<cell::Book>(table.book()), QString()};
            });
            return true;
        }
        return false;
    };
    // The tables are printed one at a time, and each is let go when the next one comes.
    const auto nextTable = [&]() -> const cell::Book * {
        current.reset();
        while (ready.empty() && !drained) {
            if (!readNext()) {
                pool.finish();
                drained = true;
            }
        }
        if (ready.empty())
            return nullptr;
        current = std::move(ready.front());
        ready.pop_front();
        ++printed;
        return current.get();
    };
    if (cell::exportBookSequenceToPdf(nextTable, pdfFile, QFileInfo(projectFile).completeBaseName(),
                                      error))
        return true;
    if (printed == 0)
        *error = QStringLiteral("没有可输出的表格。");
    return false;
}

} // namespace lumora
