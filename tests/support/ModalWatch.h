#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace lumora::test {

// Runs `act` on the modal dialog of type T once it shows (a modal dialog is opened from inside
// a command, so a test reaches it only this way). `seen` tells whether it came. The watch ends
// when the dialog came or when the returned object goes.
template <typename T>
std::unique_ptr<QObject> whenShown(std::function<void(T *)> act, bool *seen)
{
    *seen = false;
    auto watch = std::make_unique<QObject>();
    auto *poll = new QTimer(watch.get());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, seen] {
        if (T *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            poll->stop();
            *seen = true;
            act(dialog);
        }
    });
    poll->start();
    return watch;
}

} // namespace lumora::test
