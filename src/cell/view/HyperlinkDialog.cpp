/*
 * Edits one cell's hyperlink. checkedLink turns the typed text into the stored form, or into an
 * error message. The OK handler calls it first, so a refused link keeps the dialog open. apply
 * then calls it again, and write stores the result with SetCellHyperlink inside a DialogUndoStep.
 * Blank text and the remove button both go through removeLink, which writes an empty link only
 * when the cell has one.
 */
#include "cell/view/HyperlinkDialog.h"

#include "cell/TCell.h"
#include "cell/view/DialogUndoStep.h"
#include "platform/MessageService.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace lumora::cell {

namespace {

constexpr int kMaxLink = 2048;

} // namespace

HyperlinkDialog::HyperlinkDialog(TCell *cell, int col, int row, int sheet, QWidget *parent)
    : QDialog(parent), mCell(cell), mCol(col), mRow(row), mSheet(sheet)
{
    setWindowTitle(QStringLiteral("超级链接"));
    // The edit is preset with the cell's current link. The remove button is enabled only when that
    // link is not empty, and its state is not updated as the user types.
    mLink = new QLineEdit(cell->GetCellHyperlink(col, row, sheet));
    mLink->setMaxLength(kMaxLink);
    mLink->setMinimumWidth(360);
    mLink->setPlaceholderText(QStringLiteral("http://… 或文件路径"));
    mBrowse = new QPushButton(QStringLiteral("浏览(&B)..."));
    connect(mBrowse, &QPushButton::clicked, this, [this] {
        const QString file =
            Msg::openFile(QStringLiteral("选择链接的文件"), QString(), QStringLiteral("所有文件|*.*"));
        // Cancelling the file dialog leaves the typed text as it is; a chosen path is shown with
        // the platform's separators.
        if (!file.isEmpty())
            mLink->setText(QDir::toNativeSeparators(file));
    });
    mRemove = new QPushButton(QStringLiteral("删除链接(&R)"));
    mRemove->setEnabled(!mLink->text().isEmpty());
    connect(mRemove, &QPushButton::clicked, this, [this] {
        removeLink();
        accept();
    });

    auto *row1 = new QHBoxLayout;
    row1->addWidget(mLink, 1);
    row1->addWidget(mBrowse);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("链接到(&L):"), row1);
    form->addRow(QString(), new QLabel(QStringLiteral("按住 Ctrl 单击单元格打开链接")));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->addButton(mRemove, QDialogButtonBox::ResetRole);
    // Blank text skips the check, because apply treats it as removing the link.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        QString error;
        if (!mLink->text().trimmed().isEmpty() && checkedLink(mLink->text(), &error).isEmpty()) {
            Msg::error(error);
            return;
        }
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString HyperlinkDialog::checkedLink(const QString &typed, QString *error)
{
    const QString link = typed.trimmed();
    // Empty text, text longer than kMaxLink after trimming, or text with a line break is refused
    // before any URL parsing.
    if (link.isEmpty() || link.size() > kMaxLink || link.contains(QLatin1Char('\n'))) {
        *error = QStringLiteral("链接地址无效");
        return QString();
    }
    const QUrl url(link);
    const QString scheme = url.scheme().toLower();
    // A one-letter scheme is a drive letter ("C:\…"), a file.
    if (scheme.size() > 1) {
        // A file: URL must name an existing regular file. The link is stored as typed (trimmed),
        // not as the local path.
        if (scheme == QStringLiteral("file")) {
            const QString path = url.toLocalFile();
            if (path.isEmpty() || !QFileInfo(path).isFile()) {
                *error = QStringLiteral("链接的文件不存在:\n%1").arg(path.isEmpty() ? link : path);
                return QString();
            }
            return link;
        }
        const QStringList allowed{QStringLiteral("http"), QStringLiteral("https"),
                                  QStringLiteral("ftp"), QStringLiteral("mailto")};
        // A mailto address needs a path part and the other schemes need a host, so "http:" alone
        // is refused.
        const bool addressed = scheme == QStringLiteral("mailto") ? !url.path().isEmpty()
                                                                  : !url.host().isEmpty();
        if (!allowed.contains(scheme) || !url.isValid() || !addressed) {
            *error = QStringLiteral("链接地址无效:\n%1").arg(link);
            return QString();
        }
        return link;
    }
    if (link.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        return QStringLiteral("http://") + link;
    if (!QFileInfo(QDir::fromNativeSeparators(link)).isFile()) {
        *error = QStringLiteral("链接的文件不存在:\n%1").arg(link);
        return QString();
    }
    return link;
}

bool HyperlinkDialog::write(const QString &link)
{
    // One undo step wraps the single write; mChanged is 1 only when finish() reports true.
    DialogUndoStep step(mCell, QStringLiteral("HyperlinkDlg"));
    mCell->SetCellHyperlink(mCol, mRow, mSheet, link);
    mChanged = step.finish() ? 1 : 0;
    return mChanged;
}

int HyperlinkDialog::apply()
{
    mChanged = 0;
    // Blank text means remove the link, not an error.
    if (mLink->text().trimmed().isEmpty())
        return removeLink();
    QString error;
    const QString link = checkedLink(mLink->text(), &error);
    if (link.isEmpty()) {
        Msg::error(error);
        return 0;
    }
    return write(link) ? 1 : 0;
}

int HyperlinkDialog::removeLink()
{
    mChanged = 0;
    // When the cell has no link, nothing is written and no undo step is opened.
    if (mCell->GetCellHyperlink(mCol, mRow, mSheet).isEmpty())
        return 0;
    return write(QString()) ? 1 : 0;
}

} // namespace lumora::cell
