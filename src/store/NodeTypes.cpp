/*
 * Lookups over the integer node types and file types of a project tree; each function stands alone
 * and keeps no state. NodeTypeClass puts a type in a storage class, and isEditableClass turns a
 * class and the caller's template-administrator flag into whether a node may be edited. The other
 * functions answer single questions about a type: which side it is on, whether it is a document,
 * its display name, its counterpart types and whether it opens as a table. The extension mapping
 * works on file types instead.
 */
#include "store/NodeTypes.h"

namespace lumora::store {

// Any type not listed, 21 or 39 among them, falls to Other, which isEditableClass treats as
// editable.
int NodeTypeClass(int nodeType)
{
    switch (nodeType) {
    case 1:
        return StorageClass::TemplateFolder;
    case 2:
    case 3:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 52:
        return StorageClass::TemplateDocument;
    case 4:
    case 7:
    case 8:
    case 105:
    case 106:
    case 150:
    case 155:
        return StorageClass::ProjectFolder;
    case 5:
    case 6:
    case 9:
    case 10:
    case 11:
    case 17:
    case 18:
    case 20:
    case 22:
    case 107:
    case 108:
    case 109:
    case 156:
        return StorageClass::ProjectDocument;
    case 202:
        return StorageClass::Example;
    default:
        return StorageClass::Other;
    }
}

bool isEditableClass(int storageClass, bool templateAdministrator)
{
    // Project documents and Other are editable by everyone, template documents and examples only
    // by a template administrator, and the folder classes by no one.
    switch (storageClass) {
    case StorageClass::ProjectDocument:
    case StorageClass::Other:
        return true;
    case StorageClass::TemplateDocument:
    case StorageClass::Example:
        return templateAdministrator;
    default:
        return false;
    }
}

bool isTemplateSide(int nodeType)
{
    // A plain range test: 39 counts here even though NodeTypeClass puts it in Other.
    return (nodeType >= 1 && nodeType <= 3) || (nodeType >= 31 && nodeType <= 39);
}

bool isDocumentNode(int nodeType)
{
    // This set is narrower than the ProjectDocument class and adds 139: 9, 10 and 11 are project
    // documents there but not documents here.
    switch (nodeType) {
    case 5:
    case 6:
    case 107:
    case 108:
    case 109:
    case 139:
    case 156:
        return true;
    default:
        return false;
    }
}

QString nodeTypeName(int nodeType)
{
    switch (nodeType) {
    case 1:
        return QStringLiteral("目录文件夹");
    case 2:
        return QStringLiteral("模板文件");
    case 3:
        return QStringLiteral("外部链接模板");
    case 4:
        return QStringLiteral("表单目录");
    case 5:
        return QStringLiteral("表格文件");
    case 6:
        return QStringLiteral("外部链接文件");
    case 7:
        return QStringLiteral("普通文件夹");
    case 8:
        return QStringLiteral("组卷表格");
    case 21:
        return QStringLiteral("用户分卷");
    case 31:
        return QStringLiteral("检验批记录表");
    case 32:
        return QStringLiteral("分部工程");
    case 33:
        return QStringLiteral("子分部工程");
    case 34:
        return QStringLiteral("分项");
    case 35:
        return QStringLiteral("C1-C7类表");
    case 36:
        return QStringLiteral("A,B,C0类表");
    case 37:
        return QStringLiteral("C1-C7类表(2009规范)");
    case 38:
        return QStringLiteral("A,B,C0类表(2009规范)");
    case 39:
        return QStringLiteral("Word");
    case 71:
        return QStringLiteral("根节点(编号节点)");
    case 72:
        return QStringLiteral("分项工程");
    case 73:
        return QStringLiteral("分部工程");
    case 74:
        return QStringLiteral("分类");
    case 75:
        return QStringLiteral("未编号分类");
    case 105:
        return QStringLiteral("用户分部工程");
    case 106:
        return QStringLiteral("用户子分部工程");
    case 107:
        return QStringLiteral("用户分项检验批记录表");
    case 108:
        return QStringLiteral("用户子分部工程记录表");
    case 109:
        return QStringLiteral("用户分部工程记录表");
    default:
        // Types 11 to 18 without a case of their own share one group name; any other unlisted type
        // gives an empty string.
        if (nodeType >= 11 && nodeType <= 18)
            return QStringLiteral("工程资料组卷表格");
        return QString();
    }
}

int projectTypeFromTemplate(int templateType)
{
    switch (templateType) {
    case NodeType::InspectionLotTemplate:
        return NodeType::InspectionLotTable;
    case NodeType::DivisionTemplate:
        return NodeType::DivisionTable;
    case NodeType::SubDivisionTemplate:
        return NodeType::SubDivisionTable;
    case NodeType::SubItemTemplate:
        return NodeType::SubItemTable;
    case NodeType::EmbeddedTemplate:
        return NodeType::EmbeddedDocument;
    default:
        // A type that is not one of the listed templates maps to plain Table.
        return NodeType::Table;
    }
}

int folderTypeBelow(int parentType)
{
    // Below an inspection-lot template or folder, a new folder is an inspection-lot folder; below
    // anything else, it is a user folder.
    return parentType == NodeType::InspectionLotTemplate
                   || parentType == NodeType::InspectionLotFolder
               ? NodeType::InspectionLotFolder
               : NodeType::UserFolder;
}

int fileTypeForExtension(const QString &extension)
{
    // Trimming, upper-casing and adding a leading dot let "jpg" and " .Jpg " both match .JPG. Only
    // the listed extensions match exactly, so .JPEG gives Other.
    QString ext = extension.trimmed().toUpper();
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    if (ext == QLatin1String(".JPG") || ext == QLatin1String(".BMP"))
        return FileType::Picture;
    if (ext == QLatin1String(".DOC"))
        return FileType::Word;
    if (ext == QLatin1String(".XLS"))
        return FileType::Excel;
    if (ext == QLatin1String(".HTM"))
        return FileType::Html;
    if (ext == QLatin1String(".XLG") || ext == QLatin1String(".CLL")
        || ext == QLatin1String(".CLT"))
        return FileType::Table;
    if (ext == QLatin1String(".DWG"))
        return FileType::Drawing;
    if (ext == QLatin1String(".PDF"))
        return FileType::Pdf;
    return FileType::Other;
}

bool fileTypeStoresBytes(int fileType)
{
    // False only for Picture.
    return fileType != FileType::Picture;
}

bool opensAsTable(int t)
{
    return t == NodeType::Template || t == NodeType::Table || (t >= 9 && t <= 17)
           || (t >= NodeType::InspectionLotTemplate && t <= NodeType::NumberedABC0Template2009)
           || (t >= NodeType::SubItemTable && t <= NodeType::DivisionTable)
           || t == NodeType::InspectionLotTable || t == NodeType::Example;
}

} // namespace lumora::store
