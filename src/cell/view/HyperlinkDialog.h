#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace lumora::cell {

class TCell;

// The hyperlink dialog of the control ("超级链接") for one cell: the link is a web address
// (http, https, ftp, mailto) or a file, typed or chosen with "浏览..."; "删除链接" removes the
// cell's link. A file that does not exist, an address of another kind or an over-long link is
// refused with a message. Writing is one undo step.
class HyperlinkDialog : public QDialog
{
    Q_OBJECT

public:
    HyperlinkDialog(TCell *cell, int col, int row, int sheet, QWidget *parent = nullptr);

    // Checks and writes the typed link (an empty one removes the link); 1 when the document
    // changed. A refused link writes nothing (and says why).
    int apply();
    // Removes the cell's link; 1 when it had one.
    int removeLink();
    int changed() const { return mChanged; }
    QLineEdit *linkEdit() const { return mLink; }
    QPushButton *browseButton() const { return mBrowse; }
    QPushButton *removeButton() const { return mRemove; }

    // The link as it will be stored, or an empty text with `error` set for a refused one.
    static QString checkedLink(const QString &typed, QString *error);

private:
    bool write(const QString &link);

    TCell *mCell;
    int mCol, mRow, mSheet;
    int mChanged = 0;
    QLineEdit *mLink = nullptr;
    QPushButton *mBrowse = nullptr;
    QPushButton *mRemove = nullptr;
};

} // namespace lumora::cell
