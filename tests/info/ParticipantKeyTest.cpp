// Reading participant keys: discipline and label.
#include "info/ParticipantKey.h"

#include <gtest/gtest.h>

#include <QList>

namespace lumora::test {
namespace {

// Each case parses one key as the given kind and checks both parts. The marker m may come before
// the discipline or between the discipline and the label. With nothing between the marker and the
// label, the discipline is a null QString. The last two cases read the same key in two ways: the
// kind decides which labels are recognised, and an unrecognised label stays inside the discipline.
TEST(ParticipantKeyTest, SplitsKeysIntoDisciplineAndLabel)
{
    using K = ParticipantKey::Kind;
    // One row of the table: the key, the kind it is read as, and the two parts expected back.
    struct Case {
        QString key;
        K kind;
        QString discipline;
        QString label;
    };
    const QString m = QStringLiteral("不同专业信息设置");
    const QList<Case> cases{
        {m + QStringLiteral("电气分包单位负责人"), K::Subcontractor, QStringLiteral("电气"), QStringLiteral("分包单位负责人")},
        {m + QStringLiteral("电气分包单位"), K::Subcontractor, QStringLiteral("电气"), QStringLiteral("分包单位")},
        {m + QStringLiteral("给排水分包项目经理"), K::Subcontractor, QStringLiteral("给排水"), QStringLiteral("分包项目经理")},
        {m + QStringLiteral("给排水分包技术负责人"), K::Subcontractor, QStringLiteral("给排水"), QStringLiteral("分包技术负责人")},
        {QStringLiteral("电气") + m + QStringLiteral("分包单位"), K::Subcontractor, QStringLiteral("电气"), QStringLiteral("分包单位")},
        {m + QStringLiteral("分包单位"), K::Subcontractor, QString(), QStringLiteral("分包单位")},
        {m + QStringLiteral("暖通施工班组长"), K::Crew, QStringLiteral("暖通"), QStringLiteral("施工班组长")},
        {m + QStringLiteral("暖通专业工长"), K::Crew, QStringLiteral("暖通"), QStringLiteral("专业工长")},
        // A crew label is part of the discipline when the key is read as a subcontractor key.
        {m + QStringLiteral("暖通专业工长"), K::Subcontractor, QStringLiteral("暖通专业工长"), QString()},
    };
    // The key is streamed with each failure, so the output names the row of the table that broke.
    for (const Case &c : cases) {
        const ParticipantKey key = ParticipantKey::parse(c.key, c.kind);
        EXPECT_EQ(key.discipline, c.discipline) << c.key.toStdString();
        EXPECT_EQ(key.label, c.label) << c.key.toStdString();
    }
}

// A key that begins with a label, such as the bare subcontractor or foreman label, is an ordinary
// item. A key with any text before a known label counts, even a single letter, as in "X分包". A null
// key is neither kind.
TEST(ParticipantKeyTest, TellsWhichKeysAreParticipantKeys)
{
    struct Case {
        QString key;
        bool subcontractor;
        bool crew;
    };
    const QList<Case> cases{
        {QStringLiteral("不同专业信息设置电气分包单位"), true, false},
        {QStringLiteral("分包单位"), false, false}, // starts with it: an ordinary item
        {QStringLiteral("X分包"), true, false},
        {QStringLiteral("不同专业信息设置电气施工班组长"), false, true},
        {QStringLiteral("专业工长"), false, false},
        {QStringLiteral("施工单位专业工长"), false, true},
        {QString(), false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ParticipantKey::isSubcontractorKey(c.key), c.subcontractor) << c.key.toStdString();
        EXPECT_EQ(ParticipantKey::isCrewKey(c.key), c.crew) << c.key.toStdString();
    }
    // A full label maps to a fixed column name. A fragment that is not one of the labels, here the
    // two-character subcontract word, gives an empty string.
    EXPECT_EQ(ParticipantKey::subcontractorColumn(QStringLiteral("分包单位负责人")), QStringLiteral("FBDWFJR"));
    EXPECT_EQ(ParticipantKey::crewColumn(QStringLiteral("专业工长")), QStringLiteral("ZYGZ"));
    EXPECT_TRUE(ParticipantKey::subcontractorColumn(QStringLiteral("分包")).isEmpty());
}

} // namespace
} // namespace lumora::test
