/*
 * Checks the node-type classification functions against hand-written tables: storage class and
 * editability, template side, document nodes, project and folder types derived from other types,
 * display names, and file-type codes for extensions. The sweeps over -5..260 also check that every
 * type not listed falls into the default case. Expected values are written independently of the
 * code, so a changed table in the code shows up as a named failing type.
 */
#include "store/NodeTypes.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace lumora::store;

// The storage classes, written out as lists so that the switch in the code is checked against
// an independent statement of the same table, over every type a file could hold nearby.
TEST(NodeTypes, StorageClassOfEveryType)
{
    // Class numbers 1, 2 and 3; type 1 alone is class 0 and type 202 alone is class 4, and every
    // other type is expected to be -1.
    const QSet<int> class1 = {2, 3, 31, 32, 33, 34, 35, 36, 37, 38, 52};
    const QSet<int> class2 = {4, 7, 8, 105, 106, 150, 155};
    const QSet<int> class3 = {5, 6, 9, 10, 11, 17, 18, 20, 22, 107, 108, 109, 156};
    for (int t = -5; t <= 260; ++t) {
        int expected = -1;
        if (t == 1)
            expected = 0;
        else if (class1.contains(t))
            expected = 1;
        else if (class2.contains(t))
            expected = 2;
        else if (class3.contains(t))
            expected = 3;
        else if (t == 202)
            expected = 4;
        // The type is streamed into the failure message, so a mismatch names the offending type.
        EXPECT_EQ(NodeTypeClass(t), expected) << t;
    }
    // 39 (embedded document template) and 139 (its project node) fall under "all others".
    EXPECT_EQ(NodeTypeClass(39), StorageClass::Other);
    // Since 39 and 139 are in none of the lists, the loop above already expects -1 for them, so
    // StorageClass::Other has to compare equal to -1.
    EXPECT_EQ(NodeTypeClass(139), StorageClass::Other);

    // The second argument unlocks the template-document and example classes; project documents and
    // the Other class are editable without it, and project folders are not editable even with it.
    EXPECT_TRUE(isEditableClass(StorageClass::ProjectDocument, false));
    EXPECT_TRUE(isEditableClass(StorageClass::Other, false));
    EXPECT_FALSE(isEditableClass(StorageClass::TemplateDocument, false));
    EXPECT_TRUE(isEditableClass(StorageClass::TemplateDocument, true));
    EXPECT_FALSE(isEditableClass(StorageClass::Example, false));
    EXPECT_TRUE(isEditableClass(StorageClass::Example, true));
    EXPECT_FALSE(isEditableClass(StorageClass::ProjectFolder, true));
}

TEST(NodeTypes, SideAndDocumentTests)
{
    for (int t = -5; t <= 260; ++t) {
        // Template side is exactly types 1 to 3 and 31 to 39.
        const bool templateSide = (t >= 1 && t <= 3) || (t >= 31 && t <= 39);
        EXPECT_EQ(isTemplateSide(t), templateSide) << t;
        const bool document = QSet<int>{5, 6, 107, 108, 109, 139, 156}.contains(t);
        EXPECT_EQ(isDocumentNode(t), document) << t;
    }
    // 52 counts as a template for storage but is not template side; 202 (examples) neither.
    EXPECT_FALSE(isTemplateSide(52));
    EXPECT_FALSE(isTemplateSide(202));
}

TEST(NodeTypes, ProjectTypesFromTemplateTypes)
{
    const struct {
        int from, table;
    } tables[] = {{31, 156}, {32, 109}, {33, 108}, {34, 107}, {39, 139},
                  {2, 5},    {35, 5},   {36, 5},   {37, 5},   {38, 5},  {3, 5}, {0, 5}};
    for (const auto &c : tables)
        EXPECT_EQ(projectTypeFromTemplate(c.from), c.table) << c.from;

    const struct {
        int parent, folder;
    } folders[] = {{31, 155}, {155, 155}, {156, 4}, {150, 4}, {4, 4}, {1, 4}, {105, 4}};
    for (const auto &c : folders)
        EXPECT_EQ(folderTypeBelow(c.parent), c.folder) << c.parent;
}

TEST(NodeTypes, Names)
{
    const struct {
        int type;
        const char *name;
    } cases[] = {{1, "目录文件夹"},        {5, "表格文件"},
                 {11, "工程资料组卷表格"}, {18, "工程资料组卷表格"},
                 {37, "C1-C7类表(2009规范)"}, {71, "根节点(编号节点)"},
                 {75, "未编号分类"},        {109, "用户分部工程记录表"},
                 {150, ""},                 {9, ""},
                 {19, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(nodeTypeName(c.type), QString::fromUtf8(c.name)) << c.type;
}

TEST(NodeTypes, FileTypesOfExtensions)
{
    const struct {
        const char *ext;
        int code;
        bool stored;
    } cases[] = {
        {".JPG", 2, false}, {"jpg", 2, false}, {".bmp", 2, false}, {".DOC", 3, true},
        {".xls", 4, true},  {".HTM", 5, true}, {".XLG", 6, true},  {".cll", 6, true},
        {".CLT", 6, true},  {".DWG", 7, true}, {".pdf", 13, true}, {".PNG", 0, true},
        {".JPEG", 0, true}, {".DOCX", 0, true}, {".HTML", 0, true}, {"", 0, true},
        {".", 0, true},     {"..JPG", 0, true},
    };
    for (const auto &c : cases) {
        const int code = fileTypeForExtension(QString::fromLatin1(c.ext));
        EXPECT_EQ(code, c.code) << c.ext;
        // Only code 2 (images) is expected not to store bytes; every other code, including 0,
        // does.
        EXPECT_EQ(fileTypeStoresBytes(code), c.stored) << c.ext;
    }
}
