// The main window's settings commands: the options window and the region footer window.

#include "shell/ui/TMainForm.h"

#include "base/TAppIni.h"
#include "platform/db/Connection.h"
#include "shell/ui/TFRAreDataSet.h"
#include "shell/ui/TFRsysoption.h"

#include <QAction>
#include <QTimer>

namespace lumora {

db::Connection *TMainForm::connectedLibrary() const
{
    db::Connection *library = templateLibrary ? templateLibrary() : nullptr;
    return library && library->isOpen() ? library : nullptr;
}

void TMainForm::System_SystemOpting()
{
    const int backup = mIni->BacukFileTime;
    TFRsysoption dialog(*mIni, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A changed interval takes effect at once (a running timer starts counting anew).
    if (mIni->BacukFileTime != backup && mBackupTimer)
        mBackupTimer->setInterval(mIni->BacukFileTime * 60000);
}

void TMainForm::SetAreData()
{
    db::Connection *library = connectedLibrary();
    if (!library)
        return;
    TFRAreDataSet dialog(*library, *mIni, this);
    dialog.exec();
}

} // namespace lumora
