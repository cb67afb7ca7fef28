#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace lumora {

namespace cell {
class TCell;
} // namespace cell

// "工具栏": "显示工具栏" with "常用工具栏", "格式工具栏", "辅助工具栏", each showing or hiding its
// toolbar at once and starting with what the toolbar shows (a missing toolbar: unticked and
// disabled). "关 闭" closes.
class TViewToolbarFrm : public QDialog
{
    Q_OBJECT

public:
    TViewToolbarFrm(QWidget *toolBar1, QWidget *toolBar2, QWidget *toolBar3, QWidget *parent = nullptr);
    QCheckBox *box(int index) const { return mBoxes[index]; }

private:
    QCheckBox *mBoxes[3] = {};
};

} // namespace lumora
