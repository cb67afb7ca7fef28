#pragma once

#include <QList>
#include <QString>

namespace lumora::cell {
class TCell;
}

namespace lumora {

// The volume table of contents: the installed form "组卷目录表.cll" filled with the titles of a
// volume's documents. The form marks its cells by notes on sheet 0: "序号" (the number column and
// the first data row), "文件题名" (the title column), "结尾" (the last data row), and optionally
// "页码" (the page-number cell, "共%d页 第%d页"), "备注" (the remark column) and "页次" (the page
// column). The editor (one undo step) and the hand-over package fill it through the same routine.
class VolumeContents
{
public:
    struct Entry {
        QString title;       // 文件题名
        int nodeType = 0;    // type 7 folders get "目录" as their remark
        int firstPage = 0;   // 页次: page of the volume PDF where the document starts; 0: none
        QString remark;      // written into 备注 when not empty (e.g. "附件"); else "目录" for type 7
    };

    // Checks the form held by `cell` before anything is added or written: the required notes are
    // present and a page holds at least one row. False with "目录表格式不正确,缺少单元格定义:%s".
    static bool checkForm(const cell::TCell &cell, QString *error);

    // Fills the form with `entries`: as many sheets as the entries need ("1", "2", …), running
    // numbers across pages, the page-number cell of each sheet, sheet 0 current.
    static bool fill(cell::TCell &cell, const QList<Entry> &entries, QString *error);
};

} // namespace lumora
