// A window with the quality record form being edited, for looking at the grid under a real X
// server (Xvfb) rather than the offscreen platform:
//   Xvfb :98 -screen 0 1280x800x24 & DISPLAY=:98 ./cell_view_showcase [shot.png] [ms]
// The window grabs itself into shot.png (when given) and quits after `ms` milliseconds.
// With a name ending in .pdf it writes the form as PDF instead, without a window.
#include "FormFixture.h"

#include "cell/TCell.h"
#include "cell/render/CellExport.h"
#include "cell/view/CellEditor.h"
#include "cell/view/CellView.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTimer>

using namespace lumora::cell;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TCell cell;
    lumora::test::buildQualityForm(cell);
    cell.InsertSheet(1, 1);
    cell.SetSheetLabel(0, QStringLiteral("检验批记录"));
    cell.SetSheetLabel(1, QStringLiteral("附表"));
    cell.SetCellTip(4, 3, 0, QStringLiteral("实测值的说明"));
    cell.RdonlyCellColor = 0xE0E0E0;
    if (argc > 1 && QString::fromLocal8Bit(argv[1]).endsWith(QLatin1String(".pdf"))) {
        QString error;
        const bool ok = exportBookToPdf(cell.book(), QString::fromLocal8Bit(argv[1]), -1, &error);
        if (!ok)
            qWarning("%s", qPrintable(error));
        return ok ? 0 : 1;
    }
    CellView view(&cell);
    view.setWindowTitle(QStringLiteral("Lumora"));
    view.setGeometry(0, 0, 1200, 700);
    view.show();
    view.setZoom(125);

    const QString shot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int ms = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3000;
    QTimer::singleShot(300, &view, [&] {
        // A range selected, and its first cell being typed into through the input method.
        view.moveTo(2, 8);
        view.setSelection(CellRange{2, 8, 4, 8});
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("符合设计要求"));
        QApplication::sendEvent(view.viewport(), &typed);
    });
    QTimer::singleShot(qMax(600, ms - 200), &view, [&] {
        if (!shot.isEmpty())
            view.window()->grab().save(shot);
    });
    QTimer::singleShot(qMax(800, ms), &app, &QApplication::quit);
    return app.exec();
}
