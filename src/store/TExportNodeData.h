#pragma once

#include "store/ProjectSchema.h"

#include <QString>

#include <array>

namespace lumora {

// The record of one node of the volume tree: the node name and its six participation marks,
// read from a D_TreeStandard table (project or template library) or from T_Volume.
//
// A node takes part in a party's volume when its trimmed mark is not empty. Caption[1] …
// Caption[6] hold the marks in the order of kMarkColumns, which is the order of the parties in
// the volume window, not the order of the columns in the table.
struct TExportNodeData {
    int id = 0;
    int ModelID = 0;
    QString FIleName;
    QString ModelSign;
    int NodeType = 0;
    std::array<QString, 9> Caption;
    int ModiftType = 0;
    int CheckType = 0;
    int CheckState = 0;

    static constexpr int kParties = 6;
    // The mark column of party p (0 … 5), by name.
    static const QString &markColumn(int p)
    {
        static const std::array<QString, kParties> columns{store::col::shigong_zj, store::col::jianli_zj, store::col::jianshe_zj,
                                                           store::col::danganguan_zj, store::col::shiji_zj, store::col::guanli_zj};
        return columns.at(size_t(p));
    }
    // The caption of party p (0 … 5) in the volume window.
    static const QString &partyCaption(int p)
    {
        static const std::array<QString, kParties> captions{
            QStringLiteral("施工单位"), QStringLiteral("监理单位"), QStringLiteral("建设单位"),
            QStringLiteral("档案馆"),   QStringLiteral("设计单位"), QStringLiteral("管理单位")};
        return captions.at(size_t(p));
    }
    // The mark of party p (0 … 5).
    const QString &mark(int p) const { return Caption.at(size_t(p) + 1); }
};

} // namespace lumora
