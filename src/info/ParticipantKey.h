#pragma once

#include <QString>

namespace lumora {

// The key of a participant cell: "不同专业信息设置", a discipline and one field label, in any
// order the template wrote them ("不同专业信息设置电气分包单位负责人").
//
// The discipline is what remains after removing "不同专业信息设置" and every label of the key's
// kind ("分包单位负责人" is removed before "分包单位", which it contains); the label is what
// remains after removing "不同专业信息设置" and the discipline. Subcontractor labels are
// "分包单位", "分包项目经理", "分包单位负责人" and "分包技术负责人"; crew labels "施工班组长"
// and "专业工长".
class ParticipantKey
{
public:
    enum class Kind { None, Subcontractor, Crew };

    static const QString kMarker; // "不同专业信息设置"

    // Reads a key of the given kind.
    static ParticipantKey parse(const QString &key, Kind kind);

    // True when the key asks for a subcontractor field: "分包" stands in it after its first
    // character (a key that starts with "分包" is an ordinary information item).
    static bool isSubcontractorKey(const QString &key);
    // True when "施工班组长" or "专业工长" stands in the key after its first character.
    static bool isCrewKey(const QString &key);

    // The column of D_ItemInfoSub that holds a subcontractor label; empty for any other label.
    static QString subcontractorColumn(const QString &label);
    // The column of D_ItemInfoGZ that holds a crew label; empty for any other label.
    static QString crewColumn(const QString &label);

    Kind kind = Kind::None;
    QString discipline;
    QString label;
};

} // namespace lumora
