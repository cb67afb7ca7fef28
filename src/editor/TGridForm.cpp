#include "editor/TGridForm.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace lumora {

namespace {

QWidget *notePage(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setObjectName(name);
    return label;
}

} // namespace

TGridForm::TGridForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GridForm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mPages = new QStackedWidget(this);
    layout->addWidget(mPages);

    mPages->addWidget(notePage(QStringLiteral("在左边的目录树中选择一个表格开始填写。\n"
                                              "离开表格或保存工程时，表格自动存入工程。"),
                               QStringLiteral("TipsTabSheet1")));
    mPages->addWidget(notePage(QString(), QStringLiteral("TabSheet1")));
    mPages->addWidget(notePage(QStringLiteral("网页文档暂不能在此显示。"),
                               QStringLiteral("WebBrowser_TabSheet")));
    mPages->addWidget(notePage(QStringLiteral("图片暂不能在此显示。"),
                               QStringLiteral("ShowPic_TabSheet")));
    mPages->addWidget(notePage(QString(), QStringLiteral("Empty_TabSheet")));
    mCellView = new cell::CellView(nullptr, mPages);
    mCellView->setObjectName(QStringLiteral("Cell_TabSheet"));
    mPages->addWidget(mCellView);
    mPages->addWidget(notePage(QStringLiteral("嵌入文档暂不能在此显示。"),
                               QStringLiteral("OLE_TabSheet")));
    mPages->setCurrentIndex(TipsTabSheet1);
}

TGridForm::~TGridForm() = default;

void TGridForm::ActivePage(int index)
{
    if (index < 0 || index >= PageCount || index == mPages->currentIndex())
        return;
    mPages->setCurrentIndex(index);
}

int TGridForm::activePageIndex() const
{
    return mPages->currentIndex();
}

cell::TCell *TGridForm::cell() const
{
    return mCellView->cell();
}

} // namespace lumora
