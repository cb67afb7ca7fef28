/*
 * Shows a rectangle's x, y, height and width in four integer-only line edits and gives them back
 * as a QRect. The constructor fills the boxes from the given geometry and connects the two buttons
 * to accept and reject. geometryValue reads the boxes each time it is called, so the caller reads
 * it after exec returns.
 */
#include "editor/ui/TPictureSizeForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

namespace lumora {

TPictureSizeForm::TPictureSizeForm(const QRect &geometry, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PictureSizeForm"));
    setWindowTitle(QStringLiteral("图片大小(像素)"));
    auto *form = new QFormLayout(this);
    // Each box is a child of the dialog and its validator a child of the box, so Qt deletes both
    // with the dialog. Typing is limited to 0 … 100000; the starting text comes from the geometry.
    const auto box = [this](int value, const char *name) {
        auto *e = new QLineEdit(QString::number(value), this);
        e->setObjectName(QString::fromLatin1(name));
        e->setValidator(new QIntValidator(0, 100000, e));
        return e;
    };
    mLeft = box(geometry.x(), "LeftEdit");
    mTop = box(geometry.y(), "TopEdit");
    mHeight = box(geometry.height(), "HeightEdit");
    mWidth = box(geometry.width(), "WidthEdit");
    form->addRow(QStringLiteral("左："), mLeft);
    form->addRow(QStringLiteral("顶："), mTop);
    form->addRow(QStringLiteral("高："), mHeight);
    form->addRow(QStringLiteral("宽："), mWidth);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确认"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QRect TPictureSizeForm::geometryValue() const
{
    // An empty box converts to 0 through toInt. Width and height are raised to 1: a width box
    // holding "" gives 0, and qMax makes it 1. Left and top may stay 0.
    return QRect(mLeft->text().toInt(), mTop->text().toInt(), qMax(1, mWidth->text().toInt()),
                 qMax(1, mHeight->text().toInt()));
}

} // namespace lumora
