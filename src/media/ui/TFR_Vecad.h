#pragma once

#include <QDialog>

namespace lumora::cell {
class TCell;
}

namespace lumora::media::ui {

// The drawing editor window "Lumora工程资料软件-CAD工具". There is one for the whole program,
// created on the first "插图" of the table editor, kept hidden between uses and freed with the
// main window. Each use hands it the open table (`Cell1`) and shows it modally; the drawing stays
// loaded between uses.
class TFR_Vecad : public QDialog
{
    Q_OBJECT

public:
    // The program's window, created on first use as a child of `mainWindow` (which frees it).
    static TFR_Vecad *instance(QWidget *mainWindow);

    // Sets `Cell1` (none disables the export) and `LastImageId` = -1, then shows the window
    // modally. Returns the dialog's result.
    int showFor(cell::TCell *cell);

    cell::TCell *Cell1 = nullptr;
    int LastImageId = -1;

private:
    explicit TFR_Vecad(QWidget *parent);
};

} // namespace lumora::media::ui
