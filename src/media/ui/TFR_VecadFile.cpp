// The drawing editor's file commands: new, open, history, save, save as, and the question to
// save a modified drawing before it is replaced or the program ends.
#include "media/ui/TFR_Vecad.h"

#include "base/TDirServer.h"
#include "media/cad/CadDrawing.h"
#include "media/cad/DxfReader.h"
#include "media/ui/CadInteraction.h"
#include "media/ui/CadView.h"
#include "media/ui/VecadNavigator.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QVBoxLayout>

namespace lumora::media::ui {

namespace {

// Pairs of caption and patterns separated by '|', in the form Msg::openFile and Msg::saveFile
// receive here.
const QString kFilter = QStringLiteral("DXF 图形文件|*.dxf;*.DXF|所有文件|*");

// Joins each entry as "key count" in QMap's sorted key order; for example {"TEXT":1, "ARC":2}
// gives "ARC 2, TEXT 1", and an empty map gives an empty string.
QString changesText(const QMap<QString, int> &changes)
{
    QStringList parts;
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    return parts.join(QStringLiteral(", "));
}

// The list of recent drawings to choose from; empty when cancelled.
QString showRecentDialog(QWidget *owner, const QStringList &files)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("VecadRecentDialog"));
    dialog.setWindowTitle(QStringLiteral("历史"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *list = new QListWidget;
    for (const QString &f : files)
        list->addItem(QDir::toNativeSeparators(f));
    // Preselecting the first file lets Open or Enter work without a click; with no files no row is
    // current, so the check at 131 returns empty.
    if (!files.isEmpty())
        list->setCurrentRow(0);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    dialog.resize(560, 320);
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        return {};
    // value() returns an empty QString for an index outside the list, which callers treat like a
    // cancel.
    return files.value(list->currentRow());
}

} // namespace

// Returns true when the caller may replace the drawing: the undo stack is clean, the user answers
// No, or the save succeeds. Cancel, or a failed or cancelled save, returns false.
bool TFR_Vecad::askToSave()
{
    if (mDrawing->undoStack().isClean())
        return true;
    const QString name = mFileName.isEmpty() ? QStringLiteral("新图形") : QFileInfo(mFileName).fileName();
    const MsgButton answer = Msg::question(
        kTitleHint, QStringLiteral("图形“%1”已修改，是否保存?").arg(name),
        MsgButtons(MsgButton::Yes) | MsgButton::No | MsgButton::Cancel, MsgButton::Yes);
    if (answer == MsgButton::Cancel)
        return false;
    if (answer == MsgButton::Yes)
        return fileSave();
    return true;
}

// Fills the folder from TDirServer only while it is still empty, and stays empty when no
// TDirServer instance exists. afterOpen and the recent-file choice overwrite it with the opened
// file's folder, so later dialogs start there.
QString TFR_Vecad::drawingsFolder()
{
    if (mDrawingsFolder.isEmpty() && TDirServer::instance())
        mDrawingsFolder = TDirServer::instance()->DwgSPath();
    return mDrawingsFolder;
}

// Resets everything a loaded file set: the name, the skipped-content flag and the save version,
// which goes back to R2000.
void TFR_Vecad::fileNew()
{
    if (!askToSave())
        return;
    mInteraction->cancel();
    mDrawing->clear();
    mFileName.clear();
    mOpenSkipped = false;
    mVersion = cad::DxfWriter::Version::R2000;
    mNavigator->zoomExtents();
    updateCommandStates();
}

void TFR_Vecad::fileOpen()
{
    if (!askToSave())
        return;
    const QString path = Msg::openFile(QStringLiteral("打开"), drawingsFolder(), kFilter);
    if (!path.isEmpty())
        openDrawing(path, false);
}

void TFR_Vecad::fileHistory()
{
    if (!askToSave())
        return;
    mRecent.load();
    // When the chooseRecent callback is set, it replaces the dialog and gets the same list that
    // load() just refreshed.
    const QString chosen = chooseRecent ? chooseRecent(mRecent.files()) : showRecentDialog(this, mRecent.files());
    repaint();
    if (!chosen.isEmpty())
        openDrawing(chosen, false);
}

// askFirst lets callers that have already asked, such as fileOpen and fileHistory, skip a second
// save question.
bool TFR_Vecad::openDrawing(const QString &path, bool askFirst)
{
    if (askFirst && !askToSave())
        return false;
    mInteraction->cancel();
    mNavigator->cancel();
    setStatus(QStringLiteral("Loading: 0%"));
    cad::DxfReadReport report;
    QString error;
    const bool ok = cad::DxfReader::readFile(path, *mDrawing, report, &error);
    setStatus(QStringLiteral("Loading: 100%"));
    // A single space clears the progress text from the status line.
    setStatus(QStringLiteral(" "));
    if (!ok) {
        Msg::error(error.isEmpty() ? QStringLiteral("不能打开文件 %1").arg(QDir::toNativeSeparators(path)) : error);
        return false;
    }
    // Remembers that the reader dropped content, so fileSave warns before it writes over this
    // file.
    mOpenSkipped = report.lostSomething();
    mInteraction->report(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), report.summary()));
    afterOpen(path);
    return true;
}

void TFR_Vecad::afterOpen(const QString &path)
{
    mFileName = QFileInfo(path).absoluteFilePath();
    // "保存" writes the file back in the version it came in: R12 stays R12, anything else R2000.
    mVersion = cad::DxfWriter::Version::R2000;
    QFile file(mFileName);
    // Only the first 64 KiB are searched, and only the 64 bytes from "$ACADVER" onward are checked
    // for AC1009. A file that cannot be opened, or that has no marker there, keeps R2000.
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(64 * 1024);
        const qsizetype at = head.indexOf("$ACADVER");
        if (at >= 0 && head.mid(at, 64).contains("AC1009"))
            mVersion = cad::DxfWriter::Version::R12;
    }
    mRecent.add(mFileName);
    mDrawingsFolder = QFileInfo(mFileName).absolutePath();
    mView->zoomExtents();
    refreshCombos();
    updateCommandStates();
}

// On failure the current name, version, skipped flag and clean state stay as they were; on success
// the written file becomes the current file in the given version.
bool TFR_Vecad::saveDrawing(const QString &path, cad::DxfWriter::Version version)
{
    setStatus(QStringLiteral("Saving: 0%"));
    QMap<QString, int> changes;
    QString error;
    const bool ok = cad::DxfWriter::writeFile(path, *mDrawing, version, &changes, &error);
    setStatus(QStringLiteral("Saving: 100%"));
    setStatus(QStringLiteral(" "));
    if (!ok) {
        Msg::error(error.isEmpty() ? QStringLiteral("不能写入文件 %1").arg(QDir::toNativeSeparators(path)) : error);
        return false;
    }
    const bool r12 = version == cad::DxfWriter::Version::R12;
    // Conversions are listed only for R12 saves, both in the interaction report and in a hint box.
    if (r12 && !changes.isEmpty()) {
        const QString text = QStringLiteral("按 R12 格式保存时转换或略去: %1").arg(changesText(changes));
        mInteraction->report(text);
        Msg::hint(text);
    }
    mInteraction->report(QStringLiteral("已保存 %1").arg(QDir::toNativeSeparators(path)));
    mFileName = QFileInfo(path).absoluteFilePath();
    mVersion = version;
    // What the file holds now is what the drawing holds.
    mOpenSkipped = false;
    // Marks the undo stack clean, so askToSave lets the next replace pass until the drawing is
    // edited again.
    mDrawing->undoStack().setClean();
    mRecent.add(mFileName);
    updateCommandStates();
    return true;
}

// A drawing without a file name goes to Save As. A drawing that lost content on open asks first:
// Yes goes to Save As, No overwrites and Cancel stops.
bool TFR_Vecad::fileSave()
{
    if (mFileName.isEmpty())
        return fileSaveAs();
    if (mOpenSkipped) {
        // Writing over the file would drop what this editor did not read from it.
        const MsgButton answer = Msg::question(
            kTitleHint,
            QStringLiteral("打开“%1”时有内容未能读入，保存到原文件将丢失这些内容。\n\n"
                           "是: 另保存...\n否: 仍保存到原文件\n取消: 不保存")
                .arg(QFileInfo(mFileName).fileName()),
            MsgButtons(MsgButton::Yes) | MsgButton::No | MsgButton::Cancel, MsgButton::Yes);
        if (answer == MsgButton::Cancel)
            return false;
        if (answer == MsgButton::Yes)
            return fileSaveAs();
    }
    return saveDrawing(mFileName, mVersion);
}

bool TFR_Vecad::fileSaveAs()
{
    const QString proposed = mFileName.isEmpty() ? QStringLiteral("新图形.dxf") : QFileInfo(mFileName).fileName();
    QString path = Msg::saveFile(QStringLiteral("另保存"), drawingsFolder(), kFilter, proposed,
                                 QStringLiteral("dxf"));
    if (path.isEmpty())
        return false;
    // A suffix is appended only when there is none: "plan" becomes "plan.dxf", while "plan.txt" is
    // kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".dxf");
    const MsgButton format = Msg::question(
        kTitleHint, QStringLiteral("保存为 R2000 格式请按\"是\"，保存为 R12 格式请按\"否\""),
        MsgButtons(MsgButton::Yes) | MsgButton::No | MsgButton::Cancel, MsgButton::Yes);
    if (format == MsgButton::Cancel)
        return false;
    // No selects R12, and Yes or any answer other than Cancel selects R2000.
    return saveDrawing(path, format == MsgButton::No ? cad::DxfWriter::Version::R12
                                                     : cad::DxfWriter::Version::R2000);
}

} // namespace lumora::media::ui
