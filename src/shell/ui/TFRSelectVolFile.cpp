/*
 * Lets the user choose one template among paths given by the caller: templatesIn gathers the
 * candidate files of a folder, the constructor lists them with the first made current, and
 * selectedFile reads the current row once exec() has returned. Both 确定 and a double click on an
 * item close with Accepted, so the caller checks the result of exec() before reading the choice.
 */
#include "shell/ui/TFRSelectVolFile.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

TFRSelectVolFile::TFRSelectVolFile(const QStringList &files, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFRSelectVolFile"));
    setWindowTitle(QStringLiteral("选择组卷目录模板文件"));
    mList = new QListWidget(this);
    mList->setObjectName(QStringLiteral("ListBox1"));
    mList->addItems(files);
    // With row 0 current, 确定 without any click still yields the first file; an empty list has no
    // current item, and selectedFile then returns an empty string.
    if (mList->count() > 0)
        mList->setCurrentRow(0);
    mList->setMinimumWidth(480);

    auto *note = new QLabel(QStringLiteral("    选择组卷目录文件为模板新建工程,生成工程后在工程目录树中选择表格，在鼠标右击菜单中"
                                           "\"基于此表快速增加表格\",即可按组卷方式做表。"),
                            this);
    note->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mList);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

QStringList TFRSelectVolFile::templatesIn(const QString &folder)
{
    QStringList out;
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &f : files) {
        // The suffix is compared without regard to case, so both x.psm and x.PSM qualify.
        if (f.suffix().compare(QLatin1String("psm"), Qt::CaseInsensitive) == 0)
            out << f.absoluteFilePath();
    }
    return out;
}

QString TFRSelectVolFile::selectedFile() const
{
    const QListWidgetItem *item = mList->currentItem();
    return item ? item->text() : QString();
}

} // namespace lumora
