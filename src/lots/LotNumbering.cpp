/*
 * Works out document numbers for new inspection-lot tables from one of two sources: the number
 * carried by an example table, or a six-digit code taken from a folder caption above the template
 * in the library tree. start finds the prefix through prefixOf and subItemCode. It then widens the
 * template set to every lot template under the same coded folder and reads the number of each
 * project lot table made from those templates through projectNumbers and numberIn. nextSequence
 * picks the sequence after the greatest of those numbers, and compose zero-pads it to at least
 * three digits.
 */
#include "lots/LotNumbering.h"

#include "lots/DefinitionLookup.h"

#include "cell/TCell.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/TNodeServer.h"
#include "store/TStreamZip.h"
#include "store/TreeReader.h"

#include <QSet>

namespace lumora::lots {

using namespace store;

const QString LotNumbering::kNoCode = QStringLiteral("模板没有分项编码,编号未生成");

namespace {

// Length of the code at the start of a folder caption; codeOfCaption returns exactly this many
// characters and start appends "01" to them.
constexpr int kCodeLength = 6;
// A library deeper than this is damaged (or circular); the walk up stops there.
constexpr int kMaxDepth = 64;

// True only for a non-empty run of ASCII 0–9. Because empty text is not all digits, a number that
// is exactly the prefix gives no sequence in nextSequence and no preferred match in prefixOf.
bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Case-insensitive; these are the two note keys that mark a table's number cell, the same pair
// LotStatistics::addTable looks for.
bool isNumberKey(const QString &key)
{
    return key.compare(QStringLiteral("顺序码"), Qt::CaseInsensitive) == 0
        || key.compare(QStringLiteral("分类编码"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString LotNumbering::codeOfCaption(const QString &caption)
{
    const QString c = caption.trimmed();
    // Example: "020101模板" passes, since it has six ASCII digits followed by a non-digit; text
    // shorter than six characters or with a non-digit among the first six gives empty.
    if (c.size() < kCodeLength || !allDigits(QStringView(c).left(kCodeLength)))
        return QString();
    // A seventh character that is a digit means the caption does not start with exactly six
    // digits, so "0201011" gives empty rather than "020101".
    if (c.size() > kCodeLength && c.at(kCodeLength).isDigit())
        return QString();
    return c.left(kCodeLength);
}

QString LotNumbering::subItemCode(db::Connection &library, int templateId, int *folderId)
{
    if (!library.isOpen())
        return QString();
    // Each step of the walk reads one node's parent ID (the UID column) and caption; the same
    // prepared statement is rebound for every step.
    db::Statement q = library.prepare(QStringLiteral("select %1, %2 from %3 where %4 = :id")
                                          .arg(col::UID, col::NodeName, tbl::D_TreeStandard, col::ID));
    if (!q.isValid())
        return QString();
    // From the template's parent upwards; the template's own name is no folder code.
    int id = templateId;
    bool first = true;
    QSet<int> seen;
    // The seen set and the depth cap both end the walk on a circular or overlong parent chain,
    // returning empty.
    for (int depth = 0; depth < kMaxDepth && !seen.contains(id); ++depth) {
        seen.insert(id);
        // Reset before rebinding so the prepared statement runs again for the new id.
        q.reset();
        if (!q.bind(QStringLiteral("id"), id) || !q.next())
            return QString();
        const int parent = int(q.integer(0));
        const QString caption = q.text(1);
        // The first row read is the template itself, so its caption is skipped; from the parent
        // on, the nearest coded caption wins and its node ID is reported through folderId.
        if (!first) {
            const QString code = codeOfCaption(caption);
            if (!code.isEmpty()) {
                if (folderId)
                    *folderId = id;
                return code;
            }
        }
        first = false;
        // A parent ID of zero or less ends the chain with no coded folder found.
        if (parent <= 0)
            return QString();
        id = parent;
    }
    return QString();
}

QString LotNumbering::numberIn(const cell::TCell &cell)
{
    // Sheets in order, then rows, then columns, each from index 1; only the top-left cell of a
    // merged area is taken, so the first matching cell decides.
    for (int s = 0; s < cell.GetTotalSheets(); ++s)
        for (int row = 1; row < cell.GetRows(s); ++row)
            for (int col = 1; col < cell.GetCols(s); ++col) {
                const QString note = cell.GetCellNote(col, row, s);
                if (!note.isEmpty() && isNumberKey(DefinitionLookup::noteKey(note))
                    && DefinitionLookup::isTopLeft(cell, s, col, row))
                    return cell.GetCellString(col, row, s).trimmed();
            }
    return QString();
}

QString LotNumbering::prefixOf(const QString &number, const QString &preferred)
{
    const QString n = number.trimmed();
    // Example: "02010101007" with preferred "02010101" gives "02010101". With preferred "020102"
    // the number does not start with it, so the last-three rule applies and also gives "02010101".
    if (!preferred.isEmpty() && n.startsWith(preferred) && allDigits(QStringView(n).mid(preferred.size())))
        return preferred;
    // The length check keeps at least one character before the last three digits, so "007" alone
    // has no prefix.
    if (n.size() > 3 && allDigits(QStringView(n).right(3)))
        return n.left(n.size() - 3);
    return QString();
}

int LotNumbering::nextSequence(const QString &prefix, const QStringList &numbers)
{
    // Starts at zero so that, when no number matches, the result is 1.
    qint64 greatest = 0;
    for (const QString &raw : numbers) {
        const QString n = raw.trimmed();
        if (!n.startsWith(prefix))
            continue;
        const QStringView rest = QStringView(n).mid(prefix.size());
        // A sequence beyond nine digits is a typing slip, not a number to continue.
        if (!allDigits(rest) || rest.size() > 9)
            continue;
        // At most nine digits keeps the greatest value at 999999999, so adding 1 still fits the
        // int return.
        greatest = std::max(greatest, rest.toLongLong());
    }
    return int(greatest + 1);
}

QString LotNumbering::compose(const QString &prefix, int sequence)
{
    // Pads to at least three digits: 7 gives "007", while 1000 stays "1000".
    return prefix + QStringLiteral("%1").arg(sequence, 3, 10, QLatin1Char('0'));
}

QStringList LotNumbering::projectNumbers(TNodeServer &nodes, const QList<int> &templates, const QList<int> &except)
{
    QStringList out;
    QList<TreeRow> rows;
    // A project tree that cannot be read yields an empty list, so numbering starts from 1.
    if (!TreeReader::readProjectTree(nodes.PJFileConn, &rows))
        return out;
    for (const TreeRow &row : std::as_const(rows)) {
        // Only lot tables made from the given templates count; `except` keeps the tables now being
        // numbered from counting their own numbers.
        if (row.NodeType != NodeType::InspectionLotTable || !templates.contains(row.ModelID) || except.contains(row.ID))
            continue;
        QByteArray stored, document;
        cell::TCell cell;
        if (!nodes.LoadNodeDocument(row.ID, row.NodeType, &stored) || !TStreamZip::storedDocument(stored, &document)
            || cell.ReadFromBuffer(document) <= 0)
            continue; // a table that does not read carries no number to continue
        const QString number = numberIn(cell);
        if (!number.isEmpty())
            out << number;
    }
    return out;
}

std::optional<LotNumbering::Start> LotNumbering::start(TNodeServer &nodes, int templateId, const QString &carried,
                                                       const QList<int> &except)
{
    int folder = 0;
    const QString code = subItemCode(nodes.TemplateFileConn, templateId, &folder);
    // A code "020101" becomes the prefix "02010101".
    const QString fromCode = code.isEmpty() ? QString() : code + QStringLiteral("01");
    // The carried number's prefix is preferred; fromCode only lets prefixOf keep the code-based
    // prefix whole when the carried number continues it.
    QString prefix = prefixOf(carried, fromCode);
    if (prefix.isEmpty())
        prefix = fromCode;
    // Neither a carried prefix nor a coded folder: the caller gets nullopt.
    if (prefix.isEmpty())
        return std::nullopt;
    // The lots of every template of the same 分项 folder share the sequence.
    QList<int> templates{templateId};
    // folder is non-zero only when subItemCode found a coded folder; the query then adds every lot
    // template whose parent is that folder.
    if (folder != 0) {
        db::Statement q = nodes.TemplateFileConn.prepare(
            QStringLiteral("select %1 from %2 where %3 = :folder and %4 = :type")
                .arg(col::ID, tbl::D_TreeStandard, col::UID, col::NodeType));
        if (q.isValid() && q.bind(QStringLiteral("folder"), folder)
            && q.bind(QStringLiteral("type"), NodeType::InspectionLotTemplate))
            while (q.next())
                templates << int(q.integer(0));
    }
    return Start{prefix, nextSequence(prefix, projectNumbers(nodes, templates, except))};
}

} // namespace lumora::lots
