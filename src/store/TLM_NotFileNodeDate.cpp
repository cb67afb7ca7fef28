/*
 * Writes a project folder as one row of the project's tree table: identity, template ID and sign,
 * hidden flag, the four volume parents, the six volume marks and the project folder. Every value
 * is bound and the statement is run through ExecSql.
 */
#include "store/TLM_NotFileNodeDate.h"

#include "store/ProjectSchema.h"

namespace lumora {

using namespace store;

bool TLM_NotFileNodeDate::insertToTable()
{
    // Each arg call fills the lowest-numbered markers still present: the first takes %1 to %9, the
    // second %10 to %18 and the last %19 and %20.
    SQLtxt = QStringLiteral("Insert Into %1 (%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14,%15,%16,%17,"
                            "%18,%19,%20) Values (:ID,:UID,:NodeType,:SortNo,:ModelID,:NodeName,"
                            ":ModelSign,:ishide,:Uid1,:Uid2,:Uid3,:Uid4,:shigong_zj,:jianli_zj,"
                            ":guanli_zj,:danganguan_zj,:jianshe_zj,:shiji_zj,:PJID)")
                 .arg(FTableName, col::ID, col::UID, col::NodeType, col::SortNo, col::ModelID,
                      col::NodeName, col::ModelSign, col::ishide)
                 .arg(col::Uid1, col::Uid2, col::Uid3, col::Uid4, col::shigong_zj, col::jianli_zj,
                      col::guanli_zj, col::danganguan_zj, col::jianshe_zj)
                 .arg(col::shiji_zj, col::PJID);
    // Vid_SG, Vid_JL, Vid_JS and Vid_DA go to Uid1 to Uid4 in that order; any left unset store -2.
    return ExecSql({{"ID", FID},
                    {"UID", FUID},
                    {"NodeType", FNodeType},
                    {"SortNo", FSortNo},
                    {"ModelID", FModelID},
                    {"NodeName", FNodeName},
                    {"ModelSign", FModelSign},
                    {"ishide", Fishide},
                    {"Uid1", Vid_SG},
                    {"Uid2", Vid_JL},
                    {"Uid3", Vid_JS},
                    {"Uid4", Vid_DA},
                    {"shigong_zj", shigong_zj},
                    {"jianli_zj", jianli_zj},
                    {"guanli_zj", guanli_zj},
                    {"danganguan_zj", danganguan_zj},
                    {"jianshe_zj", jianshe_zj},
                    {"shiji_zj", Shiji_zj},
                    {"PJID", FPJID}});
}

} // namespace lumora
