/*
 * A tool window listing the lines for one key; it emits chosen with the picked line. bind replaces
 * the key and the list. choose hides the window before emitting. edit runs the editTerm hook from
 * editorHooks and rebinds with the lines that hook fills in. updateButtons enables choose only
 * with a current item, and enables edit only when the hook is set.
 */
#include "editor/ui/TValueChooser.h"

#include "editor/ui/EditorHooks.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lumora {

TValueChooser::TValueChooser(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("ValueChooser"));
    setWindowTitle(QStringLiteral("请选择术语"));
    resize(320, 360);
    auto *layout = new QVBoxLayout(this);
    mList = new QListWidget(this);
    mList->setObjectName(QStringLiteral("ValueList"));
    layout->addWidget(mList, 1);
    auto *buttons = new QHBoxLayout;
    mChoose = new QPushButton(QStringLiteral("选取"), this);
    mEdit = new QPushButton(QStringLiteral("编辑"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addWidget(mChoose);
    buttons->addWidget(mEdit);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(mChoose, &QPushButton::clicked, this, &TValueChooser::choose);
    connect(mList, &QListWidget::itemDoubleClicked, this, &TValueChooser::choose);
    connect(mList, &QListWidget::currentRowChanged, this, &TValueChooser::updateButtons);
    connect(mEdit, &QPushButton::clicked, this, &TValueChooser::edit);
    // Close only hides, so the same window and its bound key survive to be shown again by
    // showAtLeftEdge.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    updateButtons();
}

void TValueChooser::bind(const QString &key, const QStringList &lines)
{
    mKey = key;
    mList->clear();
    mList->addItems(lines);
    // After clear there is no current item yet, so choose starts disabled until a row is selected.
    updateButtons();
}

QStringList TValueChooser::lines() const
{
    QStringList out;
    for (int i = 0; i < mList->count(); ++i)
        out << mList->item(i)->text();
    return out;
}

void TValueChooser::showAtLeftEdge()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen the area is an empty QRect, and the window goes to 0, 100.
    const QRect area = screen ? screen->availableGeometry() : QRect();
    move(area.left(), area.top() + 100);
    show();
    raise();
}

void TValueChooser::choose()
{
    QListWidgetItem *item = mList->currentItem();
    if (!item)
        return;
    const QString text = item->text();
    // The window is hidden before emitting, so any slot handling chosen runs with the chooser
    // already closed.
    hide();
    emit chosen(text);
}

void TValueChooser::edit()
{
    const auto &editTerm = editorHooks().editTerm;
    if (!editTerm)
        return;
    QStringList lines;
    // The list changes only when the hook returns true, and the same key is kept; on false the old
    // lines stay.
    if (!editTerm(this, mKey, &lines))
        return;  // the key was found in neither list: nothing happens
    bind(mKey, lines);
}

void TValueChooser::updateButtons()
{
    mChoose->setEnabled(mList->currentItem() != nullptr);
    // This is checked on every call because the hook may be set or cleared after construction.
    mEdit->setEnabled(bool(editorHooks().editTerm));
}

} // namespace lumora
