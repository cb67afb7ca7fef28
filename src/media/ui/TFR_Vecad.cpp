#include "media/ui/TFR_Vecad.h"

#include <QPointer>

namespace lumora::media::ui {

namespace {
QPointer<TFR_Vecad> gInstance;
}

TFR_Vecad::TFR_Vecad(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Lumora工程资料软件-CAD工具"));
}

TFR_Vecad *TFR_Vecad::instance(QWidget *mainWindow)
{
    if (!gInstance)
        gInstance = new TFR_Vecad(mainWindow);
    return gInstance;
}

int TFR_Vecad::showFor(cell::TCell *cell)
{
    Cell1 = cell;
    LastImageId = -1;
    return exec();
}

} // namespace lumora::media::ui
