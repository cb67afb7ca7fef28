/*
 * Runs a second copy of this test program as a child process and talks to it one line at a time.
 * start launches the child on one disabled test with the offscreen platform, its own TMPDIR under
 * `scratch` and its error output in a file, then waits for its "ready" answer. ask escapes each
 * field, writes them as one tab-joined line and hands over to waitFor. waitFor reads the child's
 * lines, keeping the last twenty, until an answer line whose first field matches arrives, the
 * child ends or the deadline passes. Every failure stores a report in mFailure; a timeout also
 * kills the child.
 */
#include "PeerProgram.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>

namespace lumora::test {

namespace {

// How many of the child's latest lines mFailure quotes; older lines are dropped one by one as new
// ones arrive.
constexpr int kKeptLines = 20;

} // namespace

// Works one character at a time, so an escape is never escaped twice: a tab becomes backslash and
// t, and a backslash becomes two backslashes.
QString wireField(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (ch == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (ch == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else
            out += ch;
    }
    return out;
}

// Reverses wireField. A backslash followed by t or n gives a tab or line break, and followed by
// anything else gives that character, so two backslashes give one. A backslash at the very end of
// the text is kept as it is.
QString unwireField(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch != QLatin1Char('\\') || i + 1 == text.size()) {
            out += ch;
            continue;
        }
        const QChar next = text.at(++i);
        out += next == QLatin1Char('t') ? QChar(QLatin1Char('\t')) : next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next;
    }
    return out;
}

PeerProgram::~PeerProgram()
{
    // A child that is not running needs no shutdown, including one that killHard has already
    // ended.
    if (mProcess.state() != QProcess::NotRunning) {
        // Its input closed, the child ends its command loop; one that does not is killed.
        mProcess.closeWriteChannel();
        // The child gets 15 s to finish on its own before it is killed, and then 5 s more to be
        // reaped.
        if (!mProcess.waitForFinished(15000)) {
            mProcess.kill();
            mProcess.waitForFinished(5000);
        }
    }
}

QStringList PeerProgram::start(const QString &name, const QString &childTest, const QStringList &env,
                               const QString &scratch, int timeoutMs)
{
    mName = name;
    mStderr = scratch + QLatin1Char('/') + name + QStringLiteral(".stderr");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child's windows and dialogs work without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The child's scratch installation lies under the parent's, which removes it even after a
    // SIGKILL.
    environment.insert(QStringLiteral("TMPDIR"), scratch);
    for (const QString &entry : env)
        environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    mProcess.setProcessEnvironment(environment);
    mProcess.setProcessChannelMode(QProcess::SeparateChannels);
    mProcess.setStandardErrorFile(mStderr);
    mProcess.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=") + childTest, QStringLiteral("--gtest_also_run_disabled_tests")});
    if (!mProcess.waitForStarted(10000)) {
        fail(QStringLiteral("did not start: ") + mProcess.errorString());
        return {};
    }
    // The child's first answer has to be "ready"; any other answer line is skipped while waiting
    // for it.
    return waitFor(QStringLiteral("ready"), timeoutMs);
}

QStringList PeerProgram::ask(const QStringList &command, const QString &answer, int timeoutMs)
{
    // A child that has ended or been killed is never written to; the call fails at once and
    // records which command was asked.
    if (mProcess.state() != QProcess::Running) {
        fail(QStringLiteral("is not running (asked %1)").arg(command.value(0)));
        return {};
    }
    QStringList fields;
    for (const QString &field : command)
        fields << wireField(field);
    mProcess.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
    mProcess.waitForBytesWritten(5000);
    return waitFor(answer, timeoutMs);
}

QStringList PeerProgram::waitFor(const QString &answer, int timeoutMs)
{
    // Cleared on each wait, so failure() only reports the latest call.
    mFailure.clear();
    const QByteArray prefix(kAnswer);
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        while (mProcess.canReadLine()) {
            // canReadLine guarantees a whole line, so chopped(1) always removes its line break.
            const QString line = QString::fromUtf8(mProcess.readLine()).chopped(1);
            mSaid << line;
            if (mSaid.size() > kKeptLines)
                mSaid.removeFirst();
            if (!line.startsWith(QLatin1String(prefix)))
                continue;
            QStringList fields = line.mid(prefix.size()).split(QLatin1Char('\t'));
            for (QString &field : fields)
                field = unwireField(field);
            // Answers with a different first field are dropped and the wait goes on.
            if (fields.value(0) == answer)
                return fields.mid(1);
        }
        // This is checked only after the buffered lines are read, so an answer written just before
        // the child ended still counts.
        if (mProcess.state() != QProcess::Running) {
            fail(QStringLiteral("ended (exit %1) while %2 was awaited").arg(mProcess.exitCode()).arg(answer));
            return {};
        }
        // Waits in slices of 1 to 100 ms, so the deadline and the child's state are checked again
        // at least every 100 ms.
        mProcess.waitForReadyRead(int(qBound(qint64(1), deadline.remainingTime(), qint64(100))));
    }
    fail(QStringLiteral("did not answer %1 within %2 ms; killed").arg(answer).arg(timeoutMs));
    killHard();
    return {};
}

void PeerProgram::killHard()
{
    if (mProcess.state() == QProcess::NotRunning)
        return;
    mProcess.kill();
    mProcess.waitForFinished(10000);
}

void PeerProgram::fail(const QString &why)
{
    QFile errors(mStderr);
    QString tail;
    if (errors.open(QIODevice::ReadOnly)) {
        // Only the last 4000 bytes of the error file go into the report.
        if (errors.size() > 4000)
            errors.seek(errors.size() - 4000);
        tail = QString::fromUtf8(errors.readAll());
    }
    // The report holds the program's name, the reason, the kept lines and the end of its error
    // output, in that order.
    mFailure = QStringLiteral("program %1 %2\nlast said:\n%3\nerror output (end):\n%4")
                   .arg(mName, why, mSaid.join(QLatin1Char('\n')), tail);
}

} // namespace lumora::test
