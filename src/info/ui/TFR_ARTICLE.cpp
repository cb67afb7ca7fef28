/*
 * Builds the clause viewer and fills it. ShowClause looks a key up in the information service.
 * load puts the text lines into the memo and the table document into a read-only sheet, and
 * decides which panels show. The dialog is a local object of ShowClause, so each call builds, runs
 * and destroys its own modal viewer.
 */
#include "info/ui/TFR_ARTICLE.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "info/TInfoServer.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace lumora {

TFR_ARTICLE::TFR_ARTICLE(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFR_ARTICLE"));
    setWindowTitle(QStringLiteral("条文库"));
    resize(720, 520);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    memoPanel = Memo1;
    Cell1 = new cell::CellView(nullptr, this);
    Cell1->setObjectName(QStringLiteral("Cell1"));
    // The sheet is read-only from construction, so it cannot be edited even before any document is
    // loaded.
    Cell1->cell()->WorkbookReadonly = true;
    tablePanel = Cell1;
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(memoPanel);
    split->addWidget(tablePanel);
    // Index 1 is the table panel, which gets twice the memo's stretch when both panels show.
    split->setStretchFactor(1, 2);

    okButton = new QPushButton(QStringLiteral("确定"), this);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TFR_ARTICLE::~TFR_ARTICLE() = default;

bool TFR_ARTICLE::load(const QStringList &lines, const QByteArray &document)
{
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    cell::TCell *table = Cell1->cell();
    // The sheet is reset to one cell before reading, so nothing of an earlier load survives. A
    // document that fails to read leaves that empty sheet.
    table->ResetContent();
    table->SetCols(1, 0);
    table->SetRows(1, 0);
    bool hasTable = false;
    if (!document.isEmpty() && table->ReadFromBuffer(document) > 0) {
        // Set again after the read, so the loaded workbook is read-only whatever the read left in
        // the flag.
        table->WorkbookReadonly = true;
        // A current sheet of a single row counts as no table.
        hasTable = table->GetRows(table->GetCurSheet()) > 1;
    }
    const bool hasText = !lines.isEmpty();
    memoPanel->setVisible(hasText);
    tablePanel->setVisible(hasTable);
    return hasText || hasTable;
}

bool TFR_ARTICLE::ShowClause(TInfoServer &info, const QString &key, QWidget *parent)
{
    QStringList lines;
    QByteArray document;
    // A blank or whitespace-only key fails before any lookup, and the lookup itself uses the
    // trimmed key.
    if (key.trimmed().isEmpty() || !info.FindInfoValue(QStringLiteral("3"), key.trimmed(), 0, &lines, &document))
        return false;
    TFR_ARTICLE viewer(parent);
    // When load finds neither text nor a table, false is returned and no empty dialog is shown.
    if (!viewer.load(lines, document))
        return false;
    viewer.exec();
    return true;
}

} // namespace lumora
