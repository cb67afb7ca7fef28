/*
 * Formats the read, skipped and repaired counts as one line of text.
 */
#include "media/cad/DxfReadReport.h"

#include <QStringList>

namespace lumora::media::cad {

namespace {

// Builds one titled part listing each kind and its count in key order. An empty map gives an empty
// string, so summary leaves that part out.
QString part(const QString &title, const QMap<QString, int> &counts)
{
    QStringList items;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        items.append(it.key() + QLatin1Char(' ') + QString::number(it.value()));
    return items.isEmpty() ? QString() : title + QLatin1Char(' ') + items.join(QStringLiteral(", "));
}

} // namespace

QString DxfReadReport::summary() const
{
    QStringList parts;
    for (const QString &p : {part(QStringLiteral("读入"), read), part(QStringLiteral("跳过"), skipped),
                             part(QStringLiteral("修正"), repaired)})
        if (!p.isEmpty())
            parts.append(p);
    return parts.join(QStringLiteral("; "));
}

} // namespace lumora::media::cad
