// The control's format and find dialogs over the quality record form, for looking at them
// under a real X server (Xvfb) rather than the offscreen platform:
//   xvfb-run -a -s "-screen 0 1280x800x24" ./cell_dialogs_showcase <folder>
// It writes the screen with the format dialog on each of its pages (c-format-1.png …) and with
// the find and replace dialog after "全部查找" (c-find.png) into the folder, then quits.
#include "FormFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellPropertyDialog.h"
#include "cell/view/CellView.h"
#include "cell/view/FindReplaceDialog.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

using namespace lumora::cell;

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void shoot(const QString &path)
{
    QApplication::primaryScreen()->grabWindow(0).save(path);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    TCell cell;
    lumora::test::buildQualityForm(cell);
    CellView view(&cell);
    view.setWindowTitle(QStringLiteral("Lumora"));
    view.setGeometry(0, 0, 1200, 700);
    view.show();
    settle(300);
    view.moveTo(2, 3);
    view.setSelection(CellRange{2, 3, 4, 5});

    {
        CellPropertyDialog dialog(&cell, &view);
        dialog.show();
        dialog.move(200, 120);
        for (int page = 0; page < dialog.pages()->count(); ++page) {
            dialog.pages()->setCurrentIndex(page);
            settle(300);
            shoot(QStringLiteral("%1/c-format-%2.png").arg(folder).arg(page + 1));
        }
    }
    {
        FindReplaceDialog dialog(&view, true, &view);
        dialog.show();
        dialog.move(300, 150);
        dialog.findEdit()->setText(QStringLiteral("合格"));
        dialog.replaceEdit()->setText(QStringLiteral("符合要求"));
        dialog.findAll();
        settle(300);
        shoot(folder + QStringLiteral("/c-find.png"));
    }
    return 0;
}
