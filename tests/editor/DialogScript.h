#pragma once

// Answers the modal dialogs and popup menus a command opens, in order, from a script: each
// step gets the dialog (or menu) and does what a user would (fill a box, press a button).
// A dialog without a step is cancelled, a menu without one closed. What was shown is kept.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QQueue>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace lumora::test {

class DialogScript
{
public:
    using Step = std::function<void(QDialog *)>;
    using MenuStep = std::function<void(QMenu *)>;

    DialogScript()
    {
        mTimer.setInterval(10);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { poll(); });
        mTimer.start();
    }
    void then(Step step) { mSteps.enqueue(std::move(step)); }
    void thenMenu(MenuStep step) { mMenuSteps.enqueue(std::move(step)); }

    QStringList dialogs;           // window titles of the dialogs shown
    QList<QStringList> menus;      // captions of the menus shown ("" for a separator)

    // The captions of a menu, separators as empty texts.
    static QStringList captions(const QMenu *menu)
    {
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QString() : a->text());
        return out;
    }

private:
    void poll()
    {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            menu && !menu->property("scripted").toBool()) {
            menu->setProperty("scripted", true);
            menus.append(captions(menu));
            if (mMenuSteps.isEmpty())
                menu->close();
            else
                mMenuSteps.dequeue()(menu);
            return;
        }
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("scripted").toBool())
            return;
        dialog->setProperty("scripted", true);
        dialogs.append(dialog->windowTitle());
        if (mSteps.isEmpty())
            dialog->reject();
        else
            mSteps.dequeue()(dialog);
    }

    QTimer mTimer;
    QQueue<Step> mSteps;
    QQueue<MenuStep> mMenuSteps;
};

} // namespace lumora::test
