#include "reports/ReportDocument.h"

#include "data/DbError.h"
#include "reports/PageDrawing.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace {

// Rows read in one go while writing every page.
constexpr int Bloco = 2000;

// A long report is written by three threads at once: the caller reads the rows, a block at a
// time, on its own connection; a thread lays the pages out; another paints them (Qt's PDF output
// and its compression cost about as much as the layout, the reads a fifth of it). The layout
// thread shapes with fonts of its own and hands over drawings that hold none; the painting
// thread uses its own. What one thread made, that thread lets go of: the rows read come back to
// the caller, the painted drawings go back to the layout thread, so no thread frees into
// another's heap while it works. A short report is laid out and painted as it is read, with the
// caller's fonts: a thread's fonts cost more to load than its few pages would save.

// Lays the pages out, a block of rows at a time.
class PageLayouts {
public:
    // Pages laid out ahead of the one painted; a report of no more is laid out as it is painted.
    static constexpr int Adiante = 16;

    // here: the caller's fonts, to lay the pages out in its thread; null: a thread of their own.
    PageLayouts(const ReportDefinition& report, const std::vector<PagePlan>& plan, int bodyHeight,
                const PageValues& values, TextFit* here)
        : report_(report), plan_(plan), bodyHeight_(bodyHeight), values_(values), here_(here)
    {
        if (here_)
            return;
        thread_.reset(QThread::create([this] { run(); }));
        thread_->start();
    }
    ~PageLayouts()
    {
        if (!thread_)
            return;
        {
            const std::lock_guard l(lock_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_->wait();
    }

    // Pages first..end-1, with their rows from the first page's first row on.
    void give(int first, int end, QStringList fields, std::vector<QVariantList> rows)
    {
        std::vector<std::vector<QVariantList>> read;
        {
            const std::lock_guard l(lock_);
            blocks_.push_back({first, end, std::move(fields), std::move(rows)});
            read.swap(read_);
        }
        changed_.notify_all();
    }
    // Whether the next block of rows is wanted: every block given has been started on (and, laid
    // out here, finished).
    bool hungry()
    {
        const std::lock_guard l(lock_);
        return blocks_.empty() && (thread_ || page_ == block_.end);
    }
    // The next page, in order; rethrows what stopped the thread.
    PageDrawing next()
    {
        if (here_) {
            if (page_ == block_.end && !take())
                throw std::logic_error("no rows given for the page");
            return layOut(*here_);
        }
        std::unique_lock l(lock_);
        changed_.wait(l, [this] { return failed_ || !pages_.empty(); });
        if (failed_)
            std::rethrow_exception(failed_);
        PageDrawing page = std::move(pages_.front());
        pages_.pop_front();
        l.unlock();
        changed_.notify_all();
        return page;
    }
    // A page painted, for the thread that laid it out to let go of.
    void painted(PageDrawing page)
    {
        if (!thread_)
            return;
        const std::lock_guard l(lock_);
        painted_.push_back(std::move(page));
    }

private:
    struct Block {
        int first = 0;
        int end = 0;
        QStringList fields;
        std::vector<QVariantList> rows;
    };

    void run()
    {
        try {
            TextFit fit; // the thread's own fonts, let go of here
            while (take())
                while (page_ < block_.end)
                    if (!put(layOut(fit)))
                        return;
        } catch (...) {
            {
                const std::lock_guard l(lock_);
                failed_ = std::current_exception();
            }
            changed_.notify_all();
        }
    }
    // The next block of rows to lay out: false when stopped.
    bool take()
    {
        std::unique_lock l(lock_);
        if (!block_.rows.empty())
            read_.push_back(std::move(block_.rows));
        if (here_ && blocks_.empty())
            return false;
        changed_.wait(l, [this] { return stop_ || !blocks_.empty(); });
        if (stop_)
            return false;
        block_ = std::move(blocks_.front());
        blocks_.pop_front();
        page_ = block_.first;
        at_ = 0;
        l.unlock();
        changed_.notify_all();
        return true;
    }
    PageDrawing layOut(TextFit& fit)
    {
        const PagePlan& p = plan_[size_t(page_)];
        const size_t end = std::min(block_.rows.size(), at_ + size_t(p.rows));
        const std::vector<QVariantList> linhas(block_.rows.begin() + qsizetype(at_),
                                               block_.rows.begin() + qsizetype(end));
        at_ = end;
        const int number = ++page_;
        return PageDrawing::of(ReportLayout::layout(report_, p, number, bodyHeight_, values_,
                                                    block_.fields, linhas, fit));
    }
    bool put(PageDrawing page)
    {
        std::deque<PageDrawing> painted;
        std::unique_lock l(lock_);
        changed_.wait(l, [this] { return stop_ || pages_.size() < size_t(Adiante); });
        if (stop_)
            return false;
        pages_.push_back(std::move(page));
        painted.swap(painted_);
        l.unlock();
        changed_.notify_all();
        return true;
    }

    const ReportDefinition& report_;
    const std::vector<PagePlan>& plan_;
    const int bodyHeight_;
    const PageValues& values_;
    TextFit* const here_;
    // The block being laid out, its next page and that page's first row; the laying-out
    // thread's alone.
    Block block_;
    int page_ = 0;
    size_t at_ = 0;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Block> blocks_;
    std::vector<std::vector<QVariantList>> read_; // rows laid out, for the caller to let go of
    std::deque<PageDrawing> pages_;
    std::deque<PageDrawing> painted_;
    bool stop_ = false;
    std::exception_ptr failed_;
    std::unique_ptr<QThread> thread_;
};

// Paints the pages onto the device in order, in a thread of its own or as they are given.
class PagePainter {
public:
    // Pages laid out ahead of the one painted; a report of no more is painted as laid out.
    static constexpr int Adiante = 16;

    PagePainter(QPagedPaintDevice& device, double scale, bool apart)
        : device_(device), scale_(scale)
    {
        if (!apart) {
            begun_ = painter_.begin(&device_) ? 1 : -1;
            return;
        }
        thread_.reset(QThread::create([this] { run(); }));
        thread_->start();
    }
    ~PagePainter()
    {
        if (!thread_) {
            if (painter_.isActive())
                painter_.end();
            return;
        }
        {
            const std::lock_guard l(lock_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_->wait();
    }

    // Whether the device could be painted on.
    bool begun()
    {
        std::unique_lock l(lock_);
        changed_.wait(l, [this] { return begun_ != 0; });
        return begun_ > 0;
    }
    // The next page, in order; waits while Adiante pages wait to be painted. Gives back the
    // pages painted meanwhile. Rethrows what stopped the painting thread.
    std::deque<PageDrawing> paint(PageDrawing page)
    {
        std::deque<PageDrawing> done;
        if (!thread_) {
            paintHere(painter_, page);
            ++painted_;
            done.push_back(std::move(page));
            return done;
        }
        {
            std::unique_lock l(lock_);
            changed_.wait(l, [this] { return failed_ || waiting_.size() < size_t(Adiante); });
            if (failed_)
                std::rethrow_exception(failed_);
            waiting_.push_back(std::move(page));
            done.swap(done_);
        }
        changed_.notify_all();
        return done;
    }
    // Pages painted so far; when wait, not before one more than seen is (or none will be).
    int painted(int seen, bool wait)
    {
        std::unique_lock l(lock_);
        if (wait && thread_)
            changed_.wait(l, [&] { return failed_ || ended_ || painted_ > seen; });
        if (failed_)
            std::rethrow_exception(failed_);
        return painted_;
    }
    // Paints what waits and ends the painting.
    void end()
    {
        if (!thread_) {
            painter_.end();
            return;
        }
        {
            std::unique_lock l(lock_);
            closing_ = true;
            changed_.notify_all();
            changed_.wait(l, [this] { return ended_; });
            if (failed_)
                std::rethrow_exception(failed_);
        }
        thread_->wait();
    }

private:
    void paintHere(QPainter& painter, const PageDrawing& page)
    {
        if (painted_ > 0)
            device_.newPage();
        painter.resetTransform();
        painter.scale(device_.logicalDpiX() * scale_, device_.logicalDpiY() * scale_);
        page.paint(painter);
    }
    void run()
    {
        QPainter painter; // the thread's own, with its fonts
        const bool begun = painter.begin(&device_);
        {
            const std::lock_guard l(lock_);
            begun_ = begun ? 1 : -1;
            ended_ = !begun;
        }
        changed_.notify_all();
        if (!begun)
            return;
        try {
            for (;;) {
                PageDrawing page;
                {
                    std::unique_lock l(lock_);
                    changed_.wait(l, [this] { return stop_ || closing_ || !waiting_.empty(); });
                    if (stop_ || waiting_.empty())
                        break;
                    page = std::move(waiting_.front());
                    waiting_.pop_front();
                }
                changed_.notify_all();
                paintHere(painter, page);
                {
                    const std::lock_guard l(lock_);
                    done_.push_back(std::move(page));
                    ++painted_;
                }
                changed_.notify_all();
            }
        } catch (...) {
            const std::lock_guard l(lock_);
            failed_ = std::current_exception();
        }
        painter.end();
        {
            const std::lock_guard l(lock_);
            ended_ = true;
        }
        changed_.notify_all();
    }

    QPagedPaintDevice& device_;
    const double scale_;
    QPainter painter_; // painting here
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<PageDrawing> waiting_;
    std::deque<PageDrawing> done_; // painted, to be let go of where they were made
    int painted_ = 0;
    int begun_ = 0; // 1 begun, -1 the device refused
    bool closing_ = false;
    bool stop_ = false;
    bool ended_ = false;
    std::exception_ptr failed_;
    std::unique_ptr<QThread> thread_;
};

} // namespace

ReportDocument::ReportDocument(PreparedReport report, const QDate& date)
    : report_(std::move(report))
{
    const QRectF body = pageLayout(report_.definition).paintRect(QPageLayout::Point);
    const double width = body.width() * 20.0;
    fit_ = report_.definition.width > width ? width / report_.definition.width : 1.0;
    bodyHeight_ = int(std::floor(body.height() * 20.0 / fit_));
    rows_ = report_.data ? report_.data->count() : 0;
    plan_ = ReportLayout::paginate(report_.definition, bodyHeight_, rows_);
    values_.date = date;
    values_.pageCount = int(plan_.size());
    values_.values = report_.values;
}

QPageLayout ReportDocument::pageLayout(const ReportDefinition& report)
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, report.margins,
                       QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
}

QPageLayout ReportDocument::pageLayout()
{
    return pageLayout(ReportDefinition());
}

ReportPage ReportDocument::page(int index)
{
    const PagePlan& p = plan_.at(size_t(index));
    std::vector<QVariantList> rows;
    QStringList fields;
    if (report_.data && p.rows > 0) {
        rows = report_.data->read(p.firstRow, p.rows);
        fields = report_.data->fields();
    }
    return ReportLayout::layout(report_.definition, p, index + 1, bodyHeight_, values_, fields,
                                rows, fitter_);
}

void ReportDocument::release()
{
    if (report_.data)
        report_.data->release();
}

void ReportDocument::paint(QPainter& painter, const ReportPage& page)
{
    PageDrawing::of(page).paint(painter);
}

bool ReportDocument::render(QPagedPaintDevice& device, const Progress& progress, int first,
                            int last)
{
    device.setPageLayout(pageLayout(report_.definition));
    first = std::clamp(first, 0, pageCount() - 1);
    const int end = last < 0 ? pageCount() : std::clamp(last + 1, first + 1, pageCount());
    const int total = end - first;
    bool stopped = false;
    try {
        const bool apart = total > PageLayouts::Adiante;
        PagePainter painter(device, fit_ / 1440.0, apart);
        if (!painter.begun())
            return false;
        PageLayouts layouts(report_.definition, plan_, bodyHeight_, values_,
                            apart ? nullptr : &fitter_);
        int given = first; // the first page whose rows are not read yet
        // A block of pages' rows is read at once and let go of before it is laid out: a long
        // list holds nothing open on the data while it is written (the rows read are the
        // report's own copy, see SqlReportData).
        const auto give = [&] {
            int j = given;
            int rows = 0;
            while (j < end && (j == given || rows + plan_[size_t(j)].rows <= Bloco))
                rows += plan_[size_t(j++)].rows;
            std::vector<QVariantList> bloco;
            QStringList fields;
            if (report_.data && rows > 0) {
                bloco = report_.data->read(plan_[size_t(given)].firstRow, rows);
                fields = report_.data->fields();
                report_.data->release();
            }
            layouts.give(given, j, std::move(fields), std::move(bloco));
            given = j;
        };
        int reported = 0;
        // Each page painted, once and in order: false when stopped.
        const auto report = [&](bool wait) {
            for (const int n = painter.painted(reported, wait); reported < n;) {
                ++reported;
                if (progress && !progress(reported, total))
                    return false;
            }
            return true;
        };
        give();
        for (int i = first; i < end && !stopped; ++i) {
            // One block waits while the thread lays out the one before.
            if (given < end && layouts.hungry())
                give();
            for (PageDrawing& done : painter.paint(layouts.next()))
                layouts.painted(std::move(done));
            stopped = !report(false);
        }
        while (!stopped && reported < total)
            stopped = !report(true);
        if (!stopped)
            painter.end();
    } catch (...) {
        release();
        throw;
    }
    release();
    return !stopped;
}

bool ReportDocument::writePdf(const QString& path, QString* error, const Progress& progress)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    bool done = false;
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(report_.definition.title);
        pdf.setCreator(QStringLiteral("Tarvo"));
        pdf.setResolution(1440);
        try {
            done = render(pdf, progress);
        } catch (const DbError& e) {
            if (error)
                *error = e.texto();
            file.cancelWriting();
            return false;
        }
    }
    if (!done) {
        file.cancelWriting();
        if (error)
            error->clear(); // stopped by the user: nothing to report
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
