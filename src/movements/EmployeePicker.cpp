/*
 * Keeps a typed registration number and a list of names on the same employee, in both directions.
 * Leaving the number runs Consulta, which either selects the name and passes the focus on, or
 * offers to register the number; choosing a name goes through Escolhido into the number. Both
 * paths share ocupado_, and Preenche has to fill the list before Consulta or Mostra can find an
 * item in it.
 */
#include "movements/EmployeePicker.h"

#include "data/Lookups.h"
#include "registries/Frm_Func.h"
#include "rotex/Rotex_Text.h"
#include "shell/Fucoes.h"
#include "shell/Variaveis.h"
#include "toolkit/FieldLeft.h"

#include <QAbstractButton>
#include <QComboBox>

EmployeePicker::EmployeePicker(Variaveis& ctx, QDialog& screen, FieldLeft& left, Controls controls)
    : QObject(&screen), ctx_(ctx), screen_(screen), c_(controls)
{
    connect(c_.matricula, &Rotex_Text::KeyPress, this, [](short& k) { k = Tecla_Numero(k); });
    left.watch(c_.matricula, [this](QWidget*) { Protegido(ctx_, [this] { Consulta(); }); });
    connect(c_.nomes, &QComboBox::currentIndexChanged, this, &EmployeePicker::Escolhido);
    if (c_.incluir)
        connect(c_.incluir, &QAbstractButton::clicked, this, &EmployeePicker::Inclui);
}

void EmployeePicker::Preenche()
{
    // The earlier flag is put back, not cleared, because Consulta gets here through Cadastra with
    // the flag already set.
    const bool antes = ocupado_;
    ocupado_ = true;
    c_.nomes->clear();
    for (const Funcionario_Nome& f : Nomes_Funcionarios(*ctx_.Base))
        c_.nomes->addItem(f.nome, f.codigo);
    c_.nomes->setCurrentIndex(-1);
    ocupado_ = antes;
}

QString EmployeePicker::codigo() const
{
    return c_.matricula->Text().trimmed();
}

int EmployeePicker::indexOf(const QString& codigo) const
{
    // A code that reads as a number is compared by value, so a typed 0012 finds an item holding
    // 12; other codes must equal the trimmed text.
    bool ok = false;
    const qlonglong n = codigo.trimmed().toLongLong(&ok);
    for (int i = 0; i < c_.nomes->count(); ++i) {
        const QString dado = c_.nomes->itemData(i).toString();
        if (ok ? dado.toLongLong() == n : dado == codigo.trimmed())
            return i;
    }
    return -1;
}

void EmployeePicker::Escolhido(int index)
{
    if (index < 0 || ocupado_)
        return;
    c_.matricula->setText(c_.nomes->itemData(index).toString());
}

void EmployeePicker::Consulta()
{
    ocupado_ = true;
    // Frees the flag on each return below, and also when the database call throws.
    struct Livre {
        bool& b;
        ~Livre() { b = false; }
    } livre{ocupado_};
    const QString matricula = c_.matricula->Text();
    if (matricula.trimmed().isEmpty()) {
        c_.nomes->setCurrentIndex(-1);
        return;
    }
    const Rows rows = Funcionario_Por_Codigo(*ctx_.Base, matricula);
    if (rows.found()) {
        int i = indexOf(rows.first().text(u"Cod_Func"));
        // A found employee whose code is not among the items is tried by exact name; failing that
        // too, i is -1 and the selection is emptied.
        if (i < 0)
            i = c_.nomes->findText(rows.first().text(u"nome"), Qt::MatchExactly);
        c_.nomes->setCurrentIndex(i);
        if (next_)
            Foco_Seguro(next_);
        return;
    }
    if (ctx_.MsgBox(QStringLiteral("Funcionário não Cadastrado!\r\nDeseja Cadastrar ?"),
                    MessageService::Question, MessageService::YesNo,
                    QStringLiteral("Mensagem de Sistema")) == MessageService::AnswerYes) {
        Cadastra(matricula);
        return;
    }
    c_.matricula->setText(QString());
    if (onRefused_)
        onRefused_();
    Foco_Seguro(c_.matricula);
}

void EmployeePicker::Cadastra(const QString& matricula)
{
    ctx_.screens->open<Frm_Func>(ctx_, &screen_, [&matricula](Frm_Func& tela) {
        if (auto* campo = tela.findChild<Rotex_Text*>(QStringLiteral("Txt_Matricula")))
            campo->setText(matricula);
    });
    Preenche();
}

void EmployeePicker::Inclui()
{
    ctx_.screens->open<Frm_Func>(ctx_, &screen_);
    // A click comes here directly, so the refill needs its own Protegido; leaving the field
    // already supplies one to Consulta.
    Protegido(ctx_, [this] { Preenche(); });
}

void EmployeePicker::Mostra(const QString& codigo)
{
    const bool antes = ocupado_;
    ocupado_ = true;
    c_.matricula->setText(codigo.trimmed());
    c_.nomes->setCurrentIndex(indexOf(codigo));
    ocupado_ = antes;
}

void EmployeePicker::Limpa()
{
    const bool antes = ocupado_;
    ocupado_ = true;
    c_.nomes->setCurrentIndex(-1);
    ocupado_ = antes;
}
