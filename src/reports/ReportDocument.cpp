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

// Paints the pages onto the device in order. A long report is painted in a thread of its own
// while the caller reads and lays out the pages after: Qt's PDF output and its compression cost
// more than reading and laying out, and the rows' connection stays in the caller's thread. The
// drawings hold no fonts: the painting thread uses its own. What one thread made, that thread
// lets go of: the painted drawings come back to the caller, so neither frees into the other's
// heap while it works. A short report is painted as it is laid out: a thread's fonts cost more
// to load than its few pages would save.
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
    // The next page, in order; waits while Adiante pages wait to be painted. Rethrows what
    // stopped the painting thread.
    void paint(PageDrawing page)
    {
        if (!thread_) {
            paintHere(painter_, page);
            ++painted_;
            return;
        }
        std::deque<PageDrawing> done;
        {
            std::unique_lock l(lock_);
            changed_.wait(l, [this] { return failed_ || waiting_.size() < size_t(Adiante); });
            if (failed_)
                std::rethrow_exception(failed_);
            waiting_.push_back(std::move(page));
            done.swap(done_);
        }
        changed_.notify_all();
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
        std::deque<PageDrawing> done;
        {
            std::unique_lock l(lock_);
            closing_ = true;
            changed_.notify_all();
            changed_.wait(l, [this] { return ended_; });
            if (failed_)
                std::rethrow_exception(failed_);
            done.swap(done_);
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
    std::deque<PageDrawing> done_; // painted, for the caller to let go of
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
        PagePainter painter(device, fit_ / 1440.0, total > PagePainter::Adiante);
        if (!painter.begun())
            return false;
        // A block of pages' rows is read at once and the cursor let go before it is laid out:
        // a long list never keeps other workstations from writing for long.
        std::vector<QVariantList> bloco;
        QStringList fields;
        size_t at = 0;     // the next page's first row in bloco
        int given = first; // the first page whose rows are not read yet
        const auto give = [&] {
            int j = given;
            int rows = 0;
            while (j < end && (j == given || rows + plan_[size_t(j)].rows <= Bloco))
                rows += plan_[size_t(j++)].rows;
            bloco.clear();
            if (report_.data && rows > 0) {
                bloco = report_.data->read(plan_[size_t(given)].firstRow, rows);
                fields = report_.data->fields();
                report_.data->release();
            }
            at = 0;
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
        for (int i = first; i < end && !stopped; ++i) {
            if (i == given)
                give();
            const PagePlan& p = plan_[size_t(i)];
            const size_t to = std::min(bloco.size(), at + size_t(p.rows));
            const std::vector<QVariantList> rows(bloco.begin() + qsizetype(at),
                                                 bloco.begin() + qsizetype(to));
            at = to;
            painter.paint(PageDrawing::of(ReportLayout::layout(
                report_.definition, p, i + 1, bodyHeight_, values_, fields, rows, fitter_)));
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
