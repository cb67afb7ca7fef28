#pragma once

#include "numbering/NumberingCatalogue.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace lumora {

namespace db {
class Connection;
}

// What the new-table dialog gives back for a numbered table.
struct TBianHaoResult {
    QString BianHao;      // the composed number
    int LeibieId = 0;     // category ID, 0 when none
    QString Leibie;       // the category's full name, "B" when none
    QString FenBu;        // sub-divisional work
    int FenBuID = 0;
    int Vid = 0;
    QString ZiFenBu;      // sub-part
    int ziFenBuID = 0;
    int ZiVid = 0;
};

// The new-table dialog "新建表格": the table's name (资料名称, 资料表式), an optional example table
// and, for numbered templates, the parts of the document number: sub-divisional work and its
// sub-part, category, a sequence number of three digits and a free suffix, read from the
// numbering catalogue of the working library. The dialog writes nothing; the caller reads the
// results after OK.
class TFROnlyFileGetSerialNumber : public QDialog
{
    Q_OBJECT

public:
    explicit TFROnlyFileGetSerialNumber(QWidget *parent = nullptr);

    // Writing puts the proposed name into both name fields; reading gives 资料名称, or
    // 资料表式 when the first is blank.
    void setNodecaption(const QString &name);
    QString Nodecaption() const;
    void hideNumberGroupBox(bool show);
    // Fills the numbering lists from `library`: works of group `AUid` (-300, -400), the
    // category groups (-337); `ATableType` (the template's folder, upper-cased) preselects the
    // category group of its first character and the category of its first two.
    void Bulid(db::Connection &library, const QString &ATableType, int AUid);
    // The example list: "不使用范例表单" first, then (name, ID) entries.
    void setExamples(const QList<QPair<QString, int>> &examples);
    int GetSelectFileID() const;
    TBianHaoResult GetBianHao() const;
    // The number as it would be composed now (empty after 取消).
    QString BianHao() const { return mBianHao; }
    // "确定(&O)": refuses a blank 资料名称 (the caption asks for it), else composes the number
    // and accepts.
    void confirm();

    QLineEdit *NameEdit = nullptr;     // 资料名称
    QLineEdit *FormEdit = nullptr;     // 资料表式
    QComboBox *ExampleBox = nullptr;
    QGroupBox *NumberGroup = nullptr;
    QComboBox *WorkBox = nullptr;      // 分部工程代号
    QComboBox *SubPartBox = nullptr;   // 子分部工程代号
    QComboBox *GroupBox = nullptr;     // category group (hidden)
    QComboBox *CategoryBox = nullptr;  // 类别
    QSpinBox *SequenceBox = nullptr;   // 顺序号(3位)
    QLineEdit *SuffixEdit = nullptr;   // 附加
    QPushButton *SpecialButton = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void workChosen(int index);
    void groupChosen(int index);
    void composeNow();
    static TItemDate itemOf(const QComboBox *box);

    db::Connection *mLibrary = nullptr;
    QString mBianHao;
};

} // namespace lumora
