#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace lumora {

namespace db {
class Connection;
}

// "选择组卷位置": the volume positions of a template library (T_Volume) as a tree, whatever the
// order of its rows, siblings by SortNo. OK is enabled while a position is focused.
class TFRSelectFenXiangForm : public QDialog
{
    Q_OBJECT

public:
    explicit TFRSelectFenXiangForm(QWidget *parent = nullptr);

    // Reads the positions of `library`; false (the user told) when they cannot be read.
    bool BuildTree(db::Connection &library);

    // The focused position: its T_Volume ID (0: none) and name.
    int positionId() const;
    QString positionName() const;

    QTreeWidget *TV = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;
};

} // namespace lumora
