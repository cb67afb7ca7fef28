#include "output/BatchPrinter.h"

#include "cell/TCell.h"
#include "cell/render/CellImageCache.h"
#include "cell/render/PrintOutput.h"
#include "store/TStreamZip.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QScopeGuard>
#include <QThread>

namespace lumora {

BatchPrinter::Result BatchPrinter::run(const QList<Item> &items, cell::PrintOutput &out,
                                       cell::PrintJob::Mode mode, Range range,
                                       const QString &pages, int copies, bool background)
{
    Result result;
    // The pictures decoded for this run are of no use to the next: the cache is emptied when
    // the run ends, however it ends, so a long session of runs keeps its memory flat.
    const auto emptyPictures = qScopeGuard([] { cell::CellImageCache::clear(); });
    const int count = int(items.size());
    result.startPages.fill(0, count);
    for (int i = 0; i < count; ++i) {
        const Item &item = items.at(i);
        if (progress && !progress(i + 1, count, item.name)) {
            result.stopped = true;
            break;
        }
        if (item.link) {
            ++result.skipped;
            continue;
        }
        if (i > 0 && pauseMs > 0) {
            // Waits without freezing the window (its stop button stays live).
            QDeadlineTimer until(pauseMs);
            while (!until.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(10);
            }
        }
        QByteArray stored, document;
        QString why;
        cell::TCell table;
        if (!fetch || !fetch(item.id, &stored, &why)) {
            ++result.failed;
            result.startPages[i] = -1;
            result.problems << QStringLiteral("%1: %2").arg(item.name, why.isEmpty()
                                                                ? QStringLiteral("读取失败。")
                                                                : why);
            continue;
        }
        const int before = out.pageCount();
        if (item.picture) {
            const QImage picture = cell::CellImageCache::image(stored);
            if (picture.isNull()) {
                ++result.failed;
                result.startPages[i] = -1;
                result.problems << QStringLiteral("%1: 图片已损坏或过大。").arg(item.name);
                continue;
            }
            if (!out.addPicture(picture, &why)) {
                result.outputFailed = true;
                result.problems << QStringLiteral("%1: %2").arg(item.name, why);
                break;
            }
            result.startPages[i] = before + 1;
            ++result.printed;
            cell::CellImageCache::clear();
            continue;
        }
        if (!TStreamZip::storedDocument(stored, &document, &why)
            || table.ReadFromBuffer(document) <= 0) {
            ++result.failed;
            result.startPages[i] = -1;
            result.problems << QStringLiteral("%1: 表格已损坏。").arg(item.name);
            continue;
        }
        cell::PrintJob job;
        job.mode = mode;
        job.copies = copies;
        job.background = background;
        const int sheets = table.GetTotalSheets();
        switch (range) {
        case AllSheets:
            for (int s = 0; s < sheets; ++s)
                job.sheets.append(s);
            break;
        case FirstSheet:
            job.sheets = {0};
            break;
        case CurrentSheet:
            job.sheets = {table.GetCurSheet()};
            break;
        case ListedSheets:
            job.sheets = cell::PrintJob::parseSheetList(pages, sheets, nullptr);
            break;
        }
        if (leaveOutInstructions)
            job.sheets.removeIf([&table](int s) { return cell::PrintJob::keepsOwnSetup(table.book(), s); });
        if (!out.addBook(table.book(), job, &why)) {
            result.outputFailed = true;
            result.problems << QStringLiteral("%1: %2").arg(item.name, why);
            break;
        }
        if (out.pageCount() > before)
            result.startPages[i] = before + 1;
        ++result.printed;
    }
    result.pages = out.pageCount();
    if (result.stopped || result.outputFailed) {
        out.abort();
        return result;
    }
    QString why;
    if (!out.finish(&why)) {
        result.outputFailed = true;
        result.problems << why;
    }
    return result;
}

QString BatchPrinter::summary(const Result &r)
{
    QString text;
    if (r.stopped)
        text = QStringLiteral("打印已停止,没有输出。\n");
    else if (r.outputFailed)
        text = QStringLiteral("打印失败,没有输出。\n");
    text += QStringLiteral("已打印%1个表格,跳过%2个链接文档,%3个表格失败。")
                .arg(r.stopped || r.outputFailed ? 0 : r.printed)
                .arg(r.skipped)
                .arg(r.failed);
    if (!r.problems.isEmpty())
        text += u'\n' + r.problems.mid(0, 20).join(u'\n');
    return text;
}

} // namespace lumora
