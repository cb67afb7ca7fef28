// The grid's editing commands under a real X server, for screenshots:
//   xvfb-run -a -s "-screen 0 1280x800x24" ./cell_commands_showcase <border|float|spill> out.png
// border: column C's border dragged in the label row (one picture during the drag, one after);
// float: the floating picture resized by its corner handle, a second one added with Ctrl+click;
// spill: long texts spilling left, right and both ways, one stopped by a filled cell, a link,
// page breaks shown; with a name ending in .pdf the same sheet is written as PDF.
#include "FormFixture.h"

#include "cell/TCell.h"
#include "cell/render/CellExport.h"
#include "cell/view/CellView.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace lumora::cell;

namespace {

void addSpillTexts(TCell &cell)
{
    const int red = cell.FindColorIndex(0x0000C0, 1);
    const int yellow = cell.FindColorIndex(0x99FFFF, 1);
    cell.SetCellString(1, 11, 0, QStringLiteral("左对齐的长文字流入右边的空单元格"));
    cell.SetCellAlign(1, 11, 0, 1 | 32);
    cell.SetCellBackColor(2, 11, 0, yellow);
    cell.SetCellString(6, 12, 0, QStringLiteral("右对齐的长文字流入左边的空单元格"));
    cell.SetCellAlign(6, 12, 0, 2 | 32);
    cell.SetCellString(3, 13, 0, QStringLiteral("居中的长文字向两边流出"));
    cell.SetCellAlign(3, 13, 0, 4 | 32);
    cell.SetCellTextColor(3, 13, 0, red);
    cell.SetCellString(1, 14, 0, QStringLiteral("遇到有内容的单元格就截断显示的长文字"));
    cell.SetCellString(3, 14, 0, QStringLiteral("已填"));
    cell.SetRangeBorder(1, 11, 6, 14, 0, 1, -1);
    cell.SetCellString(1, 15, 0, QStringLiteral("规范全文"));
    cell.SetCellHyperlink(1, 15, 0, QStringLiteral("https://example.org/"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("spill");
    const QString shot = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    TCell cell;
    lumora::test::buildQualityForm(cell);
    cell.SetRows(20, 0);
    cell.SetCols(9, 0);
    cell.SetSheetLabel(0, QStringLiteral("检验批记录"));
    if (mode == QLatin1String("spill"))
        addSpillTexts(cell);
    if (shot.endsWith(QLatin1String(".pdf"))) {
        QString error;
        const bool ok = exportBookToPdf(cell.book(), shot, 0, &error);
        if (!ok)
            qWarning("%s", qPrintable(error));
        return ok ? 0 : 1;
    }
    if (mode == QLatin1String("spill")) {
        cell.SetColPageBreak(4, 0, true);
        cell.SetRowPageBreak(13, 0, true);
        cell.ShowPageBreak(true);
    }
    CellView view(&cell);
    view.setWindowTitle(QStringLiteral("Lumora"));
    view.setGeometry(0, 0, 1100, 680);
    view.show();
    view.setZoom(100);
    QWidget *vp = view.viewport();
    auto save = [&](const QString &suffix) {
        if (shot.isEmpty())
            return;
        QString name = shot;
        name.insert(name.lastIndexOf(u'.'), suffix);
        view.window()->grab().save(name);
    };

    QTimer::singleShot(400, &view, [&] {
        if (mode == QLatin1String("border")) {
            const QRect c = view.cellRectInViewport(3, 3);
            const QPoint border(c.right() + 1, 8);
            QTest::mouseMove(vp, border);
            QTest::mousePress(vp, Qt::LeftButton, {}, border);
            QTest::mouseMove(vp, border + QPoint(40, 0));
            QTest::mouseMove(vp, border + QPoint(80, 0));
            save(QStringLiteral("-dragging"));
            QTest::mouseRelease(vp, Qt::LeftButton, {}, border + QPoint(80, 0));
            QTest::mouseMove(vp, border + QPoint(80, 0));
        } else if (mode == QLatin1String("float")) {
            int x = 0, y = 0, w = 0, h = 0;
            cell.GetFloatImagePos(0, QStringLiteral("seal"), x, y, w, h);
            const QPoint origin = view.cellRectInViewport(1, 1).topLeft();
            QTest::mouseClick(vp, Qt::LeftButton, {}, origin + QPoint(x + w / 2, y + h / 2));
            const QPoint corner = origin + QPoint(x + w, y + h);
            QTest::mousePress(vp, Qt::LeftButton, {}, corner);
            QTest::mouseMove(vp, corner + QPoint(30, 20));
            QTest::mouseMove(vp, corner + QPoint(60, 40));
            save(QStringLiteral("-dragging"));
            QTest::mouseRelease(vp, Qt::LeftButton, {}, corner + QPoint(60, 40));
            const int ring = cell.GetCellImageIndex(4, 6, 0);
            cell.SetCellFloatImage(2, 10, 0, QStringLiteral("stamp"), ring);
            cell.MoveFloatImage(0, QStringLiteral("stamp"), 60, 330, 48, 48);
            QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier,
                              origin + QPoint(60 + 24, 330 + 24));
        }
    });
    QTimer::singleShot(1200, &view, [&] { save(QString()); });
    QTimer::singleShot(1500, &app, &QApplication::quit);
    return app.exec();
}
