#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QThread>

#include <csignal>

namespace lumora::test {

// Starts the batch child with `arguments`, waits until it says it has the project open, lets it
// work for `workMicros` and kills it (SIGKILL), as a power cut would. `stillRunning` tells
// whether it was still at work when killed. A child that does not start or open fails the test.
inline void killChildAtWork(const QStringList &arguments, int openTimeoutMs, unsigned long workMicros,
                            bool &stillRunning)
{
    QProcess child;
    child.start(QStringLiteral(LUMORA_REPLACE_CHILD), arguments);
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForReadyRead(openTimeoutMs)) << "child did not open the project";
    QThread::usleep(workMicros);
    stillRunning = child.state() == QProcess::Running;
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished();
}

} // namespace lumora::test
