/*
 * Shows a report page by page in a modal window, and prints it, saves it as PDF or exports its
 * rows. The first show runs the loader in load(), which builds document_ and gives its paper to
 * view_; paging, printing and saving then work on that document. document_ is null until a load
 * succeeds, so showPage(), saveAs(), savePdf() and both print() test it first, and
 * renderWithProgress() relies on its callers having done so. Work that may throw runs inside
 * Protegido().
 */
#include "reports/screens/ReportPreview.h"

#include "reports/ReportTable.h"
#include "reports/screens/ReportPageView.h"
#include "shell/Services.h"
#include "shell/Variaveis.h"
#include "toolkit/GridExport.h"
#include "toolkit/PictureButton.h"
#include "toolkit/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// In the zoom box these follow two fitting entries, so entry 4 is Zooms[2], 100 %. Adding or
// moving a value affects the starting index set in the constructor.
const double Zooms[] = {0.5, 0.75, 1.0, 1.5, 2.0};

} // namespace

ReportPreview::ReportPreview(Variaveis& ctx, const QString& name, Loader loader, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      ctx_(ctx), loader_(std::move(loader)), tools_(new QToolBar(this)),
      pageBox_(new QSpinBox(this)), pageCount_(new QLabel(this)), zoomBox_(new QComboBox(this)),
      scroll_(new QScrollArea(this)), view_(new ReportPageView)
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("DataReport1"));
    setModal(true);
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(900, 700);

    // The caption also serves as the action's object name, so changing the text changes what
    // findChild() must look for. An empty key sequence leaves the action without a shortcut.
    auto acao = [this](const QString& icone, const QString& texto, QKeySequence tecla, auto&& fn) {
        QAction* a = tools_->addAction(Icone(icone), texto);
        a->setObjectName(texto);
        if (!tecla.isEmpty())
            a->setShortcut(tecla);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    tools_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    acao(QStringLiteral("go-first"), QStringLiteral("Primeira"),
         QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(0); });
    acao(QStringLiteral("go-previous"), QStringLiteral("Anterior"), QKeySequence(Qt::Key_PageUp),
         [this] { showPage(current_ - 1); });
    pageBox_->setObjectName(QStringLiteral("Pagina"));
    pageBox_->setMinimum(1);
    // The value is reported only when typing ends; otherwise entering 25 would first load page 2.
    pageBox_->setKeyboardTracking(false);
    tools_->addWidget(pageBox_);
    tools_->addWidget(pageCount_);
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    acao(QStringLiteral("go-next"), QStringLiteral("Próxima"), QKeySequence(Qt::Key_PageDown),
         [this] { showPage(current_ + 1); });
    acao(QStringLiteral("go-last"), QStringLiteral("Última"), QKeySequence(Qt::CTRL | Qt::Key_End),
         [this] { showPage(document_ ? document_->pageCount() - 1 : 0); });
    tools_->addSeparator();
    zoomBox_->setObjectName(QStringLiteral("Zoom"));
    zoomBox_->addItem(QStringLiteral("Largura da página"));
    zoomBox_->addItem(QStringLiteral("Página inteira"));
    for (double z : Zooms)
        zoomBox_->addItem(QStringLiteral("%1 %").arg(int(z * 100)));
    // Chosen before the signal is connected, so no zoom is applied yet; load() does that once the
    // paper is known.
    zoomBox_->setCurrentIndex(4); // 100 %
    tools_->addWidget(zoomBox_);
    connect(zoomBox_, &QComboBox::currentIndexChanged, this, [this] { applyZoom(); });
    tools_->addSeparator();
    acao(QStringLiteral("document-print"), QStringLiteral("Imprimir"), QKeySequence::Print,
         [this] { print(); });
    acao(QStringLiteral("document-save-as"), QStringLiteral("Salvar PDF"), QKeySequence::Save,
         [this] { savePdf(); });
    // The list's rows as a spreadsheet, read again from the data.
    acao(QStringLiteral("x-office-spreadsheet"), QStringLiteral("Exportar"),
         QKeySequence(Qt::CTRL | Qt::Key_E), [this] {
             // The loader supplies a fresh set of rows, independent of document_, whose own rows
             // showPage() releases. The document only lends its title here, and the window's title
             // stands in when there is none.
             Protegido(ctx_, [this] {
                 ReportTable lista(loader_(ctx_, *this));
                 Exporta_Com_Dialogo(this, lista,
                                     document_ ? document_->definition().title : windowTitle());
             });
         });
    tools_->addSeparator();
    acao(QStringLiteral("window-close"), QStringLiteral("Fechar"), QKeySequence(),
         [this] { reject(); });

    // The scroll area takes ownership of view_, which was created without a parent.
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools_);
    layout->addWidget(scroll_, 1);

    // Kept in a member so that another way of choosing the path can take its place. An empty path
    // means the user cancelled, and savePdf() then writes nothing.
    chooseFile = [](QWidget* parent, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar como PDF"), suggested,
                                            QStringLiteral("PDF (*.pdf)"));
    };
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!loaded_) {
        // Raised before loading, so a show event that arrives while load() is running cannot start
        // a second load. A failed load is not tried again either.
        loaded_ = true;
        load();
    }
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only the two fitting entries depend on the window's size; the fixed percentages stay as they
    // are.
    if (zoomBox_->currentIndex() < 2)
        applyZoom();
}

void ReportPreview::load()
{
    const bool ok = Protegido(ctx_, [this] {
        WaitCursor espera;
        // Without a clock service the system's date is used.
        const QDate hoje = ctx_.clock ? ctx_.clock->today() : QDate::currentDate();
        document_ = std::make_unique<ReportDocument>(loader_(ctx_, *this), hoje);
    });
    if (!ok) {
        document_.reset();
        // Closed once the nested loop runs; the rest of the program goes on.
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    const QPageLayout layout = ReportDocument::pageLayout(document_->definition());
    const QRectF paper = layout.fullRect(QPageLayout::Point);
    const QRectF body = layout.paintRect(QPageLayout::Point);
    // A point is 20 twips, so a sheet 595 points wide becomes 11900 twips.
    view_->setPaper(paper.size() * 20.0, body.topLeft() * 20.0, document_->fit());
    const int total = document_->pageCount();
    {
        // A new maximum may move the box's value, and its signal would call showPage() early. The
        // first page is shown once, at the end of this method.
        const QSignalBlocker b(pageBox_);
        pageBox_->setMaximum(total);
    }
    pageCount_->setText(QStringLiteral(" de %1 ").arg(total));
    applyZoom();
    showPage(0);
}

void ReportPreview::showPage(int index)
{
    if (!document_)
        return;
    // Lets the actions ask for a page beyond either end: going back from page 0 asks for -1 and
    // stays at 0.
    index = std::clamp(index, 0, document_->pageCount() - 1);
    Protegido(ctx_, [&] {
        WaitCursor espera;
        view_->setPage(document_->page(index));
    });
    // Let go of the rows once the page is on screen: the first one need not wait for the rest.
    QTimer::singleShot(0, this, [this] {
        // This runs later, from the event loop, so the document is tested again. With this window
        // as the timer's context, the call is dropped if the window is destroyed first.
        if (document_)
            Protegido(ctx_, [this] {
                WaitCursor espera;
                document_->release();
            });
    });
    current_ = index;
    // Without the blocker, setting the box would send valueChanged and enter showPage() a second
    // time for the same page.
    const QSignalBlocker b(pageBox_);
    pageBox_->setValue(index + 1);
    scroll_->verticalScrollBar()->setValue(0);
}

void ReportPreview::setZoomEntry(int index)
{
    zoomBox_->setCurrentIndex(index);
    // Choosing the entry already selected sends no signal, so the zoom is applied here as well.
    // After a real change this only repeats the same zoom.
    applyZoom();
}

void ReportPreview::applyZoom()
{
    const int i = zoomBox_->currentIndex();
    const QSize area = scroll_->viewport()->size();
    // Room for the vertical scroll bar is set aside, since a sheet fitted to the width is often
    // taller than the view; when the bar appears it must not cover the sheet's edge.
    if (i == 0)
        view_->setZoom(
            view_->zoomForWidth(area.width() - scroll_->verticalScrollBar()->sizeHint().width()));
    else if (i == 1)
        view_->setZoom(view_->zoomForPage(area));
    else if (i >= 2 && i - 2 < int(std::size(Zooms)))
        view_->setZoom(Zooms[i - 2]);
}

// Runs work with a callback that takes the pages done and the total, and answers false once the
// user cancels. The result is whatever work returns, or false when it throws inside Protegido(),
// since ok is then never assigned.
bool ReportPreview::renderWithProgress(
    const std::function<bool(const ReportDocument::Progress&)>& work)
{
    QProgressDialog progresso(QStringLiteral("Gerando as páginas..."), QStringLiteral("Cancelar"),
                              0, document_->pageCount(), this);
    progresso.setWindowTitle(QStringLiteral("DataReport1"));
    // Events are processed while the pages are made, so this window has to be barred from input,
    // or a second print or save could start in the middle of the first.
    progresso.setWindowModality(Qt::WindowModal);
    // Work expected to end within 300 ms shows no dialog.
    progresso.setMinimumDuration(300);
    WaitCursor espera;
    bool ok = false;
    Protegido(ctx_, [&] {
        ok = work([&](int feitas, int total) {
            progresso.setMaximum(total);
            progresso.setValue(feitas);
            progresso.setLabelText(
                QStringLiteral("Gerando as páginas... %1 de %2").arg(feitas).arg(total));
            // The work occupies the thread that draws the windows; without this call the dialog
            // would not repaint reliably and a click on Cancel could go unnoticed.
            QCoreApplication::processEvents();
            return !progresso.wasCanceled();
        });
    });
    return ok;
}

bool ReportPreview::saveAs(const QString& path)
{
    if (!document_)
        return false;
    QString erro;
    const bool ok = renderWithProgress([&](const ReportDocument::Progress& progress) {
        return document_->writePdf(path, &erro, progress);
    });
    // A failure that leaves erro empty, such as an exception stopped by Protegido(), brings no
    // message from here.
    if (!ok && !erro.isEmpty())
        ctx_.MsgBox(QStringLiteral("Não foi possível salvar o arquivo %1: %2").arg(path, erro),
                    MessageService::Critical);
    return ok;
}

void ReportPreview::savePdf()
{
    if (!document_ || !chooseFile)
        return;
    const QString path = chooseFile(this, document_->definition().title + QStringLiteral(".pdf"));
    if (!path.isEmpty())
        saveAs(path);
}

void ReportPreview::print(QPrinter& printer)
{
    if (!document_)
        return;
    // The pair 0 and -1 is passed on when no range was chosen, and stands for the whole document.
    // The printer counts pages from 1 and render() from 0, so pages 2 to 4 become 1 to 3; current_
    // already counts from 0.
    int first = 0;
    int last = -1;
    if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage() - 1;
        last = printer.toPage() - 1;
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = current_;
    }
    renderWithProgress([&](const ReportDocument::Progress& progress) {
        return document_->render(printer, progress, first, last);
    });
}

void ReportPreview::print()
{
    if (!document_)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document_->definition().title);
    // Set before the dialog opens, so that it starts from the report's own paper and orientation.
    printer.setPageLayout(ReportDocument::pageLayout(document_->definition()));
    QPrintDialog dialogo(&printer, this);
    // Offers the current page as a choice, which print(QPrinter&) turns into current_.
    dialogo.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    dialogo.setMinMax(1, document_->pageCount());
    if (dialogo.exec() != QDialog::Accepted)
        return;
    print(printer);
}

Database& Conexao_Relatorio(Variaveis& ctx)
{
    // Meant to be called from a loader, where the exception reaches the Protegido() around loading
    // or exporting.
    if (!ctx.Report)
        throw DbError(QStringLiteral("3024"), QStringLiteral("A base de dados não está aberta."));
    return *ctx.Report;
}

void Registra_Relatorio(ScreenService& screens, const QString& nome, ReportPreview::Loader loader)
{
    // The name is both the key the screen is opened by and the window's object name. The factory
    // keeps copies of it and of the loader because it outlives this call, and each use builds a
    // new preview that loads its own data.
    screens.registerScreen(
        nome, [nome, loader](Variaveis& ctx, QWidget* parent) -> std::unique_ptr<QDialog> {
            return std::make_unique<ReportPreview>(ctx, nome, loader, parent);
        });
}
