/*
 * Helpers the screens share: key filters, field access across widget kinds, money checks, form
 * clearing, grid sorting and the product description list. A widget's kind is found at run time by
 * a chain of qobject_cast tests in which the first match wins. Texto and Define_Texto hide the
 * kind from callers, and Valida_Valor builds on both. Limpa_Form walks the child tree with
 * Limpa_Filhos, which asks Limpa_Controle whether to go deeper. Ordena_Grid sorts money and dates
 * through a hidden key column.
 */
#include "shell/Fucoes.h"

#include "data/Formats.h"
#include "data/Lookups.h"
#include "data/Money.h"
#include "rotex/Rotex_Text.h"
#include "shell/Variaveis.h"
#include "toolkit/Controls.h"
#include "toolkit/DateBox.h"
#include "toolkit/Grid.h"
#include "toolkit/MaskedBox.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

short Tecla_Maiuscula(short KeyAscii)
{
    // Codes 97 to 122 are a to z and their capitals lie 32 lower, so 97 (a) becomes 65 (A).
    // Accented letters are outside the range and pass unchanged.
    if (KeyAscii >= 97 && KeyAscii <= 122)
        return short(KeyAscii - 32);
    return KeyAscii;
}

short Tecla_Numero(short KeyAscii)
{
    // Digits are 48 to 57, and 8 is Backspace, which must pass or the user could not correct the
    // field.
    if ((KeyAscii >= 48 && KeyAscii <= 57) || KeyAscii == 8)
        return KeyAscii;
    return 0;
}

short Tecla_Valor(short KeyAscii)
{
    // Same as Tecla_Numero plus 44, the decimal comma. A period or a minus sign is swallowed.
    if ((KeyAscii >= 48 && KeyAscii <= 57) || KeyAscii == 44 || KeyAscii == 8)
        return KeyAscii;
    return 0;
}

namespace {

// A money text passes when it reads as a Brazilian number with at most two
// decimals, so that formatting it as money gives back the same value.
bool Valor_Aceito(const QString& texto)
{
    const QString t = texto.trimmed();
    if (!Le_Numero(t))
        return false;
    // Counts the characters after the last comma: "12,5" gives 4 - 2 - 1 = 1 and passes, "12,345"
    // gives 6 - 2 - 1 = 3 and fails. Without a comma there are no decimals to count.
    const qsizetype virgula = t.lastIndexOf(u',');
    return virgula < 0 || t.size() - virgula - 1 <= 2;
}

} // namespace

bool Valida_Valor(Variaveis& ctx, QWidget* campo, bool permiteVazio)
{
    // A null field counts as valid, so there is nothing to report or focus.
    if (!campo)
        return true;
    const QString texto = Texto(campo);
    if (permiteVazio && (texto.trimmed().isEmpty() || texto == QStringLiteral("0,00")))
        return true;
    if (Valor_Aceito(texto))
        return true;
    Foco_Seguro(campo);
    Define_Texto(campo, QString());
    ctx.MsgBox(QStringLiteral("Valor Inválido"), MessageService::Critical, MessageService::Ok,
               QStringLiteral("Ajuda"));
    // Focus is set again because the modal message box takes it while it is open.
    Foco_Seguro(campo);
    return false;
}

namespace {

void Desmarca(QAbstractButton* botao)
{
    if (!botao->isChecked())
        return;
    // An exclusive option cannot be unset while it is exclusive.
    const bool exclusivo = botao->autoExclusive();
    botao->setAutoExclusive(false);
    botao->setChecked(false);
    botao->setAutoExclusive(exclusivo);
    // setChecked() emits toggled but not clicked, so the signal is sent by hand for handlers that
    // listen to clicks. A button that was already off returned earlier and sends nothing.
    emit botao->clicked(false);
}

void Desmarca_Caixa(QCheckBox* caixa)
{
    // Compares the state rather than isChecked(), so that a partially checked box is also judged
    // by its exact state and reset.
    if (caixa->checkState() == Qt::Unchecked)
        return;
    caixa->setCheckState(Qt::Unchecked);
    emit caixa->clicked(false);
}

// Clears one control; returns false when its children must not be visited
// (the control owns them).
bool Limpa_Controle(QWidget* w)
{
    // The order of the tests matters: a general class such as QAbstractButton or QAbstractItemView
    // would also match the check boxes and list widgets handled before it, so a new special kind
    // belongs above its base class.
    if (auto* mascara = qobject_cast<MaskedBox*>(w)) {
        mascara->Clear();
        return false;
    }
    if (auto* rotex = qobject_cast<Rotex_Text*>(w)) {
        rotex->setText(QString());
        return false;
    }
    if (auto* caixa = qobject_cast<QLineEdit*>(w)) {
        caixa->clear();
        return false;
    }
    if (auto* texto = qobject_cast<QPlainTextEdit*>(w)) {
        texto->clear();
        return false;
    }
    if (auto* texto = qobject_cast<QTextEdit*>(w)) {
        texto->clear();
        return false;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // The combo keeps its entries and loses only the selection. An editable one also has typed
        // text, which is cleared separately.
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->clearEditText();
        return false;
    }
    if (auto* lista = qobject_cast<QListWidget*>(w)) {
        // Unlike the combo, a list widget loses its entries, not just its selection.
        lista->clear();
        return false;
    }
    if (qobject_cast<CheckBox3D*>(w))
        return false;
    if (auto* caixa = qobject_cast<QCheckBox*>(w)) { // CheckBox and the plain kind
        Desmarca_Caixa(caixa);
        return false;
    }
    if (auto* opcao = qobject_cast<OptionButton3D*>(w)) {
        Desmarca(opcao);
        return false;
    }
    // These kinds keep their value, and their inner widgets are not visited either.
    if (qobject_cast<DateBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
        qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractButton*>(w))
        return false;
    // Anything else is treated as a container, such as a frame or a tab page, and its children are
    // cleared in turn.
    return true;
}

void Limpa_Filhos(QWidget* pai)
{
    // children() keeps creation order; containers come before what they hold.
    const QObjectList filhos = pai->children();
    for (QObject* o : filhos) {
        auto* w = qobject_cast<QWidget*>(o);
        // Dialogs parented to this window are windows of their own and keep their contents.
        if (!w || w->isWindow())
            continue;
        if (Limpa_Controle(w))
            Limpa_Filhos(w);
    }
}

} // namespace

void Limpa_Form(QWidget* janela)
{
    if (janela)
        Limpa_Filhos(janela);
}

namespace {

// The key column of a money or date sort: appended, zero wide.
int Coluna_Oculta(Grid& grid)
{
    // Columns count from 0, so the old count is the new column's index: with 5 columns the key
    // goes into column 5.
    const int nova = grid.Cols();
    grid.setCols(nova + 1);
    grid.setColWidth(nova, 0);
    return nova;
}

QString Parte_Inteira(const QString& texto)
{
    const auto valor = Money::parse(texto.trimmed());
    if (!valor)
        return {};
    // The key is the whole part of the amount: "12,50" is 1250 cents and gives "12". Text that
    // does not parse gives an empty key.
    return QString::number(valor->cents() / 100);
}

QString Contagem_Dias(const QString& texto)
{
    const auto data = Le_Data(texto.trimmed());
    if (!data || !data->isValid())
        return {};
    // The Julian day number rises by one per day, so sorting it is chronological, while the text
    // "01/02/2024" would sort before "31/01/2024". An unreadable date gives an empty key.
    return QString::number(data->toJulianDay());
}

} // namespace

void Ordena_Grid(Variaveis& ctx, const QString& direcao, Grid& grid, int coluna)
{
    grid.setCol(coluna);
    // The cell in the current row stands for the whole column: its text alone decides which kind
    // of sort is used.
    const QString texto = grid.Text();
    // Money is recognised by a comma third from the end, as in "12,50", and a date by a slash at
    // index 2, as in "05/03/2024". The size test keeps both lookups inside the string.
    const bool dinheiro = texto.size() >= 3 && texto.at(texto.size() - 3) == u',';
    const bool data = !dinheiro && texto.size() >= 3 && texto.at(2) == u'/';
    if (dinheiro || data) {
        const int oculta = Coluna_Oculta(grid);
        std::vector<QStringList> chaves;
        chaves.reserve(size_t(std::max(0, grid.Rows() - 1)));
        for (int r = 1; r < grid.Rows(); ++r) {
            const QString celula = grid.TextMatrix(r, coluna);
            chaves.push_back({dinheiro ? Parte_Inteira(celula)
                                       : (celula.isEmpty() ? QString() : Contagem_Dias(celula))});
        }
        // Keys start at row 1, beneath the header, one for each data row, so each key stands
        // beside the cell it came from.
        grid.setColumnData(oculta, 1, chaves);
        // Sort works on the current column, so the key column must be made current first.
        grid.setCol(oculta);
        if (direcao.isEmpty() || direcao == QStringLiteral("DESN"))
            grid.Sort(Grid::GenericAscending);
        else if (direcao == QStringLiteral("ASEN"))
            grid.Sort(Grid::GenericDescending);
        return;
    }
    const bool ascendente = direcao == QStringLiteral("ASEN");
    // Plain numbers are compared by value, so 9 and 10 fall in numeric order, which a text
    // comparison would reverse.
    if (E_Numero(texto))
        grid.Sort(ascendente ? Grid::NumericAscending : Grid::NumericDescending);
    else
        grid.Sort(ascendente ? Grid::StringAscending : Grid::StringDescending);
    ctx.Dir_Ordenacao = ascendente;
}

void Carrega_Descricoes(Variaveis& ctx)
{
    ctx.Descricoes.clear();
    const QStringList descricoes = Descricoes_Produtos(*ctx.Base);
    // A blank entry goes first, so real descriptions start at index 1. With no products the list
    // stays empty, without even the blank.
    if (!descricoes.isEmpty()) {
        ctx.Descricoes.reserve(descricoes.size() + 1);
        ctx.Descricoes << QString() << descricoes;
    }
    // Indexed here, while the screen reloads, rather than at the next keystroke.
    ctx.Indice_Descricoes.follow(ctx.Descricoes);
}

void ScrollbarEnd(Grid& grid)
{
    grid.ScrollToEnd();
}

QString Texto(const QWidget* campo)
{
    // A null field and a widget of an unlisted kind both read as empty text.
    if (!campo)
        return {};
    if (auto* m = qobject_cast<const MaskedBox*>(campo))
        return m->Text();
    if (auto* r = qobject_cast<const Rotex_Text*>(campo))
        return r->Text();
    if (auto* e = qobject_cast<const QLineEdit*>(campo))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(campo))
        return c->currentText();
    if (auto* d = qobject_cast<const DateBox*>(campo))
        return d->Text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(campo))
        return p->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(campo))
        return t->toPlainText();
    if (auto* l = qobject_cast<const QLabel*>(campo))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(campo))
        return b->text();
    return {};
}

void Define_Texto(QWidget* campo, const QString& texto)
{
    if (!campo)
        return;
    if (auto* m = qobject_cast<MaskedBox*>(campo))
        m->setText_(texto);
    else if (auto* r = qobject_cast<Rotex_Text*>(campo))
        r->setText(texto);
    else if (auto* e = qobject_cast<QLineEdit*>(campo))
        e->setText(texto);
    else if (auto* c = qobject_cast<QComboBox*>(campo)) {
        // An existing entry is selected by index. Text not in the list is typed into an editable
        // combo, while a fixed one gets index -1 and shows no selection.
        const int i = c->findText(texto);
        if (i >= 0 || !c->isEditable())
            c->setCurrentIndex(i);
        else
            c->setEditText(texto);
    } else if (auto* d = qobject_cast<DateBox*>(campo))
        d->setText(texto);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(campo))
        p->setPlainText(texto);
    else if (auto* t = qobject_cast<QTextEdit*>(campo))
        t->setPlainText(texto);
    else if (auto* l = qobject_cast<QLabel*>(campo))
        l->setText(texto);
    else if (auto* b = qobject_cast<QAbstractButton*>(campo))
        b->setText(texto);
}
