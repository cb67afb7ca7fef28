#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lumora::batch {

class BatchHost;

// "批量修改名称": names the nodes of the chosen scope of the current tree with a running number
// (RenameAll). Made once by the tree window and reused, not modal. Refused fields are named;
// captions change only for names stored.
class TFRRenameAll : public QDialog
{
    Q_OBJECT

public:
    explicit TFRRenameAll(BatchHost &host, QWidget *parent = nullptr);

    // "开始(&A)": the number of nodes renamed, -1 when nothing was stored.
    int start();

    QLineEdit *EdName = nullptr;   // 名称
    QLineEdit *EdBase = nullptr;   // 基数
    QLineEdit *EdStep = nullptr;   // 增幅
    QLineEdit *EdSuffix = nullptr; // 后缀
    QComboBox *CbPattern = nullptr; // 格式
    QComboBox *CbScope = nullptr;   // 搜索范围
    QPushButton *BtStart = nullptr;

private:
    BatchHost &mHost;
};

} // namespace lumora::batch
