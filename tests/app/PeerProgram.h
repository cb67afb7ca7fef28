#pragma once

// A whole program (the window as the program assembles it) run by this test program as a child
// process of its own, driven over its standard input and output: one command a line, one
// answer a line. Fields are separated by tabs; a tab, a line break or a backslash inside a
// field is written as \t, \n or \\.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace lumora::test {

// A field made safe for one line of the peer protocol, and back.
QString wireField(const QString &text);
QString unwireField(const QString &text);

class PeerProgram
{
public:
    // The prefix of every answer line; other output of the child (its test runner's) is ignored.
    static constexpr const char *kAnswer = "@ ";

    PeerProgram() = default;
    ~PeerProgram();
    PeerProgram(const PeerProgram &) = delete;
    PeerProgram &operator=(const PeerProgram &) = delete;

    // Starts this test program as the child test `childTest` (a disabled test) with the extra
    // environment `env` ("NAME=value" each) and temporary files under `scratch`; its error
    // output goes to `scratch`/<name>.stderr. The child's first answer is waited for (up to
    // `timeoutMs`) and returned as its fields; empty when it never came.
    QStringList start(const QString &name, const QString &childTest, const QStringList &env,
                      const QString &scratch, int timeoutMs = 90000);

    // Sends `command` (fields joined by tabs) and waits up to `timeoutMs` for the answer whose
    // first field is `answer`. Its further fields, or empty after a failure, which is recorded
    // in `failure()`: a child that does not answer in time is killed.
    QStringList ask(const QStringList &command, const QString &answer, int timeoutMs = 30000);

    // SIGKILL, as a crash or the task manager ends a program.
    void killHard();
    bool isRunning() const { return mProcess.state() == QProcess::Running; }

    // Why the last ask failed, with the last lines the child said; empty when it did not fail.
    QString failure() const { return mFailure; }

private:
    QStringList waitFor(const QString &answer, int timeoutMs);
    void fail(const QString &why);

    QString mName;
    QString mStderr;
    QProcess mProcess;
    QStringList mSaid; // the last lines the child wrote, for failure reports
    QString mFailure;
};

} // namespace lumora::test
