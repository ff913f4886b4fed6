#pragma once

#include "reports/ReportDocument.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolBar;
class ReportPageView;
class Variaveis;

// The modal preview of a report, captioned "DataReport1": pages one at a time (only
// the page on screen is laid out), zoom, page turning, printing and saving as PDF.
// The report is read when the window is first shown, so that whoever opens it can
// set its properties first.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    using Loader = std::function<PreparedReport(Variaveis&, QDialog&)>;

    ReportPreview(Variaveis& ctx, const QString& name, Loader loader, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Null until shown (or when the rows could not be read).
    ReportDocument* document() const { return document_.get(); }
    int currentPage() const { return current_; }
    void showPage(int index);
    const ReportPageView& view() const { return *view_; }
    // Zoom entries: "Largura da página", "Página inteira", then percentages.
    void setZoomEntry(int index);

    // Writes every page to a PDF file, with progress. False when it failed (shown).
    bool saveAs(const QString& path);
    // Asks for the printer, then prints the pages chosen there.
    void print();
    // Prints on that printer: every page, its page range or the page on screen.
    void print(QPrinter& printer);
    // Asks for the PDF's file name; tests replace it.
    std::function<QString(QWidget*, const QString& suggested)> chooseFile;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void applyZoom();
    void savePdf();
    bool renderWithProgress(const std::function<bool(const ReportDocument::Progress&)>& work);

    Variaveis& ctx_;
    Loader loader_;
    std::unique_ptr<ReportDocument> document_;
    bool loaded_ = false;
    int current_ = 0;
    QToolBar* tools_;
    QSpinBox* pageBox_;
    QLabel* pageCount_;
    QComboBox* zoomBox_;
    QScrollArea* scroll_;
    ReportPageView* view_;
};

class ScreenService;
class Database;

// The report connection; a database that is not open is an error shown, not a crash.
Database& Conexao_Relatorio(Variaveis& ctx);
// Registers a report's preview under its name; the loader reads it when the preview shows.
void Registra_Relatorio(ScreenService& screens, const QString& nome, ReportPreview::Loader loader);
