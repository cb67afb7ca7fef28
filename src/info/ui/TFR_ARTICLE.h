#pragma once

#include <QByteArray>
#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace lumora {

class TInfoServer;

namespace cell {
class CellView;
}

// The clause viewer "条文库": a clause's text lines in a memo and, when the clause carries a table
// document of more than one row, that table in a read-only sheet below. Without a table the memo
// fills the window; without text lines only the table shows. Nothing is ever written back.
class TFR_ARTICLE : public QDialog
{
    Q_OBJECT

public:
    explicit TFR_ARTICLE(QWidget *parent = nullptr);
    ~TFR_ARTICLE() override;

    // Fills the panels; true when there is something to show. A damaged document is left out.
    bool load(const QStringList &lines, const QByteArray &document);

    // Looks the clause up in the clause library (kind "3") and shows the viewer modally when it
    // has something to show; false (nothing shown) otherwise.
    static bool ShowClause(TInfoServer &info, const QString &key, QWidget *parent = nullptr);

    QPlainTextEdit *Memo1 = nullptr;
    cell::CellView *Cell1 = nullptr;
    QWidget *memoPanel = nullptr;
    QWidget *tablePanel = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
};

} // namespace lumora
