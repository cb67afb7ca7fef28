// The database open path on arbitrary database images. The input is a plain (unencrypted)
// SQLite file; it is written to a scratch file and put through what the program does with a
// project or template library it is given, with the program's own SQLite build and connection
// settings (only the key is left out):
//  - the checks of --check: pages, file size, schema (and the upgrade, on a private copy when
//    the file needs one), version, tree, every stored table loaded into the engine;
//  - the project tree (both passes) and the template-library tree, read-only;
//  - every stored table of either tree uncompressed, loaded and painted into a small picture;
//  - the window's open of a working copy: the schema upgrade, written.
// Nothing may crash, leak past the sanitizers' limits or change the input file.
#include "cell/TCell.h"
#include "cell/model/Book.h"
#include "cell/model/Sheet.h"
#include "cell/render/SheetPainter.h"
#include "platform/db/Connection.h"
#include "store/NodeTypes.h"
#include "store/PrivateProjectCopy.h"
#include "store/ProjectCheck.h"
#include "store/SchemaUpgrade.h"
#include "store/TStreamZip.h"
#include "store/TreeReader.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdlib>

using namespace lumora;

namespace {

QTemporaryDir *scratch = nullptr;

// Loads a stored document into the engine and paints the top left of its first sheet.
void loadAndPaint(const QByteArray &stored)
{
    QByteArray document;
    if (stored.isEmpty() || !TStreamZip::storedDocument(stored, &document))
        return;
    cell::TCell table;
    if (table.ReadFromBuffer(document) <= 0)
        return;
    const cell::Book &book = table.book();
    if (book.sheetCount() < 1)
        return;
    cell::SheetPainter painter(book, 0);
    if (!painter.isValid())
        return;
    const cell::Sheet *sheet = painter.sheet();
    QImage image(320, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    cell::CellRange range;
    range.col1 = 1;
    range.row1 = 1;
    range.col2 = qMin(sheet->cols() - 1, 12);
    range.row2 = qMin(sheet->rows() - 1, 30);
    if (range.col2 >= 1 && range.row2 >= 1)
        painter.paint(&p, range, QPointF(0, 0), cell::SheetPaintOptions());
}

void readDocuments(db::Connection &connection, const QList<store::TreeRow> &rows, bool library)
{
    // In display order, as --list and --export-pdf walk the tree, and below the first node as
    // --node does.
    if (!rows.isEmpty())
        store::TreeReader::displayOrder(rows, rows.first().ID);
    int loaded = 0;
    for (const int index : store::TreeReader::displayOrder(rows)) {
        const store::TreeRow &row = rows.at(index);
        if (!store::opensAsTable(row.NodeType) || ++loaded > 8)
            continue;
        db::Statement q = connection.prepare(
            library ? QStringLiteral("select OLE from D_TreeStandard where ID = :id")
                    : QStringLiteral("select OLE from D_DataResources where ID = :id"));
        if (!q.isValid())
            return;
        q.bind(QStringLiteral("id"), row.ID);
        if (q.next())
            loadAndPaint(q.blob(0));
    }
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_project_db";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    // Scratch files (the input, the working copy, the private copies of older projects) on a
    // memory file system where there is one: the upgrade's writes then cost no disk syncs.
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
    scratch = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray image(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString project = scratch->filePath(QStringLiteral("fuzz.PST"));
    const QString library = scratch->filePath(QStringLiteral("fuzz.mdb"));
    const QString working = scratch->filePath(QStringLiteral("fuzz.PS$"));
    for (const QString &path : {project, library, working}) {
        QFile::remove(path);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(image) != image.size())
            std::abort();
    }

    // --check, with every stored table loaded in the engine.
    {
        QString report;
        QTextStream out(&report);
        checkProjectFile(project, out,
                         [](int, int, const QByteArray &document, QString *error) {
                             cell::TCell table;
                             if (table.ReadFromBuffer(document) > 0)
                                 return true;
                             *error = table.LastError();
                             return false;
                         },
                         QString());
    }
    // --list and --export-pdf of a project, then of a template library.
    {
        PrivateProjectCopy reader{QString()};
        QList<store::TreeRow> rows;
        QString error;
        if (reader.openTree(project, &rows, &error))
            readDocuments(reader.connection(), rows, false);
    }
    {
        PrivateProjectCopy reader{QString()};
        QList<store::TreeRow> rows;
        QString error;
        if (reader.openTree(library, &rows, &error))
            readDocuments(reader.connection(), rows, true);
    }
    // The window's open: the working copy is upgraded in place.
    {
        db::Connection connection;
        if (connection.open(working, QString())) {
            store::SchemaUpgrade::run(connection);
            QList<store::TreeRow> rows;
            store::TreeReader::readProjectTree(connection, &rows);
        }
    }
    // Read-only paths leave the file as it was.
    if (readFile(project) != image || readFile(library) != image)
        std::abort();
    return 0;
}
