/*
 * Exports a grid's list to a file from an action attached to the grid. Triggering it wraps the
 * grid in a GridTable, asks for the path and hands both to Exporta. A cancelled dialog ends it
 * silently, a failed write with a message.
 */
#include "toolkit/GridExport.h"

#include "exchange/Exporta.h"
#include "toolkit/Grid.h"
#include "toolkit/WaitCursor.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

GridTable::GridTable(const Grid& grade) : grade_(grade)
{
    // Fixed here for the table's whole life, so headers and cells keep matching; a width changed
    // later is not seen. The grid is held by reference and must outlive the table.
    for (int c = 0; c < grade_.Cols(); ++c)
        if (grade_.ColWidth(c) > 0)
            colunas_.push_back(c);
}

std::vector<ExportColumn> GridTable::columns()
{
    std::vector<ExportColumn> out;
    for (int c : colunas_)
        out.push_back({grade_.TextMatrix(0, c), grade_.ColWidth(c)});
    return out;
}

int GridTable::count()
{
    return std::max(0, grade_.Rows() - 1);
}

std::vector<std::vector<ExportCell>> GridTable::read(int first, int n)
{
    std::vector<std::vector<ExportCell>> out;
    // first counts data rows from 0, so row r here is grid row r + 1. Blank rows are left out, so
    // fewer than n can come back before the end.
    const int fim = std::min(count(), first + n);
    for (int r = first; r < fim; ++r) {
        std::vector<ExportCell> linha;
        linha.reserve(colunas_.size());
        bool vazia = true;
        for (int c : colunas_) {
            linha.push_back(ExportCell::shown(grade_.TextMatrix(r + 1, c)));
            vazia = vazia && linha.back().kind == ExportCell::Empty;
        }
        // The empty row a list keeps below its header when it has no record.
        if (!vazia)
            out.push_back(std::move(linha));
    }
    return out;
}

QString Escolhe_Exportacao(QWidget* parent, const QString& nome)
{
    const QString xlsx = QStringLiteral("Planilha do Excel (*.xlsx)");
    const QString csv = QStringLiteral("CSV separado por ponto e vírgula (*.csv)");
    QFileDialog dialogo(parent, QStringLiteral("Exportar lista"));
    dialogo.setObjectName(QStringLiteral("dlgExporta"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setNameFilters({xlsx, csv});
    dialogo.setDirectory(QDir::homePath());
    dialogo.selectFile(nome.isEmpty() ? QStringLiteral("lista.xlsx")
                                      : nome + QStringLiteral(".xlsx"));
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return {};
    QString caminho = dialogo.selectedFiles().constFirst();
    // A path whose format is not accepted gets the suffix of the chosen filter: "lista" under the
    // CSV filter becomes "lista.csv".
    if (!Formato_Exportavel(caminho))
        caminho +=
            dialogo.selectedNameFilter() == csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
    return caminho;
}

bool Exporta_Com_Dialogo(QWidget* parent, ExportSource& lista, const QString& nome)
{
    const QString caminho = Escolhe_Exportacao(parent, nome);
    if (caminho.isEmpty())
        return false;
    QString erro;
    bool ok = false;
    {
        // The block ends the wait cursor's life before the message box opens.
        WaitCursor espera;
        ok = Exporta(lista, caminho, &erro);
    }
    if (!ok)
        QMessageBox::critical(parent, QStringLiteral("Tarvo"),
                              QStringLiteral("A lista não foi exportada.\n%1").arg(erro));
    return ok;
}

void Liga_Exportacao(Grid& grade)
{
    auto* acao = new QAction(QStringLiteral("Exportar lista..."), &grade);
    acao->setObjectName(QStringLiteral("acaoExporta"));
    acao->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // The shortcut works only while the focus is in this grid, so two grids in one window do not
    // compete for Ctrl+E.
    acao->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grade.addAction(acao);
    grade.setContextMenuPolicy(Qt::ActionsContextMenu);
    QObject::connect(acao, &QAction::triggered, &grade, [&grade] {
        GridTable lista(grade);
        QWidget* janela = grade.window();
        QString nome = janela ? janela->windowTitle() : QString();
        // A slash in the window title would be taken as a folder separator: "A/B" is offered as
        // "A-B.xlsx".
        nome.replace(u'/', u'-');
        Exporta_Com_Dialogo(&grade, lista, nome);
    });
}
