/*
 * Sorts the nodes of a volume into folders, tables, pictures and attachments, reads their stored
 * bytes, and counts the pages each one prints. describe looks up a linked or embedded node's row
 * in D_DataResources through linkOf and reduces its postfix to a short extension with suffixOf.
 * fetch reads the stored value first and falls back to an outside file only for pictures. pages
 * builds on fetch: a picture must decode, a table must unpack and parse, and its sheets are summed
 * page plan by page plan. The only state shared by these methods is the project connection held by
 * the object.
 */
#include "output/VolumeDocuments.h"

#include "cell/TCell.h"
#include "cell/render/CellImageCache.h"
#include "cell/render/PagePlan.h"
#include "cell/render/PrintJob.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "store/NodeTypes.h"
#include "store/StoredValue.h"
#include "store/TStreamZip.h"
#include "store/TreeReader.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace lumora {

namespace {

// The suffix is compared with its dot and in upper case, so ".jpg" and ".Jpeg" match, but "jpg"
// without a dot does not.
bool isPictureSuffix(const QString &suffix)
{
    static const QStringList pictures = {
        QStringLiteral(".JPG"), QStringLiteral(".JPEG"), QStringLiteral(".PNG"), QStringLiteral(".BMP"),
        QStringLiteral(".GIF"), QStringLiteral(".TIF"), QStringLiteral(".TIFF")};
    return pictures.contains(suffix.toUpper());
}

// The postfix and outside path of a linked or embedded file's row.
void linkOf(db::Connection &project, int id, QString *postfix, QString *outside)
{
    db::Statement q = project.prepare(
        QStringLiteral("select postfix, FileName from D_DataResources where ID = :id"));
    // When the statement cannot be prepared or no row has this ID, both outputs are left
    // untouched, so callers that start with empty strings see no postfix and no path.
    if (q.isValid() && q.bindInt(QStringLiteral("id"), id) && q.next()) {
        *postfix = q.text(0).trimmed();
        *outside = q.text(1).trimmed();
    }
}

// The extension a linked file keeps in the package: ".JPG" from the stored postfix (or, without
// one, from the outside path), letters and digits only, so that a stored text never becomes a
// path; empty when there is none.
QString suffixOf(const QString &postfix, const QString &outside)
{
    // For example, postfix "pdf" gives ".pdf". An empty postfix with outside "D:/scan/img.Jpeg"
    // gives ".Jpeg". The case is kept as stored, and a postfix "p/d f" gives ".pdf".
    const QString from = postfix.isEmpty() ? QFileInfo(outside).suffix() : postfix;
    QString suffix;
    for (const QChar c : from) {
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            suffix.append(c);
    }
    // left(12) caps the kept letters, so an overlong stored extension cannot produce an overlong
    // file name.
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.left(12);
}

} // namespace

VolumeDocuments::Document VolumeDocuments::describe(const store::TreeRow &row) const
{
    Document d;
    d.id = row.ID;
    d.nodeType = row.NodeType;
    d.title = row.NodeName;
    // The storage class decides whether a table-type node really holds its table in the project.
    // Table types stored elsewhere keep the default Folder kind.
    const int storage = store::NodeTypeClass(row.NodeType);
    const bool projectStored = storage == store::StorageClass::ProjectDocument
                               || storage == store::StorageClass::Other;
    // An embedded document is always an Attachment. Only linked files can become a Table (".CLL",
    // any case) or a Picture.
    if (row.NodeType == store::NodeType::LinkedFile || row.NodeType == store::NodeType::EmbeddedDocument) {
        QString postfix, outside;
        linkOf(mProject, row.ID, &postfix, &outside);
        d.suffix = suffixOf(postfix, outside);
        if (row.NodeType == store::NodeType::LinkedFile && d.suffix.compare(QStringLiteral(".CLL"), Qt::CaseInsensitive) == 0)
            d.kind = Kind::Table;
        else if (row.NodeType == store::NodeType::LinkedFile && isPictureSuffix(d.suffix))
            d.kind = Kind::Picture;
        else
            d.kind = Kind::Attachment;
    } else if (store::opensAsTable(row.NodeType) && projectStored) {
        // Any row not caught by the two branches stays Kind::Folder, so pages gives it 0 and the
        // package lists it without printing it.
        d.kind = Kind::Table;
    }
    return d;
}

bool VolumeDocuments::fetch(int id, QByteArray *bytes, QString *why) const
{
    // Cleared first so that every failure return leaves the buffer empty rather than holding stale
    // bytes.
    bytes->clear();
    // Only an Unreadable outcome fails here. The other outcomes fall through, and an empty result
    // moves on to the outside-file fallback below.
    if (StoredValue::read(mProject, QStringLiteral("D_DataResources"), id, bytes, why)
        == StoredValue::Outcome::Unreadable)
        return false;
    if (!bytes->isEmpty())
        return true;
    // A picture kept outside the project: the file it names. Only pictures are read from
    // outside; any other file the project names stays where it is.
    QString postfix, outside;
    linkOf(mProject, id, &postfix, &outside);
    if (outside.isEmpty() || !isPictureSuffix(suffixOf(postfix, outside))) {
        *why = QStringLiteral("没有存储内容。");
        return false;
    }
    QFile file(outside);
    if (!QFileInfo(outside).isFile() || !file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("没有找到文件:%1").arg(outside);
        return false;
    }
    // The size is checked before reading, and the read is capped at the same limit in case the
    // file grows after the check.
    if (file.size() > kMaxOutsideFile) {
        *why = QStringLiteral("文件过大:%1").arg(outside);
        return false;
    }
    *bytes = file.read(kMaxOutsideFile);
    // An empty read covers both a zero-byte file and a read error.
    if (bytes->isEmpty()) {
        *why = QStringLiteral("文件不能读取:%1").arg(outside);
        return false;
    }
    return true;
}

int VolumeDocuments::pages(const Document &document, QString *why) const
{
    // Folders and attachments never call fetch, so counting them cannot fail.
    if (document.kind == Kind::Folder || document.kind == Kind::Attachment)
        return 0;
    QByteArray stored;
    if (!fetch(document.id, &stored, why))
        return -1;
    if (document.kind == Kind::Picture) {
        // A picture counts as one page only when the image cache can decode it.
        if (cell::CellImageCache::image(stored).isNull()) {
            *why = QStringLiteral("图片已损坏或过大。");
            return -1;
        }
        return 1;
    }
    QByteArray bytes;
    cell::TCell table;
    // Any failure while unpacking or parsing replaces the reason with a single "表格已损坏。" message. A
    // ReadFromBuffer result of 0 or below counts as failure.
    if (!TStreamZip::storedDocument(stored, &bytes, why) || table.ReadFromBuffer(bytes) <= 0) {
        *why = QStringLiteral("表格已损坏。");
        return -1;
    }
    int count = 0;
    // Sheets for which keepsOwnSetup is true add nothing. Every other sheet adds the page count of
    // its page plan.
    for (int s = 0; s < table.GetTotalSheets(); ++s) {
        if (!cell::PrintJob::keepsOwnSetup(table.book(), s))
            count += cell::PagePlan::build(table.book(), s).pageCount();
    }
    return count;
}

} // namespace lumora
