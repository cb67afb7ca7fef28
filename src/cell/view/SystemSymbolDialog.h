#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace lumora::cell {

// The system symbol dialog of the control ("插入系统符号"): symbols in pages (mathematics,
// units, Greek letters, numbered signs, Roman numerals) as a grid of buttons-like cells. A
// click chooses a symbol, a double click or OK closes with it; symbol() is the choice (empty
// when none).
class SystemSymbolDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SystemSymbolDialog(QWidget *parent = nullptr);

    QString symbol() const { return mSymbol; }
    // Chooses a symbol as a click does (page, row, column of the grid); false outside it.
    bool choose(int page, int row, int col);
    QTabWidget *pages() const { return mPages; }
    // Every symbol offered, page by page, in grid order.
    static QStringList symbols(int page);
    static int pageCount();

private:
    QTabWidget *mPages = nullptr;
    QString mSymbol;
    QLabel *mChosen = nullptr;
    QPushButton *mOk = nullptr;
};

} // namespace lumora::cell
