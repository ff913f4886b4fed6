/*
 * Drives a shown screen through Qt's own key and mouse events, so that the focus, leave and click
 * handling of its controls runs in a test. The helpers build on one another: a control is found by
 * object name, resolved to the widget that really takes the keys, focused, then typed into or
 * clicked. Mostra comes first, since the key helpers rely on an active window with a focused
 * widget. TelaTeste adds the data the screens work on.
 */
#include "support/ScreenDriver.h"

#include "data/Quantity.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

bool Mostra(QWidget& tela)
{
    tela.show();
    tela.activateWindow();
    if (!QTest::qWaitForWindowActive(&tela))
        return false;
    // A window shown over another one: let the platform settle its activation.
    QCoreApplication::processEvents();
    // Activation can move to another window while those events run, so it is checked again and
    // asked for a second time; the result is that of the second wait.
    if (QApplication::activeWindow() != &tela) {
        QApplication::setActiveWindow(&tela);
        return QTest::qWaitForWindowActive(&tela);
    }
    return true;
}

// The search goes through all descendants, and the first one of that name whose class is, or
// derives from, tipo is taken. That check by class name is what makes the static_cast in Controle
// valid.
QObject* Controle_Nomeado(QWidget& tela, const QString& nome, const char* tipo)
{
    for (QObject* w : tela.findChildren<QObject*>(nome))
        if (w->inherits(tipo))
            return w;
    qFatal("control %s (%s) not found", qPrintable(nome), tipo);
}

QWidget* Caixa(QWidget* campo)
{
    if (auto* r = qobject_cast<Rotex_Text*>(campo))
        return r->textBox();
    return campo;
}

void Foca(QWidget* campo)
{
    if (QApplication::focusWidget() != Caixa(campo))
        Caixa(campo)->setFocus(Qt::OtherFocusReason);
}

void Digita(QWidget* campo, const QString& texto)
{
    Foca(campo);
    // Nothing clears the field first: its text, cursor and selection at this moment decide whether
    // the typing adds to the old text or replaces it.
    QTest::keyClicks(Caixa(campo), texto);
}

void Tecla(int tecla, Qt::KeyboardModifiers mods)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(tecla), mods);
}

namespace {

// Where to click: the cell's centre, in the viewport (rows) or the header (row 0).
std::pair<QWidget*, QPoint> Ponto(Grid& grade, int linha, int coluna)
{
    // A negative column stands for the first one that is not hidden; the loop ends as soon as
    // coluna has a value.
    if (coluna < 0)
        for (int c = 0; c < grade.Cols() && coluna < 0; ++c)
            if (!grade.isColumnHidden(c))
                coluna = c;
    if (coluna < 0 || grade.isColumnHidden(coluna))
        qFatal("grid %s: column %d is not shown", qPrintable(grade.objectName()), coluna);
    if (linha == 0) {
        QHeaderView* h = grade.horizontalHeader();
        return {h->viewport(),
                QPoint(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2,
                       h->height() / 2)};
    }
    // Grid rows count from 1 below the header while model rows count from 0, so grid row 3 is
    // model row 2.
    const QModelIndex celula = grade.model()->index(linha - 1, coluna);
    // Scrolling comes before visualRect, whose rectangle depends on the scroll position; a cell
    // out of view would give a point outside the viewport.
    grade.scrollTo(celula);
    return {grade.viewport(), grade.visualRect(celula).center()};
}

} // namespace

void Clica_Linha(Grid& grade, int linha, int coluna)
{
    const auto [alvo, ponto] = Ponto(grade, linha, coluna);
    QTest::mouseClick(alvo, Qt::LeftButton, {}, ponto);
}

void Clica_Duplo(Grid& grade, int linha, int coluna)
{
    const auto [alvo, ponto] = Ponto(grade, linha, coluna);
    // Apart from the last click, so that two double-clicks are not taken for three.
    QTest::mouseDClick(alvo, Qt::LeftButton, {}, ponto, QApplication::doubleClickInterval() + 1);
}

void Preenche(QWidget* campo, const QString& texto)
{
    Digita(campo, texto);
    QTest::keyClick(Caixa(campo), Qt::Key_Tab);
}

QStringList Coluna(Grid* g, int c)
{
    QStringList r;
    // Row 0 holds the headings, so a grid with no lines gives an empty list.
    for (int i = 1; i < g->Rows(); ++i)
        r << g->TextMatrix(i, c);
    return r;
}

void Registra_Substituta(FakeScreens& telas, const QString& nome)
{
    // The name is captured by copy because the factory runs later, when the caller's string may be
    // gone.
    telas.registerScreen(nome, [nome](Variaveis&, QWidget* pai) -> std::unique_ptr<QDialog> {
        auto tela = std::make_unique<QDialog>(pai);
        tela->setObjectName(nome);
        return tela;
    });
}

void Escolhe_Primeiro_Na_Pesquisa(FakeScreens& telas, const QString& inicio)
{
    telas.scripts[QStringLiteral("Frm_Pesquisa")] = [inicio](QDialog& d) {
        // QVERIFY contains a plain return, which does not compile in a lambda that returns int,
        // hence the inner one that returns nothing.
        [&] { QVERIFY(Mostra(d)); }();
        if (!inicio.isEmpty())
            Controle<QLineEdit>(d, QStringLiteral("txtnome"))->setText(inicio);
        Clica(d, "BT_Localiza");
        auto* grid = Controle<Grid>(d, QStringLiteral("msgrid"));
        grid->setFocus();
        grid->setRow(1);
        QTest::keyClick(grid, Qt::Key_Return);
        return d.result();
    };
}

qint64 Saldo_Milesimos(Database& base, const QString& cod)
{
    // The material must exist, as the first row is read directly. A balance of 2,5 comes back as
    // 2500.
    return Quantity::fromValue(base.Abre_Consulta(QStringLiteral("SELECT Saldo_Atual FROM produtos "
                                                                 "WHERE COD_MAT = :c"),
                                                  {{QStringLiteral("c"), cod}})
                                   .first()
                                   .value(u"Saldo_Atual"))
        ->thousandths();
}

QStringList Prompts(const FakeMessages& m)
{
    QStringList r;
    for (const auto& b : m.boxes)
        r << b.prompt;
    return r;
}

TelaTeste::TelaTeste()
{
    t.withDatabase();
    t.ctx.Sessao.Cod_user = QStringLiteral("1");
    // Two employees share a name, so a search for ANA cannot tell them apart by name alone, and
    // the apostrophe in the third is a character that SQL text has to escape.
    for (auto [cod, nome] :
         {std::pair{"7", "ANA"}, std::pair{"8", "ANA"}, std::pair{"9", "BRUNO D'AVILA"}})
        Novo_Funcionario(base(), QString::fromLatin1(cod), QString::fromUtf8(nome));
    luva = Novo_Material(base(), QStringLiteral("Luva"), QStringLiteral("5"));
    cabo = Novo_Material(base(), QStringLiteral("Cabo"), QStringLiteral("10"));
    broca = Novo_Material(base(), QStringLiteral("Broca"), QStringLiteral("2,5"));
    acme = Novo_Fornecedor(base(), QStringLiteral("ACME LTDA"));
}

QString TelaTeste::saldo(const QString& cod)
{
    // Passing the code through a number keeps other text out of the SQL and drops leading zeros:
    // "007" asks for material 7.
    return Um_Texto(base(), QStringLiteral("SELECT Saldo_Atual FROM produtos WHERE COD_MAT = %1")
                                .arg(cod.toLongLong()));
}
