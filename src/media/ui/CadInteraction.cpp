#include "media/ui/CadInteraction.h"

#include "media/ui/CadView.h"

#include <QPlainTextEdit>

namespace lumora::media::ui {

CadInteraction::CadInteraction(CadView *view, QObject *parent)
    : QObject(parent)
    , mView(view)
{
    auto *line = new QPlainTextEdit;
    line->setReadOnly(true);
    mCommandLine = line;
}

CadInteraction::~CadInteraction()
{
    // The command line belongs to the window once placed; free it only when it never was.
    if (mCommandLine && !mCommandLine->parent())
        delete mCommandLine;
}

QWidget *CadInteraction::commandLine() const
{
    return mCommandLine;
}

bool CadInteraction::startCommand(int)
{
    return false;
}

bool CadInteraction::isToggle(int) const
{
    return false;
}

bool CadInteraction::isChecked(int) const
{
    return false;
}

void CadInteraction::cancel() {}

void CadInteraction::report(const QString &line)
{
    if (auto *edit = qobject_cast<QPlainTextEdit *>(mCommandLine))
        edit->appendPlainText(line);
}

} // namespace lumora::media::ui
