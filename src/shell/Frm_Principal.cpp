/*
 * Builds the main window and controls what can be opened from it. The window starts with menus and
 * toolbar disabled; Timer3 then opens the splash, whose Sessao_Pronta signal runs Abre_Sessao and
 * enables them. From then on the screen entries of both go through Entrada, which checks the
 * session and, for some entries, the level, opens the screen and takes the focus back. The status
 * bar is written through setPainel, also by screens that reach it with Escreve_Titulo. Closing the
 * window ends the program.
 */
#include "shell/Frm_Principal.h"
#include "ui_Frm_Principal.h"

#include "data/Formats.h"
#include "shell/Frm_Abre_Total_Txt.h"
#include "shell/Frm_Cadastro_Senha.h"
#include "shell/Frm_Cadastros.h"
#include "shell/Frm_Inicial.h"
#include "shell/Startup.h"
#include "shell/Variaveis.h"
#include "toolkit/LockKeys.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTimer>

namespace {

// Permitido compares this text exactly with Sessao.Nivel, so a change of spelling or case here
// would alter who is refused.
const QString Nivel_Restrito = QStringLiteral("Usuario");

} // namespace

Frm_Principal::Frm_Principal(Variaveis& ctx, QWidget* parent)
    : QMainWindow(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Principal>())
{
    Startup::Inicia_Figuras();
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/tarvo/pictures/tarvo.svg")));
    ui->Fundo->setAutoFillBackground(true);
    QPalette fundo = ui->Fundo->palette();
    fundo.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    ui->Fundo->setPalette(fundo);
    // Creates the panel labels, so it must come before the clock and lock-key timers below, which
    // write to them.
    Monta_Status();
    Liga_Menus();
    Liga_Toolbar();
    ui->menubar->setEnabled(false);
    ui->Toolbar1->setEnabled(false);

    // The date panel follows the clock past midnight.
    auto* relogio = new QTimer(this);
    // 60,000 ms: after midnight the old date can stay for up to about a minute.
    relogio->setInterval(60 * 1000);
    connect(relogio, &QTimer::timeout, this,
            [this] { setPainel(1, Formata(ctx_.clock->today())); });
    relogio->start();

    // The lock-key panels follow the keyboard: their caption is greyed while the key is off.
    auto* travas = new QTimer(this);
    // Four readings a second, so that a key press shows almost at once.
    travas->setInterval(250);
    connect(travas, &QTimer::timeout, this, &Frm_Principal::Escreve_Travas);
    travas->start();

    timer3_ = new QTimer(this);
    timer3_->setObjectName(QStringLiteral("Timer3"));
    timer3_->setInterval(ctx_.intervalos.Timer3);
    connect(timer3_, &QTimer::timeout, this, &Frm_Principal::Timer3_Timer);
    // The timeout needs the event loop, so the splash opens after this constructor has finished
    // and has a complete window as its parent.
    timer3_->start();
}

Frm_Principal::~Frm_Principal() = default;

void Frm_Principal::Monta_Status()
{
    // Index i holds panel i + 1. The stretch goes to i == 3, which is panel 4, the title.
    for (int i = 0; i < 6; ++i) {
        auto* painel = new QLabel(this);
        painel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        painel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        painel->setContentsMargins(4, 0, 4, 0);
        paineis_[i] = painel;
        // The title panel takes the free width, as the classic status bar's spring did.
        ui->StatusBar1->addPermanentWidget(painel, i == 3 ? 1 : 0);
    }
    ui->StatusBar1->setSizeGripEnabled(false);
    setPainel(1, Formata(ctx_.clock->today()));
    Escreve_Sessao();
    setPainel(4, QStringLiteral("Tarvo"));
    setPainel(5, QStringLiteral("NUM"));
    setPainel(6, QStringLiteral("CAPS"));
}

void Frm_Principal::Escreve_Travas()
{
    // When the keyboard state cannot be read there is no value, and both captions keep their last
    // look. Indexes 4 and 5 are the panels 5 (NUM) and 6 (CAPS).
    if (const auto travas = LockKeys::read()) {
        paineis_[4]->setEnabled(travas->num);
        paineis_[5]->setEnabled(travas->caps);
    }
}

QString Frm_Principal::Painel(int numero) const
{
    return paineis_[numero - 1]->text();
}

void Frm_Principal::setPainel(int numero, const QString& texto)
{
    // Panels are counted from 1 and the array from 0: panel 4 is paineis_[3]. numero must lie
    // between 1 and 6.
    paineis_[numero - 1]->setText(texto);
}

void Frm_Principal::Escreve_Sessao()
{
    setPainel(2, QStringLiteral("Usuário : ") + ctx_.Sessao.Nome_Usuario + QStringLiteral("  "));
    setPainel(3, QStringLiteral("Nível : ") + ctx_.Sessao.Nivel);
}

void Frm_Principal::Abre_Sessao()
{
    // This flag, not the disabled menus, is what Entrada and Permitido test.
    sessao_ = true;
    Escreve_Sessao();
    ui->menubar->setEnabled(true);
    ui->Toolbar1->setEnabled(true);
}

void Frm_Principal::Escreve_Titulo(QWidget* tela, const QString& titulo)
{
    // Climbs from the screen through its parents to the nearest main window. A screen opened from
    // another dialog still finds it as long as the parent chain is unbroken; without one, nothing
    // is written.
    for (QWidget* w = tela; w; w = w->parentWidget()) {
        if (auto* principal = qobject_cast<Frm_Principal*>(w)) {
            principal->setPainel(4, titulo);
            return;
        }
    }
}

void Frm_Principal::Liga_Menus()
{
    struct Item {
        QAction* acao;
        const char* tela; // class name of the screen; empty: no action
        bool nivel;
    };
    // true in the last column marks the entries that Permitido must approve: import, restore, the
    // path screen and the accounts. A new entry needs a line here to be connected.
    const Item itens[] = {
        {ui->mnuCategorias, "Frm_Categoria", false},
        {ui->mnuFornecedores, "Frm_Fornecedor", false},
        {ui->mnuFuncionarios, "Frm_Func", false},
        {ui->mnuMateriais, "Frm_Produtos", false},
        {ui->mnuUnidades, "Frm_Unidade", false},
        {ui->mnuSetores, "Frm_Setor", false},
        {ui->mnuEntrada, "Frm_Estoque_Entrada", false},
        {ui->mnuSaida, "Frm_Retirada", false},
        {ui->mnuDevolucao, "Frm_Materiais_Defeito", false},
        {ui->mnuPedido, "Frm_Solicitacao_Interna", false},
        {ui->mnuPedidoCompra, "Frm_Pedido_Material", false},
        {ui->mnuRelProdutos, "Dr_Produtos", false},
        {ui->mnuRelFuncionarios, "Dr_funcionarios", false},
        {ui->mnuRelFornecedores, "Dr_Fornecedores", false},
        {ui->mnuEstatistica, "Frm_Auditoria", false},
        {ui->mnuReposicao, "Frm_Reposicao", false},
        {ui->mnuImportar, "Frm_Importa", true},
        {ui->mnuBackup, "Frm_Back_UP", false},
        {ui->mnuRestaurar, "Frm_Restore", true},
        {ui->mnuCaminho, "Frm_Abre_Total_Txt", true},
        {ui->mnuSenhas, "Frm_Cadastro_Senha", true},
        {ui->mnuDicas, "Frm_dicas", false},
        {ui->mnuSugestoes, "Frm_Sugestao", false},
        {ui->mnuSobre, "Frm_Sobre", false},
    };
    for (const Item& item : itens) {
        // The table is local and gone when a menu is clicked, so the lambda captures copies of the
        // name and the flag, not a reference to the item.
        const QString tela = QString::fromLatin1(item.tela);
        const bool nivel = item.nivel;
        connect(item.acao, &QAction::triggered, this,
                [this, tela, nivel] { Entrada(tela, nivel); });
    }
    // The calculator is an outside program and bypasses Entrada, so the session is tested here. No
    // level is asked.
    connect(ui->mnuCalculadora, &QAction::triggered, this, [this] {
        if (sessao_)
            Abre_Calculadora(ctx_);
    });
    // Leaves through closeEvent without a question, unlike the toolbar button, which asks first in
    // Sair_Toolbar.
    connect(ui->mnuSair, &QAction::triggered, this, &QWidget::close);
}

void Frm_Principal::Liga_Toolbar()
{
    connect(ui->Cadastro, &QAction::triggered, this,
            [this] { Entrada(QStringLiteral("Frm_Cadastros"), false); });
    connect(ui->backup, &QAction::triggered, this,
            [this] { Entrada(QStringLiteral("Frm_Back_UP"), false); });
    connect(ui->Relatorio, &QAction::triggered, this,
            [this] { Entrada(QStringLiteral("Frm_Rels"), false); });
    connect(ui->ajuda, &QAction::triggered, this,
            [this] { Entrada(QStringLiteral("Frm_Sobre"), false); });
    connect(ui->sair, &QAction::triggered, this, &Frm_Principal::Sair_Toolbar);
    // A screen reader names every button, the "$" one (no text, no tooltip) by its key.
    for (QAction* a : ui->Toolbar1->actions())
        if (QWidget* botao = ui->Toolbar1->widgetForAction(a))
            botao->setAccessibleName(a->text().isEmpty() ? a->objectName() : a->text());
}

bool Frm_Principal::Permitido()
{
    // No session (a login still to come, or one that failed) passes no level.
    if (!sessao_)
        return false;
    // Only the restricted level gets the message. A missing session above is refused silently.
    if (ctx_.Sessao.Nivel != Nivel_Restrito)
        return true;
    ctx_.MsgBox(QStringLiteral("Usuario sem permissoes"), MessageService::Critical);
    return false;
}

// Opens a screen for a menu or toolbar action. Permitido is called only when nivel is true, so
// that open entries never raise its message. For example, "Frm_Importa" at the level "Usuario"
// shows the refusal and stops, while "Frm_Setor" goes on at the same level.
void Frm_Principal::Entrada(const QString& tela, bool nivel)
{
    // A shortcut reaches an action even while the menus are off.
    if (!sessao_ || (nivel && !Permitido()))
        return;
    // The screens of this folder are opened by type; the others by name.
    if (tela == u"Frm_Cadastro_Senha")
        ctx_.screens->open<Frm_Cadastro_Senha>(ctx_, this);
    else if (tela == u"Frm_Abre_Total_Txt")
        ctx_.screens->open<Frm_Abre_Total_Txt>(ctx_, this);
    else if (tela == u"Frm_Cadastros")
        ctx_.screens->open<Frm_Cadastros>(ctx_, this);
    else
        Abre_Tela(ctx_, tela, this);
    Devolve_Foco();
}

void Frm_Principal::Devolve_Foco()
{
    // The program may have been closed while the screen was open; a hidden window must not ask for
    // the focus.
    if (!isVisible())
        return;
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

int Frm_Principal::Abre_Tela(Variaveis& ctx, const QString& nome, QWidget* parent)
{
    if (!ctx.screens->has(nome)) {
        ctx.MsgBox(QStringLiteral("Esta tela estará disponível em uma próxima versão do sistema."),
                   MessageService::Information);
        // Differs from QDialog::Rejected (0) and QDialog::Accepted (1), so a caller can tell a
        // screen that was not opened from one that was closed.
        return -1;
    }
    return ctx.screens->open(nome, ctx, parent);
}

void Frm_Principal::Abre_Calculadora(Variaveis& ctx)
{
    const QString configurada =
        ctx.settings->value(QStringLiteral("programs/calculator")).toString().trimmed();
    if (!configurada.isEmpty()) {
        // Splits off the arguments and respects double quotes: "/opt/my calc/run" -s, with its
        // quotes, gives the program /opt/my calc/run and the argument -s. If it does not start,
        // the usual programs below are tried.
        QStringList partes = QProcess::splitCommand(configurada);
        if (!partes.isEmpty()) {
            const QString programa = partes.takeFirst();
            if (ctx.system->Inicia_Programa(programa, partes))
                return;
        }
    }
    static const char* const usuais[] = {"gnome-calculator", "kcalc",         "galculator",
                                         "mate-calc",        "qalculate-gtk", "xcalc"};
    // The order of the list is the order of preference: the first one that starts ends the search.
    for (const char* programa : usuais) {
        if (ctx.system->Inicia_Programa(QString::fromLatin1(programa), {}))
            return;
    }
    ctx.MsgBox(QStringLiteral("Não foi possível abrir a calculadora.\n"
                              "Informe o programa da calculadora na configuração do sistema "
                              "(programs/calculator em tarvo.conf)."),
               MessageService::Exclamation);
}

void Frm_Principal::Sair_Toolbar()
{
    if (ctx_.MsgBox(QStringLiteral("Deseja realmente sair do programa ?"), MessageService::Question,
                    MessageService::YesNo,
                    QStringLiteral("Mensagem de Sistema")) == MessageService::AnswerYes)
        ctx_.system->Encerra();
}

void Frm_Principal::Timer3_Timer()
{
    // A QTimer repeats, and the splash runs its own event loop: without this stop Timer3 would
    // fire again and open a second splash.
    timer3_->stop();
    // The callback connects the new splash, so that Abre_Sessao runs as soon as the splash reports
    // the session. If start-up fails the signal is not sent, and the menus stay disabled.
    ctx_.screens->open<Frm_Inicial>(ctx_, this, [this](Frm_Inicial& splash) {
        connect(&splash, &Frm_Inicial::Sessao_Pronta, this, &Frm_Principal::Abre_Sessao);
    });
    Devolve_Foco();
}

void Frm_Principal::closeEvent(QCloseEvent* e)
{
    e->accept();
    // Esc, the menu entry and the window's close button come together here, so the program is
    // ended in one place for them.
    ctx_.system->Encerra();
}

void Frm_Principal::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void Frm_Principal::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    Desenha_Fundo();
}

// Draws the background picture anew for the current size at each resize, which keeps the vector
// image sharp instead of stretching an old pixmap.
void Frm_Principal::Desenha_Fundo()
{
    QSvgRenderer figura(QStringLiteral(":/tarvo/pictures/fundo.svg"));
    const QSize area = ui->Fundo->size();
    if (!figura.isValid() || area.isEmpty())
        return;
    // With an area of 1000 x 500 the limit is 600 x 300, and a square picture becomes 300 x 300.
    // At a screen scale of 2 the pixmap then has 600 x 600 pixels but is still shown as 300 x 300.
    QSize tamanho = figura.defaultSize().scaled(area * 0.6, Qt::KeepAspectRatio);
    const qreal escala = devicePixelRatioF();
    QPixmap imagem(tamanho * escala);
    // Set before the painter starts, so that the drawing below can use the unscaled size in
    // tamanho.
    imagem.setDevicePixelRatio(escala);
    // A new pixmap has undefined content; without this fill, remains could show around the figure.
    imagem.fill(Qt::transparent);
    QPainter pintor(&imagem);
    figura.render(&pintor, QRectF(QPointF(0, 0), QSizeF(tamanho)));
    // The painter must let go of the pixmap before the label takes it.
    pintor.end();
    ui->Fundo->setPixmap(imagem);
}
