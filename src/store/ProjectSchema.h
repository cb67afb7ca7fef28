#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lumora::db {
class Connection;
}

namespace lumora::store {

// Table names of the project file, the template libraries and the shared information database.
namespace tbl {
inline const QString D_TreeStandard = QStringLiteral("D_TreeStandard");
inline const QString D_DataResources = QStringLiteral("D_DataResources");
inline const QString D_FenBuNode = QStringLiteral("D_FenBuNode");
inline const QString D_BuWeiInfo = QStringLiteral("D_BuWeiInfo");
inline const QString D_ItemInfo = QStringLiteral("D_ItemInfo");
inline const QString D_ItemInfoSub = QStringLiteral("D_ItemInfoSub");
inline const QString D_ItemInfoGZ = QStringLiteral("D_ItemInfoGZ");
inline const QString D_NearGrid = QStringLiteral("D_NearGrid");
inline const QString D_VerInfo = QStringLiteral("D_VerInfo");
inline const QString T_User = QStringLiteral("T_User");
inline const QString D_ModelInfo = QStringLiteral("D_ModelInfo");
inline const QString T_Example = QStringLiteral("T_Example");
inline const QString D_RGCharacteristic = QStringLiteral("D_RGCharacteristic");
inline const QString T_Volume = QStringLiteral("T_Volume");
inline const QString T_FBFXVolume = QStringLiteral("T_FBFXVolume");
inline const QString SystemTable = QStringLiteral("SystemTable");
inline const QString T_BianHao = QStringLiteral("T_BianHao");
inline const QString D_EXPERTREMARK = QStringLiteral("D_EXPERTREMARK");
inline const QString D_ARTICLE = QStringLiteral("D_ARTICLE");
} // namespace tbl

// Column names that code outside the schema refers to.
namespace col {
inline const QString ID = QStringLiteral("ID");
inline const QString UID = QStringLiteral("UID");
inline const QString NodeType = QStringLiteral("NodeType");
inline const QString SortNo = QStringLiteral("SortNo");
inline const QString ModelID = QStringLiteral("ModelID");
inline const QString NodeName = QStringLiteral("NodeName");
inline const QString ModelSign = QStringLiteral("ModelSign");
inline const QString ishide = QStringLiteral("ishide");
inline const QString PJID = QStringLiteral("PJID");
inline const QString Uid1 = QStringLiteral("Uid1");
inline const QString Uid2 = QStringLiteral("Uid2");
inline const QString Uid3 = QStringLiteral("Uid3");
inline const QString Uid4 = QStringLiteral("Uid4");
inline const QString shigong_zj = QStringLiteral("shigong_zj");
inline const QString jianli_zj = QStringLiteral("jianli_zj");
inline const QString guanli_zj = QStringLiteral("guanli_zj");
inline const QString danganguan_zj = QStringLiteral("danganguan_zj");
inline const QString jianshe_zj = QStringLiteral("jianshe_zj");
inline const QString shiji_zj = QStringLiteral("shiji_zj");
inline const QString hasAre = QStringLiteral("hasAre");
inline const QString Description = QStringLiteral("Description");
inline const QString TypeOrd = QStringLiteral("TypeOrd");
inline const QString Filename = QStringLiteral("Filename");
inline const QString OLE = QStringLiteral("OLE");
inline const QString postfix = QStringLiteral("postfix");
inline const QString oletype = QStringLiteral("oletype");
inline const QString createtime = QStringLiteral("createtime");
inline const QString modifytime = QStringLiteral("modifytime");
inline const QString FileName = QStringLiteral("FileName");
inline const QString LeibieID = QStringLiteral("LeibieID");
inline const QString VID = QStringLiteral("VID");
inline const QString Value = QStringLiteral("Value");
inline const QString F_FILTER = QStringLiteral("F_FILTER");
inline const QString VersionName = QStringLiteral("VersionName");
inline const QString UserName = QStringLiteral("UserName");
inline const QString userPassword = QStringLiteral("userPassword");
inline const QString isUsePassword = QStringLiteral("isUsePassword");
inline const QString Id = QStringLiteral("Id");
inline const QString NaerFileID = QStringLiteral("NaerFileID");
inline const QString ModelName = QStringLiteral("ModelName");
inline const QString RegionName = QStringLiteral("RegionName");
inline const QString ModelYear = QStringLiteral("ModelYear");
} // namespace col

// The file version written into new project files (D_VerInfo.VersionName).
inline const QString kFileVersion = QStringLiteral("V4.06");

// The schemas of our databases, in SQLite's dialect, and the routines that create them in a new
// empty file: project files (and the project template, which is a project file with a default
// tree), template libraries and the shared information database.
//
// Yes/no columns are INTEGER holding -1 or 0. Dates are texts "yyyy-MM-dd hh:mm:ss". Node IDs
// are the row keys of D_TreeStandard and D_DataResources.
class ProjectSchema
{
public:
    enum class Kind { Project, TemplateLibrary, PublicDatabase };

    struct Column {
        QString name;
        QString type; // SQLite declaration, e.g. "INTEGER DEFAULT 0"
    };
    struct Table {
        QString name;
        QList<Column> columns;
        QStringList indexes; // CREATE INDEX statements
    };

    // The tables of a database of the given kind.
    static QList<Table> tables(Kind kind);
    // The CREATE TABLE statement of one table.
    static QString createStatement(const Table &table);

    // Creates every table of `kind` in the open, empty database of `connection`, in one
    // transaction. A project gets its version row (`version`) and the password row with ID 0
    // (no password). False on failure, with the reason in connection.lastError(); nothing is
    // created then.
    static bool create(db::Connection &connection, Kind kind,
                       const QString &version = kFileVersion);

    // Creates a new database file of `kind` at `path`, encrypted with the program's database
    // password. Refuses an existing file. False on failure, with the reason in `error`; no file
    // is left behind then.
    static bool createFile(const QString &path, Kind kind, QString *error = nullptr);

    // Describes a template library: the row of its D_ModelInfo.
    static bool writeModelInfo(db::Connection &library, const QString &modelName,
                               const QString &regionName, const QString &modelYear,
                               const QString &modelSign);
};

} // namespace lumora::store
