#include "output/BatchPrinter.h"

#include "cell/TCell.h"
#include "cell/render/CellImageCache.h"
#include "cell/render/CellText.h"
#include "cell/render/PrintOutput.h"
#include "platform/OrderedWorkPool.h"
#include "store/TStreamZip.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QScopeGuard>
#include <QThread>

#include <memory>

namespace lumora {

namespace {

// One item made ready for printing on a worker: its decoded table or picture, or why it
// failed.
struct Prepared {
    int index = 0;
    std::unique_ptr<cell::Book> book;
    QImage picture;
    QString problem; // "名称: why" when the item failed
};

} // namespace

BatchPrinter::Result BatchPrinter::run(const QList<Item> &items, cell::PrintOutput &out,
                                       cell::PrintJob::Mode mode, Range range,
                                       const QString &pages, int copies, bool background)
{
    Result result;
    // The pictures decoded and the texts laid out for this run are of no use to the next: the
    // caches are emptied when the run ends, however it ends, so a long session of runs keeps
    // its memory flat.
    const auto emptyPictures = qScopeGuard([] {
        cell::CellImageCache::clear();
        cell::CellText::forgetLaidOutTexts();
    });
    const int count = int(items.size());
    result.startPages.fill(0, count);
    // Each prepared item is printed here, in the order of the items.
    const auto print = [&](Prepared &&p) -> bool {
        const Item &item = items.at(p.index);
        QString why;
        const int before = out.pageCount();
        if (!p.problem.isEmpty()) {
            ++result.failed;
            result.startPages[p.index] = -1;
            result.problems << p.problem;
            return true;
        }
        if (item.picture) {
            if (!out.addPicture(p.picture, &why)) {
                result.outputFailed = true;
                result.problems << QStringLiteral("%1: %2").arg(item.name, why);
                return false;
            }
            result.startPages[p.index] = before + 1;
            ++result.printed;
            cell::CellImageCache::clear();
            return true;
        }
        const cell::Book &book = *p.book;
        cell::PrintJob job;
        job.mode = mode;
        job.copies = copies;
        job.background = background;
        const int sheets = book.sheetCount();
        switch (range) {
        case AllSheets:
            for (int s = 0; s < sheets; ++s)
                job.sheets.append(s);
            break;
        case FirstSheet:
            job.sheets = {0};
            break;
        case CurrentSheet:
            job.sheets = {book.currentSheet()};
            break;
        case ListedSheets:
            job.sheets = cell::PrintJob::parseSheetList(pages, sheets, nullptr);
            break;
        }
        if (leaveOutInstructions)
            job.sheets.removeIf([&book](int s) { return cell::PrintJob::keepsOwnSetup(book, s); });
        if (!out.addBook(book, job, &why)) {
            result.outputFailed = true;
            result.problems << QStringLiteral("%1: %2").arg(item.name, why);
            return false;
        }
        if (out.pageCount() > before)
            result.startPages[p.index] = before + 1;
        ++result.printed;
        return true;
    };
    // The stored documents are fetched here (the caller's connection lives on this thread);
    // inflating and decoding them runs on the workers, and they are printed back here in
    // order, at most the pool's bound of them held at once.
    OrderedWorkPool<Prepared> pool(workers, print);
    for (int i = 0; i < count && !pool.stopped(); ++i) {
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
        QByteArray stored;
        QString why;
        if (!fetch || !fetch(item.id, &stored, &why)) {
            const QString problem = QStringLiteral("%1: %2").arg(
                item.name, why.isEmpty() ? QStringLiteral("读取失败。") : why);
            pool.submit([i, problem] { return Prepared{i, nullptr, QImage(), problem}; });
            continue;
        }
        pool.submit([i, picture = item.picture, name = item.name,
                     stored = std::move(stored)]() mutable -> Prepared {
            Prepared p;
            p.index = i;
            if (picture) {
                p.picture = cell::CellImageCache::image(stored);
                if (p.picture.isNull())
                    p.problem = QStringLiteral("%1: 图片已损坏或过大。").arg(name);
                return p;
            }
            QByteArray document;
            cell::TCell table;
            if (!TStreamZip::storedDocument(stored, &document, nullptr)
                || table.ReadFromBuffer(document) <= 0) {
                p.problem = QStringLiteral("%1: 表格已损坏。").arg(name);
                return p;
            }
            p.book = std::make_unique<cell::Book>(table.book());
            return p;
        });
    }
    if (!result.stopped)
        pool.finish();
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
