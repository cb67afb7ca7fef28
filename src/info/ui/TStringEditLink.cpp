/*
 * Edits one tree cell's text in place through a single one-line box that is a child of the tree's
 * viewport. PrepareEdit creates the box on first use and reuses it afterwards, fills it with the
 * cell's text and places it with SetBounds. BeginEdit then shows and focuses it. The box's key
 * presses and focus loss come through eventFilter, which calls EndEdit or CancelEdit. Both of
 * those go through stop, so the box is hidden, the tree is refocused and finished is emitted.
 */
#include "info/ui/TStringEditLink.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

namespace lumora {

TStringEditLink::TStringEditLink(QTreeWidget *tree) : QObject(tree), mTree(tree) {}

TStringEditLink::~TStringEditLink()
{
    // The box belongs to the viewport, so it could already be gone; the guarded pointer then
    // yields null and the delete does nothing.
    delete mEdit.data();
}

bool TStringEditLink::PrepareEdit(QTreeWidgetItem *item, int column)
{
    // A second prepare during a running edit is refused, so the item and column of the open edit
    // are not replaced under it.
    if (!mTree || !item || mEditing)
        return false;
    mItem = item;
    mColumn = column;
    if (!mEdit) {
        mEdit = new QLineEdit(mTree->viewport());
        mEdit->setObjectName(QStringLiteral("TStringEditLink"));
        mEdit->installEventFilter(this);
    }
    mEdit->hide();
    mEdit->setText(item->text(column));
    mEdit->selectAll();
    SetBounds(mTree->visualItemRect(item));
    return true;
}

bool TStringEditLink::BeginEdit()
{
    if (!mEdit || !mItem)
        return false;
    mEditing = true;
    mEdit->show();
    mEdit->setFocus(Qt::OtherFocusReason);
    return true;
}

void TStringEditLink::SetBounds(const QRect &rowRect)
{
    if (!mEdit || !mTree)
        return;
    const QHeaderView *header = mTree->header();
    const int left = header->sectionViewportPosition(mColumn);
    int width = header->sectionSize(mColumn);
    // For example, with an indentation of 20, a row one level deep and decorated roots, the box
    // starts 40 pixels into the section and loses 40 pixels of width, though never going below 40.
    if (mColumn == 0 && mItem) {
        // The first column starts after the branch lines of the item's depth.
        int depth = 0;
        for (const QTreeWidgetItem *p = mItem->parent(); p; p = p->parent())
            ++depth;
        const int indent = mTree->indentation() * (depth + (mTree->rootIsDecorated() ? 1 : 0));
        width -= indent;
        mEdit->setGeometry(left + indent, rowRect.top(), std::max(width, 40), std::max(rowRect.height(), mEdit->sizeHint().height()));
        return;
    }
    mEdit->setGeometry(left, rowRect.top(), std::max(width, 40), std::max(rowRect.height(), mEdit->sizeHint().height()));
}

void TStringEditLink::stop()
{
    // The flag is cleared before hiding: the focus-out that hiding causes then finds no edit
    // running and does not end it a second time.
    mEditing = false;
    if (mEdit)
        mEdit->hide();
    if (mTree)
        mTree->setFocus(Qt::OtherFocusReason);
    Q_EMIT finished();
}

bool TStringEditLink::EndEdit()
{
    if (!mEditing)
        return true;
    mEditing = false; // a refusal's message box takes the focus: no second end from there
    const QString text = mEdit ? mEdit->text() : QString();
    if (mItem && (!acceptor || acceptor(mItem, mColumn, text)))
        mItem->setText(mColumn, text);
    // stop clears the flag again; it is restored here only so the end follows the same path as a
    // cancel.
    mEditing = true;
    stop();
    return true;
}

bool TStringEditLink::CancelEdit()
{
    if (mEditing)
        stop();
    return true;
}

bool TStringEditLink::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != mEdit || !mEditing)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A guarded copy is taken because EndEdit emits finished, and its receivers may take
            // the tree down; the Down key is posted only if the tree still exists.
            QPointer<QTreeWidget> tree = mTree;
            EndEdit();
            if (tree) {
                // The keys are posted rather than sent, so the move to the next row happens after
                // this edit has fully ended.
                QCoreApplication::postEvent(tree, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
                QCoreApplication::postEvent(tree, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier));
            }
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            CancelEdit();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Focus loss is not consumed; the box still receives it after the typed text has been
        // kept.
        EndEdit();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lumora
