#include "store/ProjectSchema.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QFileInfo>

namespace lumora::store {

namespace {

using Column = ProjectSchema::Column;
using Table = ProjectSchema::Table;

const QString kInteger = QStringLiteral("INTEGER");
const QString kKey = QStringLiteral("INTEGER PRIMARY KEY");
const QString kIntKey = QStringLiteral("int PRIMARY KEY");
const QString kText = QStringLiteral("TEXT");
const QString kBlob = QStringLiteral("BLOB");
const QString kYesNo = QStringLiteral("INTEGER DEFAULT 0");
const QString kVarchar20 = QStringLiteral("varchar(20)");
const QString kVarchar50 = QStringLiteral("varchar(50)");
const QString kVarchar160 = QStringLiteral("VARCHAR(160)");
const QString kVarchar255 = QStringLiteral("varchar(255)");
const QString kVarchar10 = QStringLiteral("VARCHAR(10)");
const QString kShown = QStringLiteral("INTEGER DEFAULT 0");
const QString kNoProject = QStringLiteral("INTEGER DEFAULT 0");
const QString kNotPlaced = QStringLiteral("INTEGER DEFAULT -2");

// The six volume marks, one per receiving party of the archive volumes.
QList<Column> volumeMarks()
{
    return {{col::shigong_zj, kText}, {col::jianli_zj, kText},  {col::guanli_zj, kVarchar20},
            {col::danganguan_zj, kText}, {col::jianshe_zj, kText}, {col::shiji_zj, kVarchar20}};
}

QString treeIndex(const QString &table)
{
    return QStringLiteral("CREATE INDEX IX_%1_UID ON %1 (UID, SortNo)").arg(table);
}

QList<Table> projectTables()
{
    Table tree{tbl::D_TreeStandard,
               {{col::ID, kKey},
                {col::UID, kInteger},
                {col::NodeType, kInteger},
                {col::SortNo, kInteger},
                {col::ModelID, kInteger},
                {col::NodeName, kText},
                {col::ModelSign, kText},
                {col::ishide, kShown},
                {col::PJID, kNoProject},
                {col::Uid1, kNotPlaced},
                {col::Uid2, kNotPlaced},
                {col::Uid3, kNotPlaced},
                {col::Uid4, kNotPlaced}},
               {treeIndex(tbl::D_TreeStandard)}};
    tree.columns += volumeMarks();
    tree.columns += {{col::hasAre, kYesNo}, {col::Description, kText}, {col::TypeOrd, kInteger}};

    return {
        tree,
        {tbl::D_DataResources,
         {{col::ID, kKey},
          {col::postfix, kText},
          {col::oletype, kInteger},
          {col::OLE, kBlob},
          {col::createtime, kText},
          {col::modifytime, kText},
          {col::FileName, kVarchar50},
          {QStringLiteral("authority"), kText},
          {QStringLiteral("totalpages"), kInteger},
          {QStringLiteral("Accessories"), kText},
          {QStringLiteral("creator"), kText},
          {QStringLiteral("modifyer"), kText}},
         {}},
        {tbl::D_FenBuNode,
         {{col::ID, kInteger}, {col::LeibieID, kInteger}, {col::VID, kInteger},
          {col::NodeName, kVarchar255}},
         {QStringLiteral("CREATE INDEX IX_D_FenBuNode_ID ON D_FenBuNode (ID)")}},
        {tbl::D_BuWeiInfo,
         {{col::ID, kIntKey}, {col::UID, QStringLiteral("Int")},
          {col::NodeName, kVarchar160}, {col::NodeType, QStringLiteral("Int")},
          {col::SortNo, QStringLiteral("Int")}},
         {}},
        {tbl::D_ItemInfo,
         {{col::ID, kInteger}, {col::UID, kInteger}, {col::NodeType, kInteger},
          {col::NodeName, kText}, {col::Value, kText}, {col::F_FILTER, kText},
          {col::SortNo, kInteger}, {col::PJID, kNoProject}},
         {QStringLiteral("CREATE INDEX IX_D_ItemInfo_PJID ON D_ItemInfo (PJID, UID, SortNo)")}},
        {tbl::D_ItemInfoSub,
         {{col::ID, kIntKey}, {QStringLiteral("FBDWMC"), kVarchar160},
          {QStringLiteral("FBXMJL"), kVarchar160}, {QStringLiteral("FBDWFJR"), kVarchar160},
          {QStringLiteral("JSFJR"), kVarchar160}, {QStringLiteral("ZYMC"), kVarchar160},
          {QStringLiteral("QX"), kVarchar10}, {col::PJID, kNoProject}},
         {}},
        {tbl::D_ItemInfoGZ,
         {{col::ID, kIntKey}, {QStringLiteral("ZYGZ"), kVarchar160},
          {QStringLiteral("SGBZZ"), kVarchar160}, {QStringLiteral("ZYMC"), kVarchar160},
          {QStringLiteral("QX"), kVarchar10}, {col::PJID, kNoProject}},
         {}},
        {tbl::D_NearGrid, {{col::Id, kInteger}, {col::NaerFileID, kText}}, {}},
        {tbl::D_VerInfo, {{col::VersionName, kText}}, {}},
        {tbl::T_User,
         {{col::ID, kInteger}, {col::UserName, kText}, {col::userPassword, kText},
          {col::isUsePassword, kText}},
         {}},
    };
}

QList<Table> templateTables()
{
    Table tree{tbl::D_TreeStandard,
               {{col::ID, kKey},
                {col::UID, kInteger},
                {col::NodeType, kInteger},
                {col::SortNo, kInteger},
                {col::NodeName, kText},
                {col::ModelID, kInteger},
                {col::ModelSign, kText}},
               {treeIndex(tbl::D_TreeStandard)}};
    tree.columns += volumeMarks();
    tree.columns += {{col::hasAre, kYesNo},
                     {col::Filename, kText},
                     {col::Description, kText},
                     {col::TypeOrd, kInteger},
                     {col::OLE, kBlob},
                     {QStringLiteral("F_SUBSECTIONCELLID"), kInteger},
                     {QStringLiteral("F_SUBSECTIONCELLNAME"), kText},
                     {QStringLiteral("F_CHILDSUBSECTIONCELLID"), kInteger},
                     {QStringLiteral("F_CHILDSUBSECTIONNAME"), kText},
                     {QStringLiteral("F_SUBENTRYCELLID"), kInteger},
                     {QStringLiteral("F_SUBENTRYNAME"), kText}};
    return {
        tree,
        {tbl::D_ModelInfo,
         {{col::ModelName, kText}, {col::RegionName, kText}, {col::ModelYear, kText},
          {col::ModelSign, kText}},
         {}},
        {tbl::T_Example,
         {{col::ID, kKey}, {col::UID, kInteger}, {col::NodeType, kInteger},
          {col::ModelID, kInteger}, {col::NodeName, kText}, {col::OLE, kBlob}},
         {QStringLiteral("CREATE INDEX IX_T_Example_ModelID ON T_Example (ModelID)")}},
        {tbl::D_RGCharacteristic,
         {{col::ID, kIntKey}, {QStringLiteral("AreType"), kVarchar160},
          {QStringLiteral("FootL"), kVarchar160}, {QStringLiteral("FootM"), kVarchar160},
          {QStringLiteral("FootR"), kVarchar160}},
         {}},
        {tbl::T_Volume,
         {{col::ID, kKey}, {QStringLiteral("Uid"), kInteger}, {col::NodeName, kText},
          {col::SortNo, kInteger}},
         {}},
        {tbl::T_FBFXVolume,
         {{col::UID, kInteger}, {col::NodeType, kInteger}, {QStringLiteral("VolemuID"), kInteger}},
         {}},
        {tbl::SystemTable,
         {{col::ID, kInteger}, {QStringLiteral("NodeID"), kInteger}, {col::NodeName, kText}},
         {}},
        {tbl::T_BianHao,
         {{col::ID, kInteger}, {col::UID, kInteger}, {col::VID, kInteger},
          {col::NodeName, kText}, {col::NodeType, kInteger}},
         {}},
    };
}

QList<Table> publicTables()
{
    return {
        {tbl::D_EXPERTREMARK,
         {{col::Id, kKey}, {QStringLiteral("Uid"), kInteger}, {col::NodeName, kText},
          {col::Value, kText}, {col::SortNo, kInteger}, {col::NodeType, kInteger}},
         {}},
        {tbl::D_ARTICLE, {{col::NodeName, kText}, {col::Value, kText}, {col::OLE, kBlob}},
         {QStringLiteral("CREATE INDEX IX_D_ARTICLE_NodeName ON D_ARTICLE (NodeName)")}},
    };
}

} // namespace

QList<ProjectSchema::Table> ProjectSchema::tables(Kind kind)
{
    switch (kind) {
    case Kind::Project:
        return projectTables();
    case Kind::TemplateLibrary:
        return templateTables();
    case Kind::PublicDatabase:
        return publicTables();
    }
    return {};
}

QString ProjectSchema::createStatement(const Table &table)
{
    QStringList columns;
    for (const Column &c : table.columns)
        columns << c.name + QLatin1Char(' ') + c.type;
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, columns.join(QStringLiteral(", ")));
}

bool ProjectSchema::create(db::Connection &connection, Kind kind, const QString &version)
{
    db::Transaction transaction(connection);
    if (!transaction.isActive())
        return false;
    for (const Table &table : tables(kind)) {
        if (!connection.exec(createStatement(table)))
            return false;
        for (const QString &index : table.indexes) {
            if (!connection.exec(index))
                return false;
        }
    }
    if (kind == Kind::Project) {
        if (!connection.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (:version)")
                                 .arg(tbl::D_VerInfo, col::VersionName),
                             {{"version", version}}))
            return false;
        // The password row is always there; a project without a password says "F".
        if (!connection.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (:id, :user, "
                                            ":password, :use)")
                                 .arg(tbl::T_User, col::ID, col::UserName, col::userPassword,
                                      col::isUsePassword),
                             {{"id", 0},
                              {"user", QString()},
                              {"password", QString()},
                              {"use", QStringLiteral("F")}}))
            return false;
    }
    return transaction.commit();
}

bool ProjectSchema::createFile(const QString &path, Kind kind, QString *error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("文件 \"%1\" 已经存在").arg(path);
        return false;
    }
    db::Connection connection;
    bool ok = connection.open(path, db::kDatabasePassword, db::Connection::OpenMode::Create)
              && create(connection, kind);
    if (!ok && error)
        *error = connection.lastError();
    connection.close();
    if (!ok)
        QFile::remove(path);
    return ok;
}

bool ProjectSchema::writeModelInfo(db::Connection &library, const QString &modelName,
                                   const QString &regionName, const QString &modelYear,
                                   const QString &modelSign)
{
    db::Transaction transaction(library);
    return library.exec(QStringLiteral("DELETE FROM %1").arg(tbl::D_ModelInfo))
           && library.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (:name, "
                                          ":region, :year, :sign)")
                               .arg(tbl::D_ModelInfo, col::ModelName, col::RegionName,
                                    col::ModelYear, col::ModelSign),
                           {{"name", modelName},
                            {"region", regionName},
                            {"year", modelYear},
                            {"sign", modelSign}})
           && transaction.commit();
}

} // namespace lumora::store
