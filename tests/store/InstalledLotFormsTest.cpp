// The inspection-lot forms of the default template library as the build installs them: every
// assessment definition against the figures of the specialty standards, the deviation variables
// and the alternative groups, read back the way the program reads them.
#include "FormSource.h"
#include "SampleFill.h"

#include "InstalledDocument.h"
#include "cell/TCell.h"
#include "lots/DefinitionLookup.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Statement.h"
#include "store/NodeTypes.h"
#include "store/TStreamZip.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <vector>

using namespace lumora;

namespace {

// The allowed deviations of the lot forms (mm unless the item says otherwise), from
// GB 50204-2015, GB 50203-2011, GB 50210-2018, GB 50209-2010 and GB 50207-2012. An item is the
// row's item texts; a definition of an alternative group adds "/" and its group's caption.
// An empty limit is the missing side of a one-sided limit.
struct Limit {
    const char *item, *lower, *upper, *rate, *max;
};
// form must equal the NodeName of the library row exactly, because the first test looks its
// definitions up by that name.
struct FormLimits {
    const char *form;
    std::vector<Limit> limits;
};
// Each entry becomes the expected limits of its form in the first test. The check runs both ways:
// a definition with no row here fails, and a row here with no definition in the installed form
// fails too.
const std::vector<FormLimits> kStandardLimits{
    {"模板安装检验批质量验收记录",
     {
         {"预埋板中心线位置", "0", "3", "0.80", "0.00"},
         {"预埋管、预留孔中心线位置", "0", "3", "0.80", "0.00"},
         {"插筋 中心线位置", "0", "5", "0.80", "0.00"},
         {"插筋 外露长度", "0", "10", "0.80", "0.00"},
         {"预埋螺栓 中心线位置", "0", "2", "0.80", "0.00"},
         {"预埋螺栓 外露长度", "0", "10", "0.80", "0.00"},
         {"预留洞 中心线位置", "0", "10", "0.80", "0.00"},
         {"预留洞 尺寸", "0", "10", "0.80", "0.00"},
         {"轴线位置", "0", "5", "0.80", "0.00"},
         {"底模上表面标高", "-5", "5", "0.80", "0.00"},
         {"模板内部尺寸 基础", "-10", "10", "0.80", "0.00"},
         {"模板内部尺寸 柱、墙、梁", "-5", "5", "0.80", "0.00"},
         {"楼梯相邻踏步高差", "0", "5", "0.80", "0.00"},
         {"柱、墙垂直度 层高≤6m", "0", "8", "0.80", "0.00"},
         {"柱、墙垂直度 层高>6m", "0", "10", "0.80", "0.00"},
         {"相邻模板表面高差", "0", "2", "0.80", "0.00"},
         {"表面平整度", "0", "5", "0.80", "0.00"},
     }},
    {"钢筋加工检验批质量验收记录",
     {
         {"受力钢筋沿长度方向的净尺寸", "-10", "10", "0.80", "0.00"},
         {"弯起钢筋的弯折位置", "-20", "20", "0.80", "0.00"},
         {"箍筋外廓尺寸", "-5", "5", "0.80", "0.00"},
     }},
    {"钢筋安装检验批质量验收记录",
     {
         {"绑扎钢筋网 长、宽", "-10", "10", "0.80", "0.00"},
         {"绑扎钢筋网 网眼尺寸", "-20", "20", "0.80", "0.00"},
         {"绑扎钢筋骨架 长", "-10", "10", "0.80", "0.00"},
         {"绑扎钢筋骨架 宽、高", "-5", "5", "0.80", "0.00"},
         {"纵向受力钢筋 锚固长度", "-20", "", "0.80", "0.00"},
         {"纵向受力钢筋 间距", "-10", "10", "0.80", "0.00"},
         {"纵向受力钢筋 排距", "-5", "5", "0.80", "0.00"},
         {"纵向受力钢筋、箍筋的混凝土保护层厚度 基础", "-10", "10", "0.90", "1.50"},
         {"纵向受力钢筋、箍筋的混凝土保护层厚度 柱、梁", "-5", "5", "0.90", "1.50"},
         {"纵向受力钢筋、箍筋的混凝土保护层厚度 板、墙、壳", "-3", "3", "0.90", "1.50"},
         {"绑扎箍筋、横向钢筋间距", "-20", "20", "0.80", "0.00"},
         {"钢筋弯起点位置", "0", "20", "0.80", "0.00"},
         {"预埋件 中心线位置", "0", "5", "0.80", "0.00"},
         {"预埋件 水平高差", "0", "3", "0.80", "0.00"},
     }},
    {"现浇结构外观及尺寸偏差检验批质量验收记录",
     {
         {"轴线位置 整体基础", "0", "15", "0.80", "0.00"},
         {"轴线位置 独立基础", "0", "10", "0.80", "0.00"},
         {"轴线位置 柱、墙、梁", "0", "8", "0.80", "0.00"},
         {"垂直度 柱、墙层高≤6m", "0", "10", "0.80", "0.00"},
         {"垂直度 柱、墙层高>6m", "0", "12", "0.80", "0.00"},
         {"垂直度 全高(H)≤300m", "0", "V1/30000+20", "0.80", "0.00"},
         {"标高 层高", "-10", "10", "0.80", "0.00"},
         {"标高 全高", "-30", "30", "0.80", "0.00"},
         {"截面尺寸 基础", "-10", "15", "0.80", "0.00"},
         {"截面尺寸 柱、梁、板、墙", "-5", "10", "0.80", "0.00"},
         {"截面尺寸 楼梯相邻踏步高差", "0", "6", "0.80", "0.00"},
         {"电梯井 中心位置", "0", "10", "0.80", "0.00"},
         {"电梯井 长、宽尺寸", "0", "25", "0.80", "0.00"},
         {"表面平整度", "0", "8", "0.80", "0.00"},
         {"预埋件中心位置 预埋板", "0", "10", "0.80", "0.00"},
         {"预埋件中心位置 预埋螺栓", "0", "5", "0.80", "0.00"},
         {"预埋件中心位置 预埋管", "0", "5", "0.80", "0.00"},
         {"预埋件中心位置 其他", "0", "10", "0.80", "0.00"},
         {"预留洞、孔中心线位置", "0", "15", "0.80", "0.00"},
     }},
    {"砖砌体检验批质量验收记录",
     {
         {"砂浆饱满度 砖墙水平灰缝", "80", "", "1.00", "1.00"},
         {"砂浆饱满度 砖柱水平和竖向灰缝", "90", "", "1.00", "1.00"},
         {"灰缝厚度及竖向灰缝宽度(mm)", "8", "12", "0.80", "1.50"},
         {"轴线位移", "0", "10", "0.80", "1.50"},
         {"基础、墙、柱顶面标高", "-15", "15", "0.80", "1.50"},
         {"墙面垂直度 每层", "0", "5", "0.80", "1.50"},
         {"墙面垂直度 全高≤10m", "0", "10", "0.80", "1.50"},
         {"墙面垂直度 全高>10m", "0", "20", "0.80", "1.50"},
         {"表面平整度/清水", "0", "5", "0.80", "1.50"},
         {"表面平整度/混水", "0", "8", "0.80", "1.50"},
         {"水平灰缝平直度/清水", "0", "7", "0.80", "1.50"},
         {"水平灰缝平直度/混水", "0", "10", "0.80", "1.50"},
         {"门窗洞口高、宽(后塞口)", "-10", "10", "0.80", "1.50"},
         {"外墙上下窗口偏移", "0", "20", "0.80", "1.50"},
         {"清水墙游丁走缝", "0", "20", "0.80", "1.50"},
     }},
    {"混凝土小型空心砌块砌体检验批质量验收记录",
     {
         {"砂浆饱满度 水平灰缝(按净面积)", "90", "", "1.00", "1.00"},
         {"砂浆饱满度 竖向灰缝", "90", "", "1.00", "1.00"},
         {"水平灰缝厚度及竖向灰缝宽度(mm)", "8", "12", "0.80", "1.50"},
         {"轴线位移", "0", "10", "0.80", "1.50"},
         {"基础、墙、柱顶面标高", "-15", "15", "0.80", "1.50"},
         {"墙面垂直度 每层", "0", "5", "0.80", "1.50"},
         {"墙面垂直度 全高≤10m", "0", "10", "0.80", "1.50"},
         {"墙面垂直度 全高>10m", "0", "20", "0.80", "1.50"},
         {"表面平整度/清水", "0", "5", "0.80", "1.50"},
         {"表面平整度/混水", "0", "8", "0.80", "1.50"},
         {"水平灰缝平直度/清水", "0", "7", "0.80", "1.50"},
         {"水平灰缝平直度/混水", "0", "10", "0.80", "1.50"},
         {"门窗洞口高、宽(后塞口)", "-10", "10", "0.80", "1.50"},
         {"外墙上下窗口偏移", "0", "20", "0.80", "1.50"},
     }},
    {"填充墙砌体检验批质量验收记录",
     {
         {"轴线位移", "0", "10", "0.80", "1.50"},
         {"垂直度(每层) ≤3m", "0", "5", "0.80", "1.50"},
         {"垂直度(每层) >3m", "0", "10", "0.80", "1.50"},
         {"表面平整度", "0", "8", "0.80", "1.50"},
         {"门窗洞口高、宽(后塞口)", "-10", "10", "0.80", "1.50"},
         {"外墙上、下窗口偏移", "0", "20", "0.80", "1.50"},
         {"砂浆饱满度 水平灰缝", "80", "", "0.80", "1.50"},
         {"砂浆饱满度 竖向灰缝(加气块、轻骨料小砌块)", "80", "", "0.80", "1.50"},
         {"灰缝 空心砖、轻骨料小砌块", "8", "12", "0.80", "1.50"},
         {"灰缝 加气块(砌筑砂浆)", "0", "15", "0.80", "1.50"},
         {"灰缝 加气块(专用粘结砂浆)", "3", "4", "0.80", "1.50"},
     }},
    {"一般抹灰检验批质量验收记录",
     {
         {"立面垂直度/普通", "0", "4", "0.80", "1.50"},
         {"立面垂直度/高级", "0", "3", "0.80", "1.50"},
         {"表面平整度/普通", "0", "4", "0.80", "1.50"},
         {"表面平整度/高级", "0", "3", "0.80", "1.50"},
         {"阴阳角方正/普通", "0", "4", "0.80", "1.50"},
         {"阴阳角方正/高级", "0", "3", "0.80", "1.50"},
         {"分格条(缝)直线度/普通", "0", "4", "0.80", "1.50"},
         {"分格条(缝)直线度/高级", "0", "3", "0.80", "1.50"},
         {"墙裙、勒脚上口直线度/普通", "0", "4", "0.80", "1.50"},
         {"墙裙、勒脚上口直线度/高级", "0", "3", "0.80", "1.50"},
     }},
    {"铝合金门窗安装检验批质量验收记录",
     {
         {"推拉门窗扇开关力", "0", "50", "0.80", "1.50"},
         {"门窗槽口宽度、高度 ≤2000mm", "0", "2", "0.80", "1.50"},
         {"门窗槽口宽度、高度 >2000mm", "0", "3", "0.80", "1.50"},
         {"门窗槽口对角线长度差 ≤2500mm", "0", "4", "0.80", "1.50"},
         {"门窗槽口对角线长度差 >2500mm", "0", "5", "0.80", "1.50"},
         {"门窗框的正、侧面垂直度", "0", "2", "0.80", "1.50"},
         {"门窗横框的水平度", "0", "2", "0.80", "1.50"},
         {"门窗横框标高", "0", "5", "0.80", "1.50"},
         {"门窗竖向偏离中心", "0", "5", "0.80", "1.50"},
         {"双层门窗内外框间距", "0", "4", "0.80", "1.50"},
         {"推拉门窗扇与框搭接宽度 门", "0", "2", "0.80", "1.50"},
         {"推拉门窗扇与框搭接宽度 窗", "0", "1", "0.80", "1.50"},
     }},
    {"外墙饰面砖粘贴检验批质量验收记录",
     {
         {"立面垂直度", "0", "3", "0.80", "1.50"},
         {"表面平整度", "0", "4", "0.80", "1.50"},
         {"阴阳角方正", "0", "3", "0.80", "1.50"},
         {"接缝直线度", "0", "3", "0.80", "1.50"},
         {"接缝高低差", "0", "1", "0.80", "1.50"},
         {"接缝宽度", "0", "1", "0.80", "1.50"},
     }},
    {"内墙饰面砖粘贴检验批质量验收记录",
     {
         {"立面垂直度", "0", "2", "0.80", "1.50"},
         {"表面平整度", "0", "3", "0.80", "1.50"},
         {"阴阳角方正", "0", "3", "0.80", "1.50"},
         {"接缝直线度", "0", "2", "0.80", "1.50"},
         {"接缝高低差", "0", "1", "0.80", "1.50"},
         {"接缝宽度", "0", "1", "0.80", "1.50"},
     }},
    {"水泥混凝土面层检验批质量验收记录",
     {
         {"楼梯、台阶踏步 相邻踏步高度差", "0", "10", "0.80", "1.50"},
         {"楼梯、台阶踏步 每踏步两端宽度差", "0", "10", "0.80", "1.50"},
         {"楼梯、台阶踏步 旋转楼梯踏步两端宽度", "0", "5", "0.80", "1.50"},
         {"表面平整度", "0", "5", "0.80", "1.50"},
         {"踢脚线上口平直", "0", "4", "0.80", "1.50"},
         {"缝格顺直", "0", "3", "0.80", "1.50"},
     }},
    {"水泥砂浆面层检验批质量验收记录",
     {
         {"楼梯、台阶踏步 相邻踏步高度差", "0", "10", "0.80", "1.50"},
         {"楼梯、台阶踏步 每踏步两端宽度差", "0", "10", "0.80", "1.50"},
         {"楼梯、台阶踏步 旋转楼梯踏步两端宽度", "0", "5", "0.80", "1.50"},
         {"表面平整度", "0", "4", "0.80", "1.50"},
         {"踢脚线上口平直", "0", "4", "0.80", "1.50"},
         {"缝格顺直", "0", "3", "0.80", "1.50"},
     }},
    {"找坡层检验批质量验收记录",
     {
         {"表面平整度", "0", "7", "0.80", "1.50"},
     }},
    {"找平层检验批质量验收记录",
     {
         {"表面平整度", "0", "5", "0.80", "1.50"},
     }},
    {"卷材防水层检验批质量验收记录",
     {
         {"卷材搭接宽度", "-10", "", "0.80", "1.50"},
     }},
#include "InstalledLotFormsTable.inc"
};

// The table and the literals are UTF-8 byte strings, so they are decoded as UTF-8 to compare equal
// to the texts read from the cells and the database.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

QString stagedLibrary()
{
    // LUMORA_STAGE_DIR is a build-time definition, so the tests read the library the build staged,
    // not one from an installed copy.
    return QStringLiteral(LUMORA_STAGE_DIR) + QStringLiteral("/Template/GB50300-2013/core1.mdb");
}

// One inspection-lot row of D_TreeStandard. ole is the stored document blob, which every test
// hands to loadDocument before reading cells.
struct LotForm {
    QString name;
    QByteArray ole;
    QString division, subDivision, subItem; // 分部, 子分部, 分项 of the library row
};

// Rows come in ID order, so the forms are visited in a stable order. When the library cannot be
// opened, the list is simply empty; the tests then fail on their form-count floors or their
// lookups rather than here.
QList<LotForm> readLotForms()
{
    QList<LotForm> forms;
    db::Connection c;
    if (!c.open(stagedLibrary(), db::kDatabasePassword, db::Connection::OpenMode::ReadOnly))
        return forms;
    db::Statement q = c.prepare(QStringLiteral(
        "SELECT NodeName, OLE, F_SUBSECTIONCELLNAME, F_CHILDSUBSECTIONNAME, F_SUBENTRYNAME "
        "FROM D_TreeStandard WHERE NodeType = :t ORDER BY ID"));
    // Only rows of the inspection-lot template type are read; folders and other node types of the
    // library are left out.
    q.bind(QStringLiteral(":t"), store::NodeType::InspectionLotTemplate);
    while (q.next())
        forms << LotForm{q.text(0), q.blob(1), q.text(2), q.text(3), q.text(4)};
    return forms;
}

// On failure it returns false and leaves the reason in why, which each test prints with its
// ASSERT.
bool loadDocument(const QByteArray &stored, cell::TCell &cell, QString *why)
{
    return test::loadInstalledDocument(stored, cell, why);
}

// The inclusive corners of a merged area as GetMergeRange reports them. Callers check col1/row1
// against the cell they asked about to tell a top-left cell from one covered by a merge.
struct Area {
    int col1 = 0, row1 = 0, col2 = 0, row2 = 0;
};

Area areaAt(const cell::TCell &c, int col, int row)
{
    Area a;
    c.GetMergeRange(col, row, 0, a.col1, a.row1, a.col2, a.row2);
    return a;
}

// The note of a merged area as the program reads it: trailing white space removed, in lines.
QStringList noteLines(const cell::TCell &c, int col, int row)
{
    // Every cell call in this file passes 0 as the third argument, the same value used here.
    QString note = c.GetCellNote(col, row, 0);
    // Dropping trailing white space keeps a final newline from adding an empty last line. For
    // example, "AssesCell\nx\n" splits into 2 lines, not 3. That matters for the size checks and
    // for the slot lines read from index 21 on.
    while (!note.isEmpty() && note.back().isSpace())
        note.chop(1);
    // split never returns an empty list (an empty note gives one empty string), so callers may
    // read at(0) without a size check.
    return note.split(u'\n');
}

bool isDefinition(const cell::TCell &c, int col, int row)
{
    const QStringList lines = noteLines(c, col, row);
    // A definition needs the marker on its first line and more than 20 lines, because its fields
    // run to index 20 and its slot lines start at index 21. The marker compares without regard to
    // case.
    return lines.size() > 20 && lines.at(0).trimmed().compare(QStringLiteral("AssesCell"), Qt::CaseInsensitive) == 0;
}

bool isGroupHeader(const cell::TCell &c, int col, int row)
{
    // Only the first line decides a header; unlike a definition, a header needs no minimum number
    // of lines.
    return noteLines(c, col, row).at(0).trimmed().compare(QStringLiteral("Multigroup"), Qt::CaseInsensitive) == 0;
}

// The definition cells of one row, left to right (top-left cells of their areas).
QList<int> definitionsOfRow(const cell::TCell &c, int row)
{
    QList<int> cols;
    // Columns run from 1 up to GetCols(0) - 1, the same range every scan in this file uses.
    for (int col = 1; col < c.GetCols(0); ++col) {
        const Area a = areaAt(c, col, row);
        // Only the top-left cell of an area is tested, so a definition merged over several columns
        // counts once, at its left column.
        if (a.col1 == col && a.row1 == row && isDefinition(c, col, row))
            cols << col;
    }
    return cols;
}

// The "Multigroup" cells met walking up from above (col, row), one merged area at a time.
QList<Area> headersAbove(const cell::TCell &c, int col, int row)
{
    QList<Area> headers;
    // Each step jumps to the row just above the top of the area it met, so a tall merged area is
    // read once, at its top-left note. The list comes back nearest first, and callers use at(0) as
    // the definition's own header.
    for (int r = row - 1; r >= 1;) {
        const Area a = areaAt(c, col, r);
        if (isGroupHeader(c, a.col1, a.row1))
            headers << a;
        r = a.row1 - 1;
    }
    return headers;
}

// The measured cells named by a definition: the first two fields of each slot line.
QList<std::pair<int, int>> measuredCells(const QStringList &lines)
{
    QList<std::pair<int, int>> cells;
    // Index 21 is the first slot line. A line whose first two comma fields do not join into a cell
    // name that parseCellName accepts is skipped, not counted.
    for (int k = 21; k < lines.size(); ++k) {
        const QStringList f = lines.at(k).split(u',');
        int col = 0, row = 0;
        if (f.size() >= 2 && mkdata::parseCellName(f.at(0) + f.at(1), &col, &row))
            cells << std::pair{col, row};
    }
    return cells;
}

// The governing definition of a measured cell, as the editor finds it (the lookup the filled
// examples use): 1 with the definition's column, 0 when several groups exist and none is
// ticked, -1 when none is found.
int findDefinition(const cell::TCell &c, int col, int row, int *defCol)
{
    // Kept as a thin wrapper so the tests call the same lookup the editor uses; the first test
    // only calls it for rows with a single definition.
    return lots::DefinitionLookup::FindDefinitionCell(c, 0, col, row, defCol);
}

// The item a definition checks: the texts of the row's cells from the item column to the first
// definition, and for a definition of an alternative group the caption above its header.
QString itemOf(const cell::TCell &c, int col, int row)
{
    // defs.value(0, GetCols(0)) makes a row without definitions read all the way to the last
    // column.
    const QList<int> defs = definitionsOfRow(c, row);
    QStringList parts;
    // Item texts start at column 3; the first definition column ends the item texts.
    for (int x = 3; x < defs.value(0, c.GetCols(0)); ++x) {
        const Area a = areaAt(c, x, row);
        // Only the left cell of an area is read, so merged text joins once. The row is not
        // checked, so an area begun in a row above lends its top-left text as well.
        if (a.col1 != x)
            continue;
        const QString text = c.GetCellString(a.col1, a.row1, 0).trimmed();
        if (!text.isEmpty())
            parts << text;
    }
    // Parts are joined with one space, which gives table keys like "插筋 中心线位置" when the row's text
    // lies in two cells.
    QString item = parts.join(u' ');
    // Only rows with two or more definitions get a caption. The caption is the area just above the
    // nearest header in the definition's column, giving keys like "表面平整度/清水".
    if (defs.size() > 1) {
        const QList<Area> headers = headersAbove(c, col, row);
        if (!headers.isEmpty()) {
            const Area caption = areaAt(c, col, headers.at(0).row1 - 1);
            item += u'/' + c.GetCellString(caption.col1, caption.row1, 0).trimmed();
        }
    }
    return item;
}

// Whether the condition holds for the value under the form's variables.
bool holds(cell::TCell &c, const QString &condition, double value)
{
    // The scale factors are set to 1 so that each limit counts at its face value. Variables
    // defined earlier on the cell, such as V1, stay in force for the formula.
    c.DefineDoubleVar(QStringLiteral("VC"), value);
    c.DefineDoubleVar(QStringLiteral("GBScale"), 1.0);
    c.DefineDoubleVar(QStringLiteral("QBScale"), 1.0);
    int kind = -1;
    // A condition counts as holding only when the result kind is 0 and the value equals 1.0; any
    // other kind of result counts as not holding.
    const double result = c.CalcNumFormula(condition, 1, 1, 0, kind);
    return kind == 0 && result == 1.0;
}

} // namespace

// Every definition of every form is checked against the table. That covers the note fields, the
// condition tried at and beyond its limits, the ten measured cells and the result drop-down.
TEST(InstalledLotForms, EveryDefinitionCarriesTheLimitsOfItsStandard)
{
    ASSERT_TRUE(QFileInfo::exists(stagedLibrary())) << "the library was not built";
    const QList<LotForm> forms = readLotForms();
    // A floor on the forms read, so an empty read cannot pass by leaving nothing to check.
    EXPECT_GE(forms.size(), 16);
    QMap<QString, QMap<QString, Limit>> expected;
    for (const FormLimits &f : kStandardLimits)
        for (const Limit &l : f.limits) {
            // A table row repeated within one form would otherwise silently replace the first one
            // through insert.
            EXPECT_FALSE(expected[u8(f.form)].contains(u8(l.item))) << f.form << " " << l.item << " twice";
            expected[u8(f.form)].insert(u8(l.item), l);
        }

    // Items found per form. It drives both the duplicate-definition check and the closing check
    // that every table row was met.
    QMap<QString, QSet<QString>> seen;
    for (const LotForm &form : forms) {
        SCOPED_TRACE(form.name.toStdString());
        cell::TCell c;
        QString why;
        ASSERT_TRUE(loadDocument(form.ole, c, &why)) << why.toStdString();
        // The variables of the form (V1 …) take the value 30000 for the check below.
        const QStringList variables = noteLines(c, 2, 2);
        // The note at B2 holds "VariableCell" and then one line per variable, so a note of n+1
        // lines defines V1…Vn. A note without that first line gives no variables.
        const int variableCount = variables.at(0) == QStringLiteral("VariableCell") ? int(variables.size()) - 1 : 0;
        for (int k = 1; k <= variableCount; ++k)
            c.DefineDoubleVar(QStringLiteral("V%1").arg(k), 30000.0);
        for (int row = 1; row < c.GetRows(0); ++row) {
            const QList<int> defs = definitionsOfRow(c, row);
            for (int col : defs) {
                const QString item = itemOf(c, col, row);
                SCOPED_TRACE(item.toStdString());
                const QStringList lines = noteLines(c, col, row);
                // 22 lines guarantees the first slot line (index 21) exists before measuredCells
                // and the index-based field checks run.
                ASSERT_GE(lines.size(), 22);
                EXPECT_FALSE(seen[form.name].contains(item)) << "two definitions for one item";
                seen[form.name].insert(item);
                const auto known = expected.value(form.name).constFind(item);
                if (known == expected.value(form.name).constEnd()) {
                    ADD_FAILURE() << "a definition missing from the table";
                    continue;
                }
                const Limit &l = known.value();
                EXPECT_EQ(lines.value(11).toStdString(), l.lower);
                EXPECT_EQ(lines.value(12).toStdString(), l.upper);
                EXPECT_EQ(lines.value(13).toStdString(), l.lower);
                EXPECT_EQ(lines.value(14).toStdString(), l.upper);
                EXPECT_EQ(lines.value(2).toStdString(), l.rate);
                EXPECT_EQ(lines.value(5).toStdString(), l.rate);
                EXPECT_EQ(lines.value(3).toStdString(), l.max);
                EXPECT_EQ(lines.value(6).toStdString(), l.max);
                EXPECT_EQ(lines.value(20).toStdString(), "10");
                QString enterprise = lines.value(4);
                EXPECT_EQ(enterprise.replace(QStringLiteral("QBScale"), QStringLiteral("GBScale")).toStdString(),
                          lines.value(1).toStdString());
                // A two-sided condition joins two clauses with one " and ". A one-sided one has
                // none, such as the anchorage-length row, whose upper side is empty.
                EXPECT_EQ(lines.value(1).count(QStringLiteral(" and ")), *l.lower && *l.upper ? 1 : 0);

                // The condition holds exactly between the limits (numbers here; an expression
                // limit is checked at the variables' value).
                auto limitValue = [&](const QString &text) {
                    int kind = -1;
                    // kind is not checked here; the text is evaluated with the form's variables,
                    // so "V1/30000+20" gives 21 and "-5" gives -5.
                    return c.CalcNumFormula(text, 1, 1, 0, kind);
                };
                for (const QString &side : {u8(l.lower), u8(l.upper)}) {
                    if (side.isEmpty())
                        continue;
                    const double v = limitValue(side);
                    // The step goes outward from the side's own limit: a lower limit of -5 must
                    // hold at -5 and fail at -5.1, and an upper limit of 10 must hold at 10 and
                    // fail at 10.1.
                    const double out = side == u8(l.lower) ? v - 0.1 : v + 0.1;
                    EXPECT_TRUE(holds(c, lines.value(1), v)) << "at " << v;
                    EXPECT_FALSE(holds(c, lines.value(1), out)) << "at " << out;
                }
                // An open side must accept a far value. For example, "砂浆饱满度 砖墙水平灰缝" has only a
                // lower limit of 80, so 1e6 must hold.
                if (!*l.upper)
                    EXPECT_TRUE(holds(c, lines.value(1), 1e6)) << "no upper limit";
                if (!*l.lower)
                    EXPECT_TRUE(holds(c, lines.value(1), -1e6)) << "no lower limit";

                // The measured cells: of this row, right of every definition of the row.
                const QList<std::pair<int, int>> measured = measuredCells(lines);
                // Each definition names exactly ten measured cells. All of them lie in the
                // definition's own row, right of the area of the row's last definition, so no
                // value sits between the definitions of a group.
                EXPECT_EQ(measured.size(), 10);
                for (const auto &[mc, mr] : measured) {
                    EXPECT_EQ(mr, row);
                    EXPECT_GT(mc, areaAt(c, defs.last(), row).col2);
                    int governing = 0;
                    // Rows with alternatives are skipped here: their lookup depends on which
                    // header is ticked, and the last test covers that.
                    if (defs.size() == 1)
                        EXPECT_EQ(findDefinition(c, mc, mr, &governing), 1);
                }

                // The item's 检查结果: a drop-down of 合格 / 不合格 in the row, right of the values.
                static const QRegularExpression resultLine(QStringLiteral("^Result=([A-Z]{1,2})([0-9]{1,4})$"));
                const QRegularExpressionMatch r = resultLine.match(lines.value(7));
                ASSERT_TRUE(r.hasMatch()) << "no result cell: " << lines.value(7).toStdString();
                int rc = 0;
                for (const QChar ch : r.captured(1))
                    rc = rc * 26 + (ch.unicode() - u'A' + 1);
                EXPECT_EQ(r.captured(2).toInt(), row);
                // The result cell must lie right of the last measured cell; with no measured
                // cells, any positive column passes.
                EXPECT_GT(rc, measured.isEmpty() ? 0 : measured.last().first);
                const QStringList choices = c.GetDroplistItems(rc, row, 0);
                // Both choices must be offered in the result cell's drop-down; other entries may
                // also appear.
                EXPECT_TRUE(choices.contains(QStringLiteral("合格")) && choices.contains(QStringLiteral("不合格")))
                    << choices.join(u'|').toStdString();
            }
        }
    }
    // The reverse check: a table row that no installed definition matched fails here with its form
    // and item.
    for (auto f = expected.cbegin(); f != expected.cend(); ++f)
        for (auto it = f.value().cbegin(); it != f.value().cend(); ++it)
            EXPECT_TRUE(seen.value(f.key()).contains(it.key()))
                << f.key().toStdString() << ": no definition for " << it.key().toStdString();
}

// Row 2 is read as the header and row 5 as the basis, across all columns of each form.
TEST(InstalledLotForms, EveryLotFormNamesItsFolderAndItsStandard)
{
    // The header shows the 分部/子分部 and the 分项 of the folder the form sits in, and the
    // acceptance standard by its title and number.
    static const QRegularExpression standard(QStringLiteral("^《[^》]+》GB 5\\d{4}-20\\d\\d$"));
    int forms = 0;
    for (const LotForm &form : readLotForms()) {
        SCOPED_TRACE(form.name.toStdString());
        ++forms;
        // All three folder names of the library row must be set, since the header has to repeat
        // them.
        EXPECT_FALSE(form.division.isEmpty() || form.subDivision.isEmpty() || form.subItem.isEmpty());
        cell::TCell c;
        QString why;
        ASSERT_TRUE(loadDocument(form.ole, c, &why)) << why.toStdString();
        QStringList header, basis;
        for (int col = 1; col < c.GetCols(0); ++col) {
            header << c.GetCellString(col, 2, 0);
            basis << c.GetCellString(col, 5, 0);
        }
        // One header cell must hold the division and the sub-division joined by "/"; another must
        // hold the sub-item alone.
        EXPECT_TRUE(header.contains(form.division + u'/' + form.subDivision));
        EXPECT_TRUE(header.contains(form.subItem));
        // Exactly one basis cell may match, so the form names a single standard.
        EXPECT_EQ(basis.filter(standard).size(), 1) << basis.join(u'|').toStdString();
    }
    EXPECT_GE(forms, 16);
}

TEST(InstalledLotForms, EveryClauseNumberOpensTheClauseOfTheFormsStandard)
{
    // A double click on "第4.2.1条" opens the clause library at the key on line 80 of the cell's
    // note (a note of 81 lines, the key also on the first, the others empty): the standard of
    // the form's 验收依据 followed by the number. No other cell carries such a note.
    static const QRegularExpression standard(QStringLiteral("^《[^》]+》(GB) (5\\d{4}-20\\d\\d)$"));
    // At least one dot is required, so "第4.2.1条" matches and "第4条" does not.
    static const QRegularExpression number(QStringLiteral("^第[0-9]+(\\.[0-9]+)+条$"));
    int forms = 0;
    for (const LotForm &form : readLotForms()) {
        SCOPED_TRACE(form.name.toStdString());
        ++forms;
        cell::TCell c;
        QString why;
        ASSERT_TRUE(loadDocument(form.ole, c, &why)) << why.toStdString();
        QString prefix;
        // If several cells in row 5 match, the rightmost one sets the prefix.
        for (int col = 1; col < c.GetCols(0); ++col) {
            const QRegularExpressionMatch m = standard.match(c.GetCellString(col, 5, 0));
            if (m.hasMatch())
                prefix = m.captured(1) + m.captured(2);
        }
        ASSERT_FALSE(prefix.isEmpty()) << "no standard in the 验收依据 row";
        int numbers = 0;
        for (int row = 1; row < c.GetRows(0); ++row)
            for (int col = 1; col < c.GetCols(0); ++col) {
                const Area a = areaAt(c, col, row);
                if (a.col1 != col || a.row1 != row)
                    continue;
                const QString text = c.GetCellString(col, row, 0).trimmed();
                const QStringList lines = c.GetCellNote(col, row, 0).split(u'\n');
                // The 80–89 window catches a note that is close to a clause note, not just an
                // exact one, on cells that are not clause numbers.
                const bool clauseNote = lines.size() >= 80 && lines.size() <= 89;
                if (!number.match(text).hasMatch()) {
                    EXPECT_FALSE(clauseNote) << "a clause note on " << text.toStdString() << " in row " << row;
                    continue;
                }
                ++numbers;
                SCOPED_TRACE(text.toStdString());
                // The key must be the line at index 80 and also the first line, with every line
                // between them empty. An example key is "GB50204-2015第4.2.1条".
                ASSERT_EQ(lines.size(), 81) << "row " << row;
                EXPECT_EQ(lines.at(80).toStdString(), (prefix + text).toStdString());
                EXPECT_EQ(lines.at(0), lines.at(80));
                EXPECT_EQ(lines.mid(1, 79).join(QString()).toStdString(), "");
                // Trimmed as the editor compares notes, it still has its 81 lines.
                EXPECT_EQ(c.GetCellNote(col, row, 0).trimmed().split(u'\n').size(), 81);
            }
        // Every form needs at least three clause-number cells.
        EXPECT_GE(numbers, 3);
    }
    EXPECT_GE(forms, 16);
}

// The cast-in-place form is the one whose limit refers to a variable. If two rows share the name,
// the last one read is used.
TEST(InstalledLotForms, CastInPlaceFormCarriesTheHeightVariable)
{
    QByteArray stored;
    for (const LotForm &form : readLotForms())
        if (form.name == QStringLiteral("现浇结构外观及尺寸偏差检验批质量验收记录"))
            stored = form.ole;
    ASSERT_FALSE(stored.isEmpty());
    cell::TCell c;
    QString why;
    ASSERT_TRUE(loadDocument(stored, c, &why)) << why.toStdString();

    // B2 keeps the variable note although it lies inside the merged caption A2:C2.
    EXPECT_EQ(c.GetCellNote(2, 2, 0).toStdString(), "VariableCell\n全高H(mm)=");
    const Area caption = areaAt(c, 2, 2);
    // The variable is read at B2 even though B2 is not the top-left of its merge; the first test
    // reads (2,2) directly for that reason.
    EXPECT_TRUE(caption.col1 < 2 && caption.col2 >= 2) << "B2 is covered by a merge in this form";
    int printed = 0;
    for (int row = 1; row < c.GetRows(0); ++row)
        for (int col = 1; col < c.GetCols(0); ++col)
            if (c.GetCellNote(col, row, 0).trimmed() == QStringLiteral("变量打印")) {
                ++printed;
                EXPECT_EQ(c.GetCellString(col, row, 0).toStdString(), "全高H(mm)=;");
            }
    EXPECT_EQ(printed, 1);

    // 全高 H ≤ 300 m: H/30000 + 20, e.g. 21.8 mm for H = 54 000 mm.
    QString condition;
    // The outer loop ends once the condition is found. The inner loop only assigns on the matching
    // item, so other definitions of that row leave it unchanged.
    for (int row = 1; row < c.GetRows(0) && condition.isEmpty(); ++row)
        for (int col : definitionsOfRow(c, row))
            if (itemOf(c, col, row) == QStringLiteral("垂直度 全高(H)≤300m"))
                condition = noteLines(c, col, row).value(1);
    EXPECT_EQ(condition.toStdString(), "(VC>=0*GBScale) and (VC<=(V1/30000+20)*GBScale)");
    // 54000 / 30000 + 20 = 21.8, so 21.8 holds and 21.9 is over the limit; -0.1 breaks the lower
    // limit of 0.
    c.DefineDoubleVar(QStringLiteral("V1"), 54000.0);
    EXPECT_TRUE(holds(c, condition, 21.8));
    EXPECT_FALSE(holds(c, condition, 21.9));
    EXPECT_FALSE(holds(c, condition, -0.1));
}

// Covers only rows with two or more definitions, the rows whose governing definition the ticked
// header decides.
TEST(InstalledLotForms, AlternativeGroupsChooseTheirDefinitionByTheTickedHeader)
{
    int groupRows = 0;
    QSet<QString> formsWithGroups;
    for (const LotForm &form : readLotForms()) {
        SCOPED_TRACE(form.name.toStdString());
        cell::TCell c;
        QString why;
        ASSERT_TRUE(loadDocument(form.ole, c, &why)) << why.toStdString();
        for (int row = 1; row < c.GetRows(0); ++row) {
            const QList<int> defs = definitionsOfRow(c, row);
            if (defs.size() < 2)
                continue;
            ++groupRows;
            formsWithGroups.insert(form.name);
            ASSERT_GE(defs.size(), 2) << "row " << row;
            // Each definition's column meets exactly one header, its own, a drop-down of √/×;
            // the headers stand side by side in one row.
            QList<Area> headers;
            for (int col : defs) {
                const QList<Area> above = headersAbove(c, col, row);
                // Each definition column must meet exactly one header on the way up. The header's
                // cell type must be 3, and its drop-down must offer "√".
                ASSERT_EQ(above.size(), 1) << "row " << row << " column " << col;
                headers << above.at(0);
                EXPECT_EQ(c.GetCellType(above.at(0).col1, above.at(0).row1, 0), 3);
                EXPECT_TRUE(c.GetDroplistItems(above.at(0).col1, above.at(0).row1, 0).contains(QStringLiteral("√")));
            }
            // The headers follow the definitions left to right, share one top row and touch one
            // another, each starting right after the previous one ends.
            for (qsizetype k = 1; k < headers.size(); ++k) {
                EXPECT_EQ(headers.at(k - 1).row1, headers.at(k).row1);
                EXPECT_EQ(headers.at(k - 1).col2 + 1, headers.at(k).col1);
            }

            // No header ticked: no definition governs; ticking one chooses its definition.
            const auto [mc, mr] = measuredCells(noteLines(c, defs.at(0), row)).value(0);
            int governing = 0;
            // With no header ticked, the lookup must return 0, meaning no definition governs.
            EXPECT_EQ(findDefinition(c, mc, mr, &governing), 0);
            for (qsizetype k = 0; k < headers.size(); ++k) {
                for (qsizetype j = 0; j < headers.size(); ++j)
                    c.SetCellString(headers.at(j).col1, headers.at(j).row1, 0, j == k ? QStringLiteral("√") : QString());
                ASSERT_EQ(findDefinition(c, mc, mr, &governing), 1);
                EXPECT_EQ(governing, defs.at(k));
            }
            // Clearing every header leaves this row's headers unticked again, so later group rows
            // of the same loaded form start from the state they had on loading.
            for (const Area &h : std::as_const(headers))
                c.SetCellString(h.col1, h.row1, 0, QString());
        }
    }
    EXPECT_TRUE(formsWithGroups.contains(QStringLiteral("一般抹灰检验批质量验收记录")));
    EXPECT_TRUE(formsWithGroups.contains(QStringLiteral("砖砌体检验批质量验收记录")));
    // Both named forms must have alternative groups, and all forms together must have at least
    // seven group rows.
    EXPECT_GE(groupRows, 7);
}
