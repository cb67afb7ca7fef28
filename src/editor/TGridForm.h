#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace lumora {

namespace cell {
class CellView;
class TCell;
} // namespace cell

// The table editor window: one page at a time of a stack whose tab headers are never shown.
// Pages by index: 0 tips, 1 never shown, 2 web page, 3 picture, 4 empty, 5 the table
// (a CellView over its own TCell), 6 embedded document. Only the tips, empty and table pages
// have content so far; the others show a short note.
class TGridForm : public QWidget
{
    Q_OBJECT

public:
    enum Page {
        TipsTabSheet1 = 0,
        TabSheet1 = 1,
        WebBrowser_TabSheet = 2,
        ShowPic_TabSheet = 3,
        Empty_TabSheet = 4,
        Cell_TabSheet = 5,
        OLE_TabSheet = 6,
        PageCount = 7
    };

    explicit TGridForm(QWidget *parent = nullptr);
    ~TGridForm() override;

    // Shows page `index` when it is valid and not already shown.
    void ActivePage(int index);
    int activePageIndex() const;

    cell::CellView *cellView() const { return mCellView; }
    cell::TCell *cell() const;

    // The tree node whose document the table page holds (-1: none).
    int FID = -1;
    int FNodeType = 0;

private:
    QStackedWidget *mPages = nullptr;
    cell::CellView *mCellView = nullptr;
};

} // namespace lumora
