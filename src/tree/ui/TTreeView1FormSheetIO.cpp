// TTreeView1Form: moving the open table to and from outside files (Excel workbooks, table
// files, single-table files, PDF and JPG).
#include "tree/ui/TTreeView1Form.h"

#include "cell/TCell.h"
#include "cell/model/Book.h"
#include "cell/render/PagePlan.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "output/SheetFileIO.h"
#include "output/ui/SelectPrintDialog.h"
#include "store/ui/TTreeNode.h"
#include "editor/ui/TWebBrowserServe.h"
#include "platform/FileOps.h"
#include "platform/MessageService.h"
#include "store/TNodeServer.h"
#include "cell/view/CellView.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace lumora {

namespace {

const QString kNoTable = QStringLiteral("请先打开一个表格。");

// The dialogs' filters. Excel means .xlsx here; every pattern matches both letter cases.
const QString kImportXls = QStringLiteral(
    "Microsoft Execl 工作薄(*.xlsx)|*.xlsx;*.XLSX;*.csv;*.CSV|工程资料表单(*.CLL)|*.CLL;*.cll|"
    "工程资料工作表(*.CLT)|*.CLT;*.clt");
const QString kImportClt = QStringLiteral(
    "工程资料工作表(*.CLT)|*.CLT;*.clt|Microsoft Execl 工作薄(*.xlsx)|*.xlsx;*.XLSX;*.csv;*.CSV|"
    "工程资料表单(*.CLL)|*.CLL;*.cll");
const QString kExportXls = QStringLiteral(
    "Execl文档(*.xlsx)|*.xlsx;*.XLSX|PDF(*.PDF)|*.PDF;*.pdf|资料表格(*.CLT)|*.CLT;*.clt|*.*|*");
const QString kExportPdf = QStringLiteral(
    "PDF(*.PDF)|*.PDF;*.pdf|Execl文档(*.xlsx)|*.xlsx;*.XLSX|*.*|*");
const QString kExportJpg = QStringLiteral(
    "图片格式(*.JPG)|*.JPG;*.jpg|Execl文档(*.xlsx)|*.xlsx;*.XLSX|PDF(*.PDF)|*.PDF;*.pdf|"
    "资料表格(*.CLT)|*.CLT;*.clt|*.*|*");
const QString kExportClt = QStringLiteral(
    "资料表格(*.CLT)|*.CLT;*.clt|Exexl文档(*.xlsx)|*.xlsx;*.XLSX|PDF(*.PDF)|*.PDF;*.pdf|*.*|*");
const QString kExportSaveAs = QStringLiteral(
    "Execl文档(*.xlsx)|*.xlsx;*.XLSX|PDF(*.PDF)|*.PDF;*.pdf|资料表格(*.CLT)|*.CLT;*.clt|*.*|*");

} // namespace

bool TTreeView1Form::canImportToSheet() const
{
    TGridForm *form = FGrid_Frame->gridForm();
    return NodeServer.isProjectOpen() && form && form->activePageIndex() == TGridForm::Cell_TabSheet
        && FGrid_Frame->GetCell() && !FGrid_Frame->SheetReadOnly() && !FGrid_Frame->Unreadable();
}

namespace {

// Whether a table holds anything an import would replace: a cell that shows, a merge, a picture.
bool holdsAnything(const cell::TCell &table)
{
    const cell::Book &book = table.book();
    for (int i = 0; i < book.sheetCount(); ++i) {
        const cell::CellRange used = cell::PagePlan::usedRange(book, i);
        if (used.col1 <= used.col2 || !book.sheet(i)->floatImages().isEmpty())
            return true;
    }
    return false;
}

bool importInto(TGrid &grid, const QString &file)
{
    if (grid.GetCell() && holdsAnything(*grid.GetCell())
        && Msg::question(kTitleHint,
                         QStringLiteral("导入将替换当前表格的全部内容,是否继续?"))
            != MsgButton::Yes)
        return false;
    cell::TCell scratch;
    QString error;
    if (!SheetFileIO::readFile(file, scratch, &error)) {
        Msg::error(error);
        return false;   // the table stays exactly as it was
    }
    cell::TCell *table = grid.GetCell();
    if (cell::CellView *view = grid.GetCellView())
        view->cancelEdit();
    SheetFileIO::replaceTable(*table, scratch);
    grid.setModified(true);
    return true;
}

// The open table for an export, or null after saying there is none.
cell::TCell *tableForExport(TGrid &grid)
{
    TGridForm *form = grid.gridForm();
    cell::TCell *cell = grid.GetCell();
    if (!form || !cell || grid.ID() == -1 || grid.Unreadable()
        || form->activePageIndex() != TGridForm::Cell_TabSheet) {
        Msg::error(kNoTable);
        return nullptr;
    }
    if (cell::CellView *view = grid.GetCellView())
        view->commitEdit();
    return cell;
}

bool exportTo(TGrid &grid, const QString &folder, const QString &filter, const QString &suffix)
{
    cell::TCell *cell = tableForExport(grid);
    if (!cell)
        return false;
    const QString name = grid.nodeName.isEmpty() ? cell->GetSheetLabel(cell->GetCurSheet())
                                                 : grid.nodeName;
    const QString file = Msg::saveFile(QStringLiteral("导出"), folder, filter,
                                       name + u'.' + suffix, suffix);
    if (file.isEmpty())
        return false;
    // The format is the typed extension when it is one we write, else the command's own.
    SheetFileIO::Format format = SheetFileIO::formatOf(file);
    if (format == SheetFileIO::Unknown || format == SheetFileIO::Csv || format == SheetFileIO::Cll
        || format == SheetFileIO::RefusedWorkbook)
        format = SheetFileIO::formatOf(QStringLiteral("x.") + suffix);
    QString error;
    if (!SheetFileIO::writeFile(cell->book(), file, format, cell->GetCurSheet(), &error)) {
        Msg::error(error);
        return false;
    }
    return true;
}

} // namespace

bool TTreeView1Form::File_ImprotToSheet_xls()
{
    if (!canImportToSheet())
        return false;
    const QString file = Msg::openFile(QStringLiteral("选择文件"), sheetFileFolder, kImportXls);
    return !file.isEmpty() && importInto(*FGrid_Frame, file);
}

bool TTreeView1Form::File_ImprotToSheet_cLL()
{
    if (!canImportToSheet())
        return false;
    const QString file = Msg::openFile(QStringLiteral("选择文件"), sheetFileFolder, kImportClt);
    return !file.isEmpty() && importInto(*FGrid_Frame, file);
}

bool TTreeView1Form::File_ExportSheetTo_XLS()
{
    return exportTo(*FGrid_Frame, sheetFileFolder, kExportXls, QStringLiteral("xlsx"));
}

bool TTreeView1Form::File_ExportSheetTo_PDF()
{
    return exportTo(*FGrid_Frame, sheetFileFolder, kExportPdf, QStringLiteral("pdf"));
}

bool TTreeView1Form::File_ExportSheetTo_JPG()
{
    return exportTo(*FGrid_Frame, sheetFileFolder, kExportJpg, QStringLiteral("jpg"));
}

bool TTreeView1Form::File_ExportSheetTo_CLL()
{
    return exportTo(*FGrid_Frame, sheetFileFolder, kExportClt, QStringLiteral("CLT"));
}

bool TTreeView1Form::File_ExportSaveAs()
{
    TGridForm *form = FGrid_Frame->gridForm();
    if (form && form->activePageIndex() == TGridForm::WebBrowser_TabSheet) {
        // The web page is written as PDF only, through its own print path, into a new file
        // that replaces the target when complete.
        const QString file = Msg::saveFile(QStringLiteral("导出"), sheetFileFolder,
                                           QStringLiteral("PDF(*.PDF)|*.PDF;*.pdf"),
                                           QString(), QStringLiteral("pdf"));
        if (file.isEmpty())
            return false;
        const QString part = file + QStringLiteral(".part");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(part);
        QString error;
        if (!FGrid_Frame->WebBrowserServe().printTo(&printer)
            || !FileOps::moveFile(part, file, true, &error)) {
            QFile::remove(part);
            Msg::error(QStringLiteral("写入文件失败:%1\n%2").arg(file, error));
            return false;
        }
        return true;
    }
    return exportTo(*FGrid_Frame, sheetFileFolder, kExportSaveAs, QStringLiteral("xlsx"));
}

QList<BatchPrinter::Item> TTreeView1Form::tickedTables() const
{
    QList<BatchPrinter::Item> items;
    if (!TV3)
        return items;
    // The iterator steps in constant time; a walk by parent and index would search the
    // siblings at every step, and a flattened deep branch has a great many.
    for (QTreeWidgetItemIterator it(TV3); *it; ++it) {
        QTreeWidgetItem *node = *it;
        if (node->checkState(0) != Qt::Checked)
            continue;
        const TNodeData *data = TTreeNode::dataOf(node);
        if (!data)
            continue;
        // Tables: plain ones, those that open as tables (9 … 17), the summary tables and the
        // inspection-lot records. Outside documents (links, stored and embedded files) are
        // skipped and counted.
        const int t = data->NodeType;
        if (t == 5 || (t >= 9 && t <= 17) || (t >= 107 && t <= 109) || t == 156)
            items.append({data->id, node->text(0), false});
        else if (t == 6 || t == 20 || t == 22 || t == 139)
            items.append({data->id, node->text(0), true});
    }
    return items;
}

bool TTreeView1Form::SelectPrintWith(SelectPrintDialog &dialog, BatchPrinter::Result *result)
{
    if (!NodeServer.isProjectOpen())
        return false;
    const QList<BatchPrinter::Item> items = tickedTables();
    if (items.isEmpty()) {
        Msg::hint(QStringLiteral("请先勾选要打印的表格。"));
        return false;
    }
    // What the editor holds is printed as stored: the open table is stored first.
    if (!FinishAndSaveEdit())
        return false;
    QHash<int, int> types;
    for (QTreeWidgetItemIterator it(TV3); *it; ++it)
        if (const TNodeData *data = TTreeNode::dataOf(*it))
            types.insert(data->id, data->NodeType);
    TNodeServer &server = NodeServer;
    const BatchPrinter::Result r = dialog.printItems(
        items, [&server, types](int id, QByteArray *stored, QString *error) {
            if (server.LoadNodeDocument(id, types.value(id, 5), stored) && !stored->isEmpty())
                return true;
            *error = QStringLiteral("表格内容为空或读取失败。");
            return false;
        });
    if (result)
        *result = r;
    return !r.stopped && !r.outputFailed && r.printed > 0;
}

void TTreeView1Form::SelectPrint()
{
    if (!NodeServer.isProjectOpen())
        return;
    SelectPrintDialog dialog(this);
    dialog.userDirectory = sheetFileFolder;
    if (dialog.exec() == QDialog::Accepted)
        SelectPrintWith(dialog);
}

} // namespace lumora
