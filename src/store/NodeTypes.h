#pragma once

#include <QString>

namespace lumora::store {

// The kinds of tree nodes (column NodeType) that the program's code tests by value. This is the
// one catalogue: every test of a node's kind goes through these names and the functions below.
namespace NodeType {
// Template library
constexpr int TemplateFolder = 1;
constexpr int Template = 2;
constexpr int LinkTemplate = 3;
constexpr int InspectionLotTemplate = 31;
constexpr int DivisionTemplate = 32;
constexpr int SubDivisionTemplate = 33;
constexpr int SubItemTemplate = 34;
constexpr int NumberedC1C7Template = 35;
constexpr int NumberedABC0Template = 36;
constexpr int NumberedC1C7Template2009 = 37;
constexpr int NumberedABC0Template2009 = 38;
constexpr int EmbeddedTemplate = 39;
constexpr int CountedTemplate = 52;
constexpr int Example = 202;
// Project
constexpr int UserFolder = 4;
constexpr int Table = 5;
constexpr int LinkedFile = 6;
constexpr int MirrorFolder = 7;
constexpr int VolumeTableFolder = 8;
constexpr int UserSubVolume = 21;
constexpr int DivisionFolder = 105;
constexpr int SubDivisionFolder = 106;
constexpr int SubItemTable = 107;
constexpr int SubDivisionTable = 108;
constexpr int DivisionTable = 109;
constexpr int EmbeddedDocument = 139;
constexpr int ProjectFolder = 150;
constexpr int InspectionLotFolder = 155;
constexpr int InspectionLotTable = 156;
} // namespace NodeType

// Where a node's document lives and whether it may be edited: the result of NodeTypeClass.
namespace StorageClass {
constexpr int TemplateFolder = 0;   // no document
constexpr int TemplateDocument = 1; // template library D_TreeStandard.OLE, read-only
constexpr int ProjectFolder = 2;    // no document
constexpr int ProjectDocument = 3;  // project D_DataResources.OLE, editable
constexpr int Example = 4;          // template library T_Example.OLE, read-only
constexpr int Other = -1;           // project D_DataResources.OLE, editable
} // namespace StorageClass

// The storage class of a NodeType (one of the StorageClass values; -1 for every type not
// listed).
int NodeTypeClass(int nodeType);

// True when nodes of this class have a document that may be edited: always for project
// documents, for template documents and examples only in template-administrator mode.
bool isEditableClass(int storageClass, bool templateAdministrator);

// Template side: NodeType 1..3 or 31..39. These nodes live in the template library, and every
// operation that must choose a database for a node chooses by this test.
bool isTemplateSide(int nodeType);

// Document node: NodeType 5, 6, 107, 108, 109, 139 or 156. A new node is placed next to such a
// node, never below it.
bool isDocumentNode(int nodeType);

// The name of a NodeType as the node-attribute dialog shows it; empty for types without one.
QString nodeTypeName(int nodeType);

// True for the node kinds whose document opens in the spreadsheet: library tables (2, 31 … 38),
// project tables (5, 9 … 17, 107 … 109, 156) and examples (202).
bool opensAsTable(int nodeType);

// The NodeType of a project table made from a template node of type `templateType`:
// 31 → 156, 32 → 109, 33 → 108, 34 → 107, 39 → 139, any other → 5.
int projectTypeFromTemplate(int templateType);

// The NodeType of a folder created below a node of type `parentType`: 155 below an
// inspection-lot node (31 or 155), 4 otherwise.
int folderTypeBelow(int parentType);

// FileType codes (column oletype): the kind of a stored or linked file.
namespace FileType {
constexpr int Other = 0;
constexpr int Picture = 2; // ".JPG", ".BMP": the bytes stay outside the project
constexpr int Word = 3;    // ".DOC"
constexpr int Excel = 4;   // ".XLS"
constexpr int Html = 5;    // ".HTM"
constexpr int Table = 6;   // ".XLG", ".CLL", ".CLT" and every table made from a template
constexpr int Drawing = 7; // ".DWG"
constexpr int Pdf = 13;    // ".PDF"
} // namespace FileType

// The FileType code of a linked file's extension (given with or without its dot, in any case).
int fileTypeForExtension(const QString &extension);

// True when a file of this FileType is stored in the project (all but pictures).
bool fileTypeStoresBytes(int fileType);

} // namespace lumora::store
