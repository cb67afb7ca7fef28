// TGrid: the pages beside the table: web pages, pictures, linked documents and embedded
// documents.
#include "editor/ui/TGrid.h"

#include "editor/EmbeddedDocumentFiles.h"
#include "editor/ui/TGridForm.h"
#include "editor/WorkingFile.h"
#include "media/PictureDecoder.h"
#include "platform/MessageService.h"
#include "store/TStreamZip.h"

#include <QFileInfo>

namespace lumora {

// Every embedded file the working files hand back must read back from its stored stream.
static_assert(EmbeddedDocumentFiles::kMaxDocument <= TStreamZip::kMaxEmbeddedSize);

// The name is kept in FWebFileName before navigation is tried, so it stays recorded even when the
// form refuses it; the form's error text is then shown and false returned.
bool TGrid::webNavigate(const QString &FileName)
{
    TGridForm *form = GetGridForm();
    FWebFileName = FileName;
    QString error;
    if (form->webNavigate(FileName, &error))
        return true;
    Msg::error(error);
    return false;
}

bool TGrid::ShowPicture(const QString &FileName)
{
    return GetGridForm()->ShowPicture(FileName);
}

int TGrid::openOutsideFile(int id, const QString &postfix, const QByteArray &bytes)
{
    // The suffix is trimmed and given a leading dot: id 12 with " pdf " becomes "12.pdf", with
    // ".png" stays "12.png", and an empty postfix gives plain "12".
    QString suffix = postfix.trimmed();
    if (!suffix.isEmpty() && !suffix.startsWith(QLatin1Char('.')))
        suffix.prepend(QLatin1Char('.'));
    const QString name = QString::number(id) + suffix;
    // Empty bytes mean the stored file is absent: this is reported and -1 returned before any
    // working file is written.
    if (bytes.isEmpty()) {
        Msg::error(QStringLiteral("没有找到文件:") + name);
        return -1;
    }
    QString error;
    // An empty path is the failure signal of WorkingFile::write; error then holds its reason.
    const QString path = WorkingFile::write(name, bytes, &error);
    if (path.isEmpty()) {
        Msg::error(QStringLiteral("不能写出临时文件“%1”: %2").arg(name, error));
        return -1;
    }
    // A working file is the project's copy: its folder is not the user's to step through.
    if (media::PictureDecoder::isPictureFile(path))
        return GetGridForm()->ShowPicture(path, false) ? int(TGridForm::ShowPic_TabSheet) : -1;
    // Anything not recognised as a picture goes to the web page; the result is the tab sheet that
    // now shows the file, or -1 when showing it failed.
    return webNavigate(path) ? int(TGridForm::WebBrowser_TabSheet) : -1;
}

// Each failure clears the embedded page with its reason as text and returns false, so a broken
// document never leaves an older file on show.
bool TGrid::LoadOleCtnrFromStream(const QByteArray &stream, int id, int nodeType,
                                  const QString &suffix)
{
    TGridForm *form = GetGridForm();
    if (stream.isEmpty()) {
        form->showEmbeddedFile(QString(), false, QStringLiteral("这个嵌入文档是空的。"));
        return false;
    }
    QByteArray document;
    QString reason;
    // The stored stream is unpacked with the same size cap the static_assert ties to the working
    // files' limit.
    if (!TStreamZip::storedDocument(stream, &document, &reason, TStreamZip::kMaxEmbeddedSize)) {
        // Nothing is written or watched, so nothing can be stored over the damaged stream.
        const QString text = QStringLiteral("嵌入文档已损坏，不能打开: ") + reason;
        form->showEmbeddedFile(QString(), false, text);
        Msg::error(text);
        return false;
    }
    QString problem;
    const QString path = FOleFiles->open(id, nodeType, document, suffix, &problem);
    if (path.isEmpty()) {
        const QString text = QStringLiteral("不能写出嵌入文档的临时文件: ") + problem;
        form->showEmbeddedFile(QString(), false, text);
        Msg::error(text);
        return false;
    }
    // A non-empty path with a non-empty problem still shows the file, but with the flag false and
    // the problem as its text.
    form->showEmbeddedFile(path, problem.isEmpty(), problem);
    return true;
}

void TGrid::embeddedChanged(int id, int nodeType, const QByteArray &bytes)
{
    // The edited bytes are acknowledged only when a handler exists and reports success; with no
    // handler or a failure the document stays pending for embeddedDocumentPending.
    const QByteArray stored = TStreamZip::CompressStream(bytes, TStreamZip::Level::Default);
    // Whoever stores it reports a failure; the change then stays pending.
    if (embeddedDocumentChanged && embeddedDocumentChanged(id, nodeType, stored))
        FOleFiles->acknowledge(id, bytes);
}

bool TGrid::embeddedDocumentPending(int id) const
{
    return FOleFiles->isPending(id);
}

// False leaves *stored untouched; otherwise the working file's current bytes are compressed the
// same way embeddedChanged stores them.
bool TGrid::takeEmbeddedDocument(int id, QByteArray *stored) const
{
    QByteArray bytes;
    if (!FOleFiles->currentBytes(id, &bytes))
        return false;
    *stored = TStreamZip::CompressStream(bytes, TStreamZip::Level::Default);
    return true;
}

void TGrid::embeddedDocumentStored(int id, const QByteArray &stored)
{
    QByteArray bytes;
    // Acknowledgement is done with the uncompressed bytes when the stored stream unpacks, and with
    // the stored stream as given when it does not.
    if (TStreamZip::UnCompressStream(stored, &bytes, nullptr, TStreamZip::kMaxEmbeddedSize)
        == TStreamZip::Result::Ok)
        FOleFiles->acknowledge(id, bytes);
    else
        FOleFiles->acknowledge(id, stored);
}

void TGrid::checkEmbeddedDocuments()
{
    FOleFiles->checkNow();
}

void TGrid::closeEmbeddedDocuments()
{
    FOleFiles->closeAll();
    // FGridForm is checked because the working files are closed even when no form exists.
    if (FGridForm)
        FGridForm->showEmbeddedFile(QString(), false);
}

} // namespace lumora
