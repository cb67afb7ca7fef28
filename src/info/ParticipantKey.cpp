/*
 * parse strips the marker and every label of the key's kind to get the discipline, then strips the
 * marker and that discipline from the key to get the label. The two predicates decide the kind by
 * searching from the second character. The column functions map exact labels to column names.
 */
#include "info/ParticipantKey.h"

#include <QStringList>

namespace lumora {

namespace {

// The longer label that contains a shorter one comes first, so it is removed whole.
const QStringList &subcontractorLabels()
{
    static const QStringList labels{QStringLiteral("分包单位负责人"), QStringLiteral("分包项目经理"),
                                    QStringLiteral("分包技术负责人"), QStringLiteral("分包单位")};
    return labels;
}

const QStringList &crewLabels()
{
    static const QStringList labels{QStringLiteral("施工班组长"), QStringLiteral("专业工长")};
    return labels;
}

} // namespace

const QString ParticipantKey::kMarker = QStringLiteral("不同专业信息设置");

ParticipantKey ParticipantKey::parse(const QString &key, Kind kind)
{
    ParticipantKey parsed;
    parsed.kind = kind;
    if (kind == Kind::None)
        return parsed;
    QString discipline = key;
    discipline.remove(kMarker);
    // Each label is removed wherever it appears; longer labels first, so "分包单位负责人" is not cut down
    // to "负责人" by removing "分包单位" first.
    for (const QString &label : kind == Kind::Subcontractor ? subcontractorLabels() : crewLabels())
        discipline.remove(label);
    parsed.discipline = discipline;
    QString label = key;
    label.remove(kMarker);
    // The label keeps everything else, so a key holding two labels yields both, joined, in
    // `label`.
    if (!discipline.isEmpty())
        label.remove(discipline);
    parsed.label = label;
    return parsed;
}

bool ParticipantKey::isSubcontractorKey(const QString &key)
{
    // The search starts at index 1, so a match at the first character is not found and such a key
    // is not a subcontractor key.
    return key.indexOf(QStringLiteral("分包"), 1) >= 1;
}

bool ParticipantKey::isCrewKey(const QString &key)
{
    // Same rule as isSubcontractorKey: a label at the very start does not count.
    return key.indexOf(QStringLiteral("施工班组长"), 1) >= 1
           || key.indexOf(QStringLiteral("专业工长"), 1) >= 1;
}

QString ParticipantKey::subcontractorColumn(const QString &label)
{
    // Only exact labels map; a label with any extra text gives an empty column.
    if (label == QStringLiteral("分包单位"))
        return QStringLiteral("FBDWMC");
    if (label == QStringLiteral("分包项目经理"))
        return QStringLiteral("FBXMJL");
    if (label == QStringLiteral("分包单位负责人"))
        return QStringLiteral("FBDWFJR");
    if (label == QStringLiteral("分包技术负责人"))
        return QStringLiteral("JSFJR");
    return {};
}

QString ParticipantKey::crewColumn(const QString &label)
{
    if (label == QStringLiteral("施工班组长"))
        return QStringLiteral("SGBZZ");
    if (label == QStringLiteral("专业工长"))
        return QStringLiteral("ZYGZ");
    return {};
}

} // namespace lumora
