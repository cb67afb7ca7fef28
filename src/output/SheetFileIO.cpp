/*
 * Reads and writes one table in outside file formats, with the format chosen by extension through
 * formatOf(). The engine's own files are read directly with a size cap. Workbooks (.xlsx, .csv)
 * are converted by a child process, run as the helper program with "--import-workbook", into a
 * temporary .CLL file, which the engine then opens. Every import lands in a scratch TCell, and
 * only replaceTable() puts it into the real table, as one undo step. Exports send .xlsx, PDF and
 * JPG to their exporters and save .CLL/.CLT through QSaveFile. exportXlsxCommand() chains
 * readFile() and writeFile() for the command line.
 */
#include "output/SheetFileIO.h"

#include "base/TAppIni.h"
#include "cell/TCell.h"
#include "cell/render/CellExport.h"
#include "output/SheetXlsxExport.h"
#include "store/TStreamZip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

namespace lumora {

// Empty means the running program is its own helper, as readWorkbook() picks applicationFilePath()
// then.
QString SheetFileIO::helperProgram;

namespace {

QString named(const QString &file, const QString &why)
{
    // The reason comes first and the file's path, in native separators, on the next line.
    return QStringLiteral("%1\n%2").arg(why, QDir::toNativeSeparators(file));
}

bool readSmallFile(const QString &file, QByteArray *bytes, QString *error)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = named(file, QStringLiteral("无法打开文件:%1").arg(in.errorString()));
        return false;
    }
    // An empty file is refused here before the engine sees it.
    if (in.size() == 0) {
        *error = named(file, QStringLiteral("文件是空的。"));
        return false;
    }
    if (in.size() > SheetFileIO::kMaxTableFile) {
        *error = named(file, QStringLiteral("表格文件太大,超过64MB。"));
        return false;
    }
    *bytes = in.read(SheetFileIO::kMaxTableFile + 1);
    if (bytes->size() > SheetFileIO::kMaxTableFile) {
        *error = named(file, QStringLiteral("表格文件太大,超过64MB。"));
        return false;
    }
    return true;
}

bool readWorkbook(const QString &file, cell::TCell &scratch, QString *error)
{
    QFileInfo info(file);
    if (!info.isFile()) {
        *error = named(file, QStringLiteral("文件不存在。"));
        return false;
    }
    if (info.size() == 0) {
        *error = named(file, QStringLiteral("文件是空的。"));
        return false;
    }
    // The temporary folder, with the converted import.CLL, is deleted when this function returns,
    // after scratch has read it.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *error = named(file, QStringLiteral("无法创建临时文件夹。"));
        return false;
    }
    const QString out = dir.filePath(QStringLiteral("import.CLL"));
    QProcess helper;
    helper.setProcessChannelMode(QProcess::SeparateChannels);
    // The helper may use at most 1 GB of address space; a runaway workbook ends it there.
    helper.setChildProcessModifier([] {
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = rlim_t(SheetFileIO::kHelperAddressSpace);
        setrlimit(RLIMIT_AS, &limit);
    });
    const QString program = SheetFileIO::helperProgram.isEmpty()
        ? QCoreApplication::applicationFilePath()
        : SheetFileIO::helperProgram;
    // The helper gets the workbook and the path where it must write the converted .CLL.
    helper.start(program, {QStringLiteral("--import-workbook"), file, out});
    if (!helper.waitForStarted(10000)) {
        *error = named(file, QStringLiteral("无法启动导入程序。"));
        return false;
    }
    // On timeout the helper is killed and then waited for up to 5 s so it is reaped before the
    // error returns.
    if (!helper.waitForFinished(SheetFileIO::kHelperSeconds * 1000)) {
        helper.kill();
        helper.waitForFinished(5000);
        *error = named(file, QStringLiteral("读取工作簿超时(超过%1秒),已停止。")
                                 .arg(SheetFileIO::kHelperSeconds));
        return false;
    }
    // A crash or a non-zero exit code is a failure. The helper's standard error, cut to 500
    // characters, is shown only after a normal exit with some text; any other failure gets the
    // generic message.
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0) {
        const QString said = QString::fromUtf8(helper.readAllStandardError()).trimmed().left(500);
        if (helper.exitStatus() == QProcess::NormalExit && !said.isEmpty())
            *error = said;   // the helper's own message names the file and the reason
        else
            *error = named(file, QStringLiteral("表格文件已损坏或不是本系统的表格。"));
        return false;
    }
    // Back through the engine's bounded reader, as any file.
    if (scratch.OpenFile(out) <= 0) {
        *error = named(file, QStringLiteral("表格文件已损坏或不是本系统的表格。"));
        return false;
    }
    return true;
}

} // namespace

SheetFileIO::Format SheetFileIO::formatOf(const QString &file)
{
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext == QStringLiteral("cll"))
        return Cll;
    if (ext == QStringLiteral("clt"))
        return Clt;
    if (ext == QStringLiteral("xlsx"))
        return Xlsx;
    if (ext == QStringLiteral("csv"))
        return Csv;
    if (ext == QStringLiteral("pdf"))
        return Pdf;
    if (ext == QStringLiteral("jpg") || ext == QStringLiteral("jpeg"))
        return Jpg;
    if (ext == QStringLiteral("xls") || ext == QStringLiteral("ods") || ext == QStringLiteral("et"))
        return RefusedWorkbook;
    return Unknown;
}

QString SheetFileIO::unsupportedMessage(const QString &file)
{
    return QStringLiteral("不支持的文件类型:%1").arg(QFileInfo(file).fileName());
}

QString SheetFileIO::refusedWorkbookMessage()
{
    return QStringLiteral("不能导入此格式的文件,请先另存为*.xlsx格式后再导入。");
}

// Unlike the helpers, this takes a null `error`; they always write to the local `why`, which is
// copied out only on failure.
bool SheetFileIO::readFile(const QString &file, cell::TCell &scratch, QString *error)
{
    QString why;
    bool ok = false;
    switch (formatOf(file)) {
    case Cll: {
        QByteArray bytes;
        ok = readSmallFile(file, &bytes, &why);
        if (ok && scratch.ReadFromBuffer(bytes) <= 0) {
            why = named(file, QStringLiteral("表格文件已损坏或不是本系统的表格。"));
            ok = false;
        }
        break;
    }
    case Clt: {
        QByteArray bytes, document;
        ok = readSmallFile(file, &bytes, &why);
        // The stored stream is unpacked first, and the unpacker's own reason is appended below the
        // generic message.
        if (ok && !TStreamZip::storedDocument(bytes, &document, &why)) {
            why = named(file, QStringLiteral("表格文件已损坏或不是本系统的表格。") + u'\n' + why);
            ok = false;
        } else if (ok && scratch.ReadFromBuffer(document) <= 0) {
            why = named(file, QStringLiteral("表格文件已损坏或不是本系统的表格。"));
            ok = false;
        }
        break;
    }
    case Xlsx:
        ok = readWorkbook(file, scratch, &why);
        break;
    // A .csv goes through the same helper as .xlsx, then gets the default page set-up before the
    // caller can replace the table with it.
    case Csv:
        ok = readWorkbook(file, scratch, &why);
        if (ok)
            setDefaultPageSetup(scratch);
        break;
    case RefusedWorkbook:
        why = refusedWorkbookMessage();
        break;
    default:
        why = unsupportedMessage(file);
        break;
    }
    if (!ok && error)
        *error = why;
    return ok;
}

void SheetFileIO::setDefaultPageSetup(cell::TCell &scratch)
{
    // The sheets are edited on a copy of the book, which then replaces scratch's book in one call.
    cell::Book book = scratch.book();
    const TAppIni *ini = TAppIni::instance();
    for (cell::Sheet &sheet : book.sheets()) {
        cell::PrintSetup &p = sheet.editPrint();
        // A default-constructed PrintSetup supplies the paper kind and size.
        const cell::PrintSetup a4;
        p.paper = a4.paper;
        p.paperWidth = a4.paperWidth;
        p.paperHeight = a4.paperHeight;
        p.orientation = 0;
        // Without a settings instance the sheet's own margins stay.
        if (ini)
            p.margins = {ini->marginLeft(), ini->marginTop(), ini->marginRight(),
                         ini->marginBottom()};
    }
    scratch.document().replaceBook(std::move(book));
}

void SheetFileIO::replaceTable(cell::TCell &table, const cell::TCell &source)
{
    // The source book is copied once, and the table's whole book is swapped for it inside one edit
    // labelled "导入".
    const cell::Book imported = source.book();
    table.document().edit(QStringLiteral("导入"), [&imported](cell::Book &book) {
        book = imported;
        return true;
    });
    table.SetModified(true);
}

bool SheetFileIO::writeFile(const cell::Book &book, const QString &file, Format format, int sheet,
                            QString *error)
{
    // Unknown means the caller left the choice to the extension, so "out.CLT" is written
    // compressed.
    if (format == Unknown)
        format = formatOf(file);
    switch (format) {
    case Xlsx:
        return SheetXlsxExport::write(book, file, error);
    case Pdf:
        return cell::exportBookToPdf(book, file, -1, error);
    case Jpg:
        // A negative sheet selects the book's current sheet.
        return cell::exportSheetToImage(book, sheet < 0 ? book.currentSheet() : sheet, file, error);
    case Clt:
    case Cll: {
        // .CLL and .CLT are serialized through a throwaway TCell holding the book; .CLT
        // additionally compresses those bytes.
        cell::TCell copy;
        copy.document().replaceBook(book);
        QByteArray bytes = copy.SaveToBuffer();
        if (format == Clt)
            bytes = TStreamZip::CompressStream(bytes);
        QSaveFile out(file);
        // A failed open, a short write or a failed commit discards the temporary file, leaving any
        // existing file untouched.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            if (error)
                *error = named(file, QStringLiteral("写入文件失败:%1").arg(out.errorString()));
            return false;
        }
        return true;
    }
    default:
        if (error)
            *error = unsupportedMessage(file);
        return false;
    }
}

int SheetFileIO::exportXlsxCommand(const QString &in, const QString &out)
{
    QString error;
    const Format kind = formatOf(in);
    cell::TCell table;
    bool ok = false;
    // Only .CLL and .CLT are accepted as input; the && stops at a failed read, so the first error
    // is the one printed.
    if (kind != Cll && kind != Clt)
        error = unsupportedMessage(in);
    else
        ok = readFile(in, table, &error) && writeFile(table.book(), out, Xlsx, -1, &error);
    if (!ok) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    return 0;
}

} // namespace lumora
