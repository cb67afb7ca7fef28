/*
 * Builds and runs the region footer dialog. The constructor makes sure the library has the region
 * table, fills the region list from it with no region chosen, and sets the position box from the
 * settings. Choosing a region loads its footer text from the library into the edit, where the user
 * may change it. Apply writes the position and the edited text to the settings through
 * RegionFooters and closes the dialog; Cancel closes it without writing anything.
 */
#include "shell/ui/TFRAreDataSet.h"

#include "base/TAppIni.h"
#include "platform/MessageService.h"
#include "store/RegionFooters.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

TFRAreDataSet::TFRAreDataSet(db::Connection &library, TAppIni &ini, QWidget *parent)
    : QDialog(parent), mLibrary(library), mIni(ini)
{
    setObjectName(QStringLiteral("FRAreDataSet"));
    setWindowTitle(QStringLiteral("地区特性设置"));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(280);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The three entries follow the order of RegionFooters::Position values, because the box index
    // is cast to and from that enum.
    ComboBox2->addItems({QStringLiteral("靠左"), QStringLiteral("居中"), QStringLiteral("靠右")});
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("选择地区类型:"), ComboBox1);
    form->addRow(QStringLiteral("页脚位置:"), ComboBox2);
    form->addRow(QStringLiteral("页脚内容:"), Edit1);

    auto *note = new QLabel(QStringLiteral("注意: 地区类型决定新建表格的页脚(如\"***监制\"), "
                                           "请慎重选择地区类型, 选定后按 \"应用\" 键."),
                            this);
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);

    ApplyButton = new QPushButton(QStringLiteral("应用(&Y)"), this);
    ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
    ApplyButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("取消(&C)"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ApplyButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);

    RegionFooters footers(mLibrary);
    QString error;
    // A failure here is reported but does not stop the dialog; it still opens and lists whatever
    // regions can be read.
    if (!footers.ensureTable(&error))
        Msg::error(QStringLiteral("Error in TFRAreDataSet\n") + error);
    // The error is cleared so that the check after regions() sees only that call's failure.
    error.clear();
    const QStringList regions = footers.regions(&error);
    if (!error.isEmpty())
        Msg::error(QStringLiteral("Error in TFRAreDataSet\n") + error);
    ComboBox1->addItems(regions);
    // No region starts selected, so the footer edit stays empty until the user picks one; because
    // the connect comes later, this -1 fires no regionChosen.
    ComboBox1->setCurrentIndex(-1);
    ComboBox2->setCurrentIndex(int(RegionFooters::positionOf(mIni)));

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFRAreDataSet::regionChosen);
    connect(ApplyButton, &QPushButton::clicked, this, &TFRAreDataSet::apply);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TFRAreDataSet::regionChosen(int index)
{
    // Index -1 means the list has no current item, so there is no footer to load.
    if (index < 0)
        return;
    QString error;
    // A fresh RegionFooters over the same library reads the chosen region's footer; the edit takes
    // whatever footerOf returns, even when it also reports an error.
    Edit1->setText(RegionFooters(mLibrary).footerOf(ComboBox1->itemText(index), &error));
    if (!error.isEmpty())
        Msg::error(QStringLiteral("Error in TFRAreDataSet\n") + error);
}

void TFRAreDataSet::apply()
{
    // qBound keeps the cast inside the three positions; for example, an index of -1 becomes 0,
    // which is 靠左.
    RegionFooters::apply(mIni, RegionFooters::Position(qBound(0, ComboBox2->currentIndex(), 2)), Edit1->text());
    accept();
}

} // namespace lumora
