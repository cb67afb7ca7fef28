/*
 * Dialog that edits three descriptive texts of a template library through TemplateLibraryInfo. The
 * constructor fills the edits from the library when its connection is open and the read succeeds,
 * and confirm writes all three back. The connection is held by reference, so it must outlive the
 * dialog.
 */
#include "store/ui/TFRModuleinfoForm1.h"

#include "platform/MessageService.h"
#include "platform/db/Connection.h"
#include "store/TemplateLibraryInfo.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

TFRModuleinfoForm1::TFRModuleinfoForm1(db::Connection &library, QWidget *parent)
    : QDialog(parent), mLibrary(library)
{
    setObjectName(QStringLiteral("FRModuleinfoForm1"));
    setWindowTitle(QStringLiteral("设置"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    for (QLineEdit *edit : {Edit1, Edit2, Edit3})
        edit->setMinimumWidth(260);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("模板名称"), Edit1);
    form->addRow(QStringLiteral("适用地区"), Edit2);
    form->addRow(QStringLiteral("模板年份"), Edit3);
    OkButton = new QPushButton(QStringLiteral("确认(&O)"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &TFRModuleinfoForm1::confirm);

    TemplateLibraryInfo info;
    // On a closed connection or a failed read, the edits stay empty and no error is shown.
    if (mLibrary.isOpen() && info.read(mLibrary)) {
        Edit1->setText(info.ModelName);
        Edit2->setText(info.RegionName);
        Edit3->setText(info.ModelYear);
    }
}

void TFRModuleinfoForm1::confirm()
{
    // With the connection closed, the click does nothing and the dialog stays open.
    if (!mLibrary.isOpen())
        return;
    TemplateLibraryInfo info;
    info.ModelName = Edit1->text();
    info.RegionName = Edit2->text();
    info.ModelYear = Edit3->text();
    QString error;
    if (!info.write(mLibrary, &error)) {
        // The no-row error is shown as a hint and closes the dialog as rejected. Any other write
        // error is reported and leaves the dialog open with its texts for another try; only a
        // successful write accepts it.
        if (error == TemplateLibraryInfo::noRowMessage()) {
            Msg::hint(error);
            reject();
        } else {
            Msg::error(QStringLiteral("Error in TFRModuleinfoForm1\n") + error);
        }
        return;
    }
    Msg::message(QStringLiteral("已更新设置在下次进入系统后生效"));
    accept();
}

} // namespace lumora
