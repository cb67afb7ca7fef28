/*
 * Holds the editor's command list, its menu layouts and its toolbar layouts, and paints an icon
 * for any command number. Each list is built once, on the first call to its function, into a
 * function-local static, and is returned by reference after that. Menus and toolbars store only
 * command numbers. A caller resolves each number to its caption, shortcut and disabled flag
 * through find, and to its picture through icon. find looks numbers up in a hash built from
 * commands(), so both functions always agree on which row a number means. icon uses style icons
 * for the file commands and a drawn printer for the print and page numbers. Every other number
 * goes to drawnIcon, which falls back to the first character of the command's caption.
 */
#include "media/ui/VecadCommandTable.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <cmath>

namespace lumora::media::ui {

namespace {

// Converts the UTF-8 caption literals in the tables below into QString.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

const QVector<VecadCommandTable::Command> &VecadCommandTable::commands()
{
    // Rows hold const char* so the array stays constant data, and each row is converted to a
    // Command only once, on the first call.
    static const QVector<Command> table = [] {
        struct Row { int number; const char *caption; const char *shortcut; bool disabled; };
        // The order of rows is the order of commands(). The fourth field becomes the command's
        // disabled flag, and numbers appear either as named enumerators or as plain literals.
        static const Row rows[] = {
            // 文件
            {New, "新建", "", false},
            {Open, "打开...", "", false},
            {History, "历史...", "", false},
            {Save, "保存", "", false},
            {SaveAs, "另保存...", "", false},
            {PrintSetup, "打印设置...", "", false},
            {PrintPreview, "打印预览...", "", false},
            {PrintCmd, "打印...", "", false},
            {Export, "插入图形到表格", "", false},
            {ExportFloating, "插入为浮动图片", "", false},
            {Exit, "退出", "", false},
            // 编辑
            {Undo, "后退", "Ctrl+Z", false},
            {Redo, "重做", "Ctrl+Y", false},
            {303, "剪切", "Ctrl+X", false},
            {304, "复制", "Ctrl+C", false},
            {305, "粘贴", "Ctrl+V", false},
            {306, "属性...", "", false},
            {312, "拷贝", "", false},
            {313, "移动", "", false},
            {314, "旋转", "", false},
            {315, "缩放", "", false},
            {316, "镜像", "", false},
            {319, "偏移", "", false},
            {317, "炸开", "", false},
            {318, "合并", "", true},
            {311, "删除", "", false},
            // 视图
            {ZoomRealtime, "实时缩放", "", false},
            {ZoomPrevious, "前一屏", "", false},
            {ZoomWindow, "窗口缩放", "Ctrl+W", false},
            {ZoomExtents, "全部", "Ctrl+E", false},
            {ZoomOut, "缩小", "", false},
            {ZoomIn, "放大", "", false},
            {ZoomSelection, "缩放选择物体", "", false},
            {PanRealtime, "平移", "", false},
            {PanPoint, "定点平移", "", false},
            {PageSetup, "页面...", "", false},
            // 格式
            {801, "图层...", "", false},
            {802, "图层管理...", "", false},
            {803, "颜色...", "", false},
            {804, "线型...", "", false},
            {805, "线宽...", "", false},
            {806, "文字类型...", "", false},
            {808, "点类型...", "", true},
            {809, "多重线类型...", "", true},
            {256, "参照管理...", "", true},
            {255, "图像管理...", "", true},
            {PageSetup2, "页...", "", false},
            // 绘图
            {205, "线", "", false},
            {206, "射线", "", true},
            {207, "构造线", "", true},
            {208, "多重线", "", true},
            {209, "多义线", "", false},
            {210, "多边形...", "", false},
            {212, "正方形", "", false},
            {229, "3点", "", false},
            {221, "Center, Radius", "", false},
            {222, "Center, Diameter", "", false},
            {223, "2 Points", "", false},
            {224, "3 Points", "", false},
            {242, "曲线", "", true},
            {211, "椭圆", "", true},
            {201, "点", "", false},
            {245, "文本", "", false},
            {246, "填充...", "", false},
            {320, "线性标注", "", false},
            {AlignedDimension, "对齐标注", "", false},
            {257, "生成块...", "", false},
            {252, "插入块...", "", false},
            {253, "插入图像...", "", false},
            // Toolbar commands without a menu entry
            {807, "特性", "", false},
            {290, "端点捕捉", "", false},
            {291, "中点捕捉", "", false},
            {292, "圆心捕捉", "", false},
            {293, "交点捕捉", "", false},
            {294, "垂足捕捉", "", false},
            {295, "正交", "", false},
            {952, "栅格", "", false},
            {953, "栅格捕捉", "", false},
            {963, "对象捕捉", "", false},
        };
        QVector<Command> out;
        for (const Row &r : rows)
            out.append({r.number, u(r.caption), QString::fromLatin1(r.shortcut), r.disabled});
        return out;
    }();
    return table;
}

const VecadCommandTable::Command *VecadCommandTable::find(int number)
{
    // Maps each command number to its row index; insert overwrites, so a repeated number would
    // resolve to its last row.
    static const QHash<int, int> byNumber = [] {
        QHash<int, int> h;
        for (int i = 0; i < commands().size(); ++i)
            h.insert(commands().at(i).number, i);
        return h;
    }();
    const auto it = byNumber.constFind(number);
    // The pointer refers into the static table and stays valid for the program's life; a number
    // with no row, such as 0, gives nullptr.
    return it == byNumber.constEnd() ? nullptr : &commands().at(*it);
}

const QVector<VecadCommandTable::Menu> &VecadCommandTable::menus()
{
    static const QVector<Menu> table = [] {
        // Builds plain entries that carry only a number, with no caption and no child numbers.
        auto items = [](std::initializer_list<int> numbers) {
            QVector<MenuItem> out;
            for (int n : numbers)
                out.append(MenuItem{n, {}, {}});
            return out;
        };
        QVector<Menu> m;
        // Zero entries sit between groups of command numbers in each menu.
        m.append({u("文件(&F)"), items({New, Open, History, Save, SaveAs, 0, PrintSetup, PrintPreview, PrintCmd, 0,
                                       Export, ExportFloating, Exit})});
        m.append({u("编辑(&E)"), items({Undo, Redo, 0, 303, 304, 305, 0, 306, 0, 312, 313, 314, 315, 316, 319, 317,
                                       318, 0, 311})});
        m.append({u("视图(&V)"), items({ZoomRealtime, ZoomPrevious, ZoomWindow, ZoomExtents, ZoomOut, ZoomIn,
                                       ZoomSelection, 0, PanRealtime, PanPoint, 0, PageSetup})});
        m.append({u("格式(&T)"), items({801, 802, 803, 804, 805, 0, 806, 808, 809, 256, 255, PageSetup2})});
        // The draw menu is assembled in pieces because it holds two nested entries, each with
        // number 0, a caption and child numbers. For example, "圆" holds the four circle commands
        // 221 to 224.
        Menu draw{u("绘图(&D)"), items({205, 206, 207, 208, 0, 209, 210, 212, 0})};
        draw.items.append(MenuItem{0, u("圆弧"), {229}});
        draw.items.append(MenuItem{0, u("圆"), {221, 222, 223, 224}});
        draw.items += items({242, 211, 0, 201, 245, 246, 320, AlignedDimension, 0, 257, 252, 253});
        m.append(draw);
        return m;
    }();
    return table;
}

const QVector<VecadCommandTable::ToolBar> &VecadCommandTable::toolBars()
{
    // Each toolbar has a name, a flag and a list of numbers. The negative numbers have no row in
    // commands(), so find returns nullptr for them, and 304 appears in two toolbars.
    static const QVector<ToolBar> table = {
        {QStringLiteral("ToolBar1"), false,
         {New, Open, History, Save, Export, 0, PrintCmd, PrintPreview, ZoomWindow, ZoomExtents, PanRealtime,
          ZoomRealtime, ZoomPrevious, -102, 807, -105}},
        {QStringLiteral("ToolBar7"), false,
         {303, 304, 305, Undo, Redo, 290, 291, 292, 293, 294, 295, 952, 953, 963}},
        {QStringLiteral("ToolBar2"), false, {801, 802, -101, 804, -103, 805, -104}},
        {QStringLiteral("ToolBar3"), true,
         {201, 205, 206, 208, 209, 210, 212, 242, 221, 211, 229, 253, 245, 252, 257, 246}},
        {QStringLiteral("ToolBar4"), true, {311, 304, 313, 314, 315, 316, 317, 318, 319, 320}},
    };
    return table;
}

namespace {

// Simple line drawings on a 24-pixel square, in the style of drafting tool icons.
QIcon drawnIcon(int number)
{
    // Starts from a transparent 24×24 square, with antialiasing and a 1.6-wide round-capped ink
    // pen as the default for each picture.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(30, 60, 120), accent(200, 40, 40);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Draws a red disc of radius 2; save and restore bring the ink pen and the empty brush back
    // for the lines that follow.
    auto dot = [&](QPointF c) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(c, 2, 2);
        p.restore();
    };
    // Draws bold text centred in the square. The font change stays on p, which matters little
    // because text is the last thing drawn in its case.
    auto text = [&](const QString &t, int size = 11) {
        QFont f = p.font();
        f.setPixelSize(size);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, t);
    };
    switch (number) {
    case 201: dot({12, 12}); p.drawLine(QPointF(12, 5), QPointF(12, 19)); p.drawLine(QPointF(5, 12), QPointF(19, 12)); break;
    case 205: p.drawLine(QPointF(4, 20), QPointF(20, 4)); dot({4, 20}); dot({20, 4}); break;
    case 206: p.drawLine(QPointF(4, 20), QPointF(22, 2)); dot({4, 20}); break;
    case 207: p.drawLine(QPointF(2, 22), QPointF(22, 2)); dot({12, 12}); break;
    case 208: p.drawLine(QPointF(3, 17), QPointF(21, 5)); p.drawLine(QPointF(3, 21), QPointF(21, 9)); break;
    case 209: p.drawPolyline(QPolygonF({{3, 20}, {8, 6}, {15, 16}, {21, 4}})); break;
    case 210: {
        QPolygonF hex;
        for (int i = 0; i < 6; ++i)
            hex << QPointF(12 + 9 * std::cos(i * M_PI / 3), 12 + 9 * std::sin(i * M_PI / 3));
        p.drawPolygon(hex);
        break;
    }
    case 212: p.drawRect(QRectF(4, 6, 16, 12)); break;
    // All four circle commands share one picture: a circle with its centre marked.
    case 221: case 222: case 223: case 224: p.drawEllipse(QPointF(12, 12), 8, 8); dot({12, 12}); break;
    // Qt arc angles are in sixteenths of a degree, so 0 to 180*16 draws the upper half, with the
    // two ends and the top marked.
    case 229: p.drawArc(QRectF(4, 4, 16, 16), 0, 180 * 16); dot({4, 12}); dot({20, 12}); dot({12, 4}); break;
    case 242: {
        QPainterPath path(QPointF(3, 18));
        path.cubicTo(QPointF(8, 0), QPointF(14, 26), QPointF(21, 6));
        p.drawPath(path);
        break;
    }
    case 211: p.drawEllipse(QPointF(12, 12), 9, 5); break;
    case 245: text(QStringLiteral("A"), 16); break;
    case 246:
        p.drawRect(QRectF(4, 4, 16, 16));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(4 + i * 5, 20), QPointF(4 + i * 5 + 11, 4 + 5));
        break;
    case 252: case 257: p.drawRect(QRectF(5, 5, 14, 14)); p.drawLine(QPointF(5, 5), QPointF(19, 19)); break;
    case 253: p.drawRect(QRectF(3, 5, 18, 14)); p.drawPolyline(QPolygonF({{4, 17}, {10, 10}, {14, 14}, {20, 8}})); break;
    case 320: case VecadCommandTable::AlignedDimension:
        p.drawLine(QPointF(4, 6), QPointF(4, 20)); p.drawLine(QPointF(20, 6), QPointF(20, 20));
        p.drawLine(QPointF(4, 13), QPointF(20, 13)); break;
    case 311: p.setPen(QPen(accent, 2.2)); p.drawLine(QPointF(6, 6), QPointF(18, 18)); p.drawLine(QPointF(18, 6), QPointF(6, 18)); break;
    case 312: case 304: p.drawRect(QRectF(3, 3, 11, 11)); p.drawRect(QRectF(10, 10, 11, 11)); break;
    case 303: p.drawEllipse(QPointF(7, 18), 3, 3); p.drawEllipse(QPointF(17, 18), 3, 3); p.drawLine(QPointF(9, 16), QPointF(17, 4)); p.drawLine(QPointF(15, 16), QPointF(7, 4)); break;
    case 305: p.drawRect(QRectF(5, 4, 14, 17)); p.drawRect(QRectF(9, 2, 6, 4)); break;
    case 313: p.drawLine(QPointF(12, 3), QPointF(12, 21)); p.drawLine(QPointF(3, 12), QPointF(21, 12));
        p.drawPolyline(QPolygonF({{9, 6}, {12, 3}, {15, 6}})); p.drawPolyline(QPolygonF({{18, 9}, {21, 12}, {18, 15}})); break;
    // A 280° arc starting at 30° leaves a gap where the arrowhead is drawn.
    case 314: p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 280 * 16); p.drawPolyline(QPolygonF({{17, 3}, {19, 7}, {15, 8}})); break;
    case 315: p.drawRect(QRectF(3, 11, 10, 10)); p.drawRect(QRectF(3, 3, 18, 18)); break;
    // The dashed red axis is drawn first, then the pen is reset to plain ink for the two mirrored
    // triangles.
    case 316: p.setPen(QPen(accent, 1, Qt::DashLine)); p.drawLine(QPointF(12, 2), QPointF(12, 22)); p.setPen(QPen(ink, 1.6));
        p.drawPolygon(QPolygonF({{10, 6}, {10, 18}, {3, 18}})); p.drawPolygon(QPolygonF({{14, 6}, {14, 18}, {21, 18}})); break;
    case 317: p.drawLine(QPointF(4, 12), QPointF(10, 12)); p.drawLine(QPointF(14, 12), QPointF(20, 12));
        p.drawLine(QPointF(12, 4), QPointF(12, 9)); p.drawLine(QPointF(12, 15), QPointF(12, 20)); break;
    case 318: p.drawLine(QPointF(3, 12), QPointF(21, 12)); dot({12, 12}); break;
    case 319: p.drawLine(QPointF(4, 8), QPointF(20, 8)); p.setPen(QPen(ink, 1.6, Qt::DashLine)); p.drawLine(QPointF(4, 16), QPointF(20, 16)); break;
    // Undo and redo are mirror images around x = 12: undo starts at (6,10) and redo at (18,10),
    // and each ends at (12,19) with an arrowhead at its start.
    case VecadCommandTable::Undo: case VecadCommandTable::Redo: {
        QPainterPath path;
        const bool undo = number == VecadCommandTable::Undo;
        path.moveTo(undo ? 6 : 18, 10);
        path.cubicTo(undo ? 12 : 12, 4, undo ? 22 : 2, 10, 12, 19);
        p.drawPath(path);
        p.drawPolyline(QPolygonF(undo ? QPolygonF({{4, 5}, {6, 10}, {11, 9}}) : QPolygonF({{20, 5}, {18, 10}, {13, 9}})));
        break;
    }
    // A dashed window frame with a magnifier, whose pen is reset to a solid 1.6 line.
    case VecadCommandTable::ZoomWindow: p.setPen(QPen(ink, 1.2, Qt::DashLine)); p.drawRect(QRectF(3, 3, 14, 14));
        p.setPen(QPen(ink, 1.6)); p.drawEllipse(QPointF(15, 15), 4, 4); p.drawLine(QPointF(18, 18), QPointF(22, 22)); break;
    // All six zooms share a magnifier. ZoomIn and ZoomRealtime get a plus, ZoomOut and
    // ZoomSelection a minus, ZoomExtents a square and ZoomPrevious a back chevron.
    case VecadCommandTable::ZoomExtents: case VecadCommandTable::ZoomRealtime: case VecadCommandTable::ZoomIn:
    case VecadCommandTable::ZoomOut: case VecadCommandTable::ZoomPrevious: case VecadCommandTable::ZoomSelection:
        p.drawEllipse(QPointF(10, 10), 6.5, 6.5); p.drawLine(QPointF(15, 15), QPointF(21, 21));
        if (number == VecadCommandTable::ZoomIn || number == VecadCommandTable::ZoomRealtime)
            p.drawLine(QPointF(10, 7), QPointF(10, 13));
        if (number != VecadCommandTable::ZoomExtents && number != VecadCommandTable::ZoomPrevious)
            p.drawLine(QPointF(7, 10), QPointF(13, 10));
        if (number == VecadCommandTable::ZoomExtents)
            p.drawRect(QRectF(7, 7, 6, 6));
        if (number == VecadCommandTable::ZoomPrevious)
            p.drawPolyline(QPolygonF({{12, 7}, {8, 10}, {12, 13}}));
        break;
    case VecadCommandTable::PanRealtime: case VecadCommandTable::PanPoint:
        p.drawLine(QPointF(12, 2), QPointF(12, 22)); p.drawLine(QPointF(2, 12), QPointF(22, 12));
        p.drawPolyline(QPolygonF({{9, 5}, {12, 2}, {15, 5}})); p.drawPolyline(QPolygonF({{9, 19}, {12, 22}, {15, 19}}));
        p.drawPolyline(QPolygonF({{5, 9}, {2, 12}, {5, 15}})); p.drawPolyline(QPolygonF({{19, 9}, {22, 12}, {19, 15}}));
        break;
    case VecadCommandTable::Export: case VecadCommandTable::ExportFloating:
        p.drawRect(QRectF(2, 8, 13, 13));
        p.drawLine(QPointF(2, 14.5), QPointF(15, 14.5)); p.drawLine(QPointF(8.5, 8), QPointF(8.5, 21));
        p.setPen(QPen(accent, 1.8)); p.drawLine(QPointF(21, 3), QPointF(13, 11)); p.drawPolyline(QPolygonF({{13, 6}, {13, 11}, {18, 11}}));
        break;
    case 801: case 802:
        p.drawPolygon(QPolygonF({{12, 3}, {21, 8}, {12, 13}, {3, 8}}));
        p.drawPolyline(QPolygonF({{3, 12}, {12, 17}, {21, 12}})); p.drawPolyline(QPolygonF({{3, 16}, {12, 21}, {21, 16}}));
        break;
    case 804: p.setPen(QPen(ink, 1.6, Qt::DashLine)); p.drawLine(QPointF(3, 8), QPointF(21, 8)); p.setPen(QPen(ink, 1.6, Qt::DashDotLine)); p.drawLine(QPointF(3, 16), QPointF(21, 16)); break;
    case 805: p.setPen(QPen(ink, 1)); p.drawLine(QPointF(3, 6), QPointF(21, 6)); p.setPen(QPen(ink, 2.5)); p.drawLine(QPointF(3, 12), QPointF(21, 12)); p.setPen(QPen(ink, 4)); p.drawLine(QPointF(3, 19), QPointF(21, 19)); break;
    case 807: case 306: p.drawRect(QRectF(4, 3, 16, 18)); for (int y : {8, 12, 16}) p.drawLine(QPointF(7, y), QPointF(17, y)); break;
    case 290: p.drawLine(QPointF(4, 20), QPointF(16, 8)); p.drawRect(QRectF(13, 5, 6, 6)); break;
    case 291: p.drawLine(QPointF(3, 20), QPointF(21, 4)); p.drawPolygon(QPolygonF({{12, 8}, {16, 15}, {8, 15}})); break;
    case 292: p.drawEllipse(QPointF(12, 12), 8, 8); p.drawLine(QPointF(10, 12), QPointF(14, 12)); p.drawLine(QPointF(12, 10), QPointF(12, 14)); break;
    case 293: p.drawLine(QPointF(3, 3), QPointF(21, 21)); p.drawLine(QPointF(21, 3), QPointF(3, 21)); p.drawRect(QRectF(9, 9, 6, 6)); break;
    case 294: p.drawLine(QPointF(3, 20), QPointF(21, 20)); p.drawLine(QPointF(12, 4), QPointF(12, 20)); p.drawRect(QRectF(12, 15, 5, 5)); break;
    case 295: p.drawLine(QPointF(5, 4), QPointF(5, 19)); p.drawLine(QPointF(5, 19), QPointF(20, 19)); break;
    case 952: case 953:
        // Points at 4, 9, 14 and 19 on each axis make a 4×4 grid of 16 dots; grid snap adds a red
        // dot on the grid point (14,14).
        for (int x = 4; x <= 20; x += 5)
            for (int y = 4; y <= 20; y += 5)
                p.drawPoint(QPointF(x, y));
        if (number == 953)
            dot({14, 14});
        break;
    case 963: p.drawRect(QRectF(7, 7, 10, 10)); p.drawLine(QPointF(2, 12), QPointF(22, 12)); p.drawLine(QPointF(12, 2), QPointF(12, 22)); break;
    // Any number without its own picture shows the first character of its caption, for example "文"
    // for 806 "文字类型..."; a number with no row gets empty text.
    default: {
        const VecadCommandTable::Command *c = VecadCommandTable::find(number);
        text(c ? c->caption.left(1) : QString());
        break;
    }
    }
    p.end();
    return QIcon(pixmap);
}

} // namespace

// Icons are painted anew on every call; nothing here caches them.
QIcon VecadCommandTable::icon(int number)
{
    QStyle *style = QApplication::style();
    switch (number) {
    case New: return style->standardIcon(QStyle::SP_FileIcon);
    case Open: return style->standardIcon(QStyle::SP_DialogOpenButton);
    case History: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case Save: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case SaveAs: return style->standardIcon(QStyle::SP_DriveFDIcon);
    case Exit: return style->standardIcon(QStyle::SP_DialogCloseButton);
    // Five print and page numbers share one printer picture, and only PrintPreview adds a
    // magnifier.
    case PrintCmd: case PrintPreview: case PrintSetup: case PageSetup: case PageSetup2: {
        QPixmap pixmap(24, 24);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(30, 60, 120), 1.6));
        p.drawRect(QRectF(3, 9, 18, 9));
        p.drawRect(QRectF(7, 3, 10, 6));
        p.drawRect(QRectF(7, 15, 10, 7));
        if (number == PrintPreview) {
            p.drawEllipse(QPointF(15, 15), 4, 4);
            p.drawLine(QPointF(18, 18), QPointF(22, 22));
        }
        p.end();
        return QIcon(pixmap);
    }
    default: return drawnIcon(number);
    }
}

} // namespace lumora::media::ui
