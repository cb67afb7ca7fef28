#pragma once

#include "batch/BatchRunner.h"

#include <QDialog>

class QRadioButton;

namespace lumora {
class TInfoServer;
}

namespace lumora::batch {

class BatchHost;

// "刷新工程信息到表格": brings the project information into tables filled earlier
// (RefreshInfoJob), over "当前表格", "仅同级目录表格", "包含下级目录表格" or "全部表格" (tables
// only, never folders), either only the empty cells or every information cell.
class TFRresBase : public QDialog
{
    Q_OBJECT

public:
    TFRresBase(BatchHost &host, TInfoServer &info, QWidget *parent = nullptr);

    // "确定": runs the refresh and shows its summary ("没有可操作节点!" for an empty list).
    BatchSummary refresh();

    QRadioButton *RbCurrent = nullptr;
    QRadioButton *RbSiblings = nullptr;
    QRadioButton *RbSubtree = nullptr;
    QRadioButton *RbAll = nullptr;
    QRadioButton *RbOnlyEmpty = nullptr; // 只刷新基本单元格
    QRadioButton *RbOverwrite = nullptr; // 刷新全部单元格,如原单元有内容也覆盖

    void accept() override;

private:
    BatchHost &mHost;
    TInfoServer &mInfo;
};

} // namespace lumora::batch
