/*
 * Fills a database with a fixed demonstration set in one transaction: units, sectors, categories
 * with their materials, suppliers, employees, and then receipts and withdrawals. The tables at the
 * top supply the names, and one pseudo-random generator supplies prices, quantities and choices.
 * Reference data goes in first because the later documents point to it by code or by name. Those
 * codes are computed here, not read back, so materials and suppliers are expected to be numbered
 * from 1 in the order they are inserted. Dates are counted back from the day the caller gives.
 */
#include "data/DemoData.h"

#include "data/Database.h"
#include "data/Formats.h"
#include "data/Lookups.h"
#include "data/Numbering.h"
#include "data/Stock.h"

#include <QDate>
#include <QStringList>
#include <array>
#include <vector>

namespace {

// Each item is combined with each variant to make a material's description, such as "Caneta
// esferográfica azul". unidade must be a unit code that Dados_Demo inserts, either from Unidades
// or the separate PC.
struct Categoria {
    const char* nome;
    const char* unidade;
    std::array<const char*, 5> itens;
    std::array<const char*, 4> variantes;
};

// 10 categories x 5 items x 4 variants = 200 materials.
const std::array<Categoria, 10> Categorias = {{
    {"Escritório",
     "UN",
     {"Caneta esferográfica", "Lápis preto", "Borracha branca", "Grampeador", "Pasta suspensa"},
     {"azul", "vermelha", "pequena", "grande"}},
    {"Limpeza",
     "LT",
     {"Detergente neutro", "Água sanitária", "Desinfetante", "Álcool líquido", "Sabão líquido"},
     {"1 litro", "2 litros", "5 litros", "500 ml"}},
    {"Elétrico",
     "UN",
     {"Lâmpada LED", "Disjuntor", "Tomada dupla", "Cabo flexível", "Interruptor simples"},
     {"10 A", "20 A", "bivolt", "padrão novo"}},
    {"Hidráulico",
     "UN",
     {"Joelho PVC", "Registro de gaveta", "Torneira de pia", "Luva soldável", "Tubo PVC"},
     {"20 mm", "25 mm", "32 mm", "50 mm"}},
    {"Ferramentas",
     "UN",
     {"Chave de fenda", "Alicate universal", "Martelo unha", "Trena metálica", "Serrote"},
     {"pequeno", "médio", "grande", "profissional"}},
    {"EPI",
     "PR",
     {"Luva de vaqueta", "Óculos de proteção", "Protetor auricular", "Bota de segurança",
      "Máscara PFF2"},
     {"tamanho P", "tamanho M", "tamanho G", "tamanho GG"}},
    {"Informática",
     "UN",
     {"Mouse óptico", "Teclado ABNT2", "Cabo de rede", "Pen drive", "Filtro de linha"},
     {"preto", "branco", "sem fio", "USB"}},
    {"Fixação",
     "CX",
     {"Parafuso sextavado", "Porca sextavada", "Arruela lisa", "Bucha de nylon",
      "Prego com cabeça"},
     {"1/4", "5/16", "3/8", "1/2"}},
    {"Pintura",
     "GL",
     {"Tinta acrílica", "Massa corrida", "Selador", "Verniz", "Thinner"},
     {"branco neve", "cinza", "marfim", "incolor"}},
    {"Copa e Cozinha",
     "PC",
     {"Copo descartável", "Açúcar refinado", "Café torrado", "Guardanapo de papel",
      "Filtro de café"},
     {"pacote 100", "pacote 500", "fardo", "caixa"}},
}};

// The position matters: receipts pick a supplier as a number from 1 to the size of this table, and
// the CNPJ, city and telephone are derived from the index.
const std::array<const char*, 30> Fornecedores = {
    "Casa Bandeirante Materiais Ltda",
    "Distribuidora Ipê Amarelo Ltda",
    "Ferragens Serra Verde Ltda",
    "Comercial Rio Tietê S.A.",
    "Papelaria Aurora do Sul Ltda",
    "Elétrica Farol Azul Ltda",
    "Hidráulica Cachoeira Ltda",
    "Atacado Bom Preço do Norte Ltda",
    "Limpeza Cristal Paulista Ltda",
    "Tintas Arco-Íris do Vale Ltda",
    "Segurança Total EPI Ltda",
    "Informática Porto Digital Ltda",
    "Parafusos Três Irmãos Ltda",
    "Comercial Jatobá Ltda",
    "Distribuidora Sabiá Ltda",
    "Depósito São Jorge Ltda",
    "Suprimentos Mantiqueira Ltda",
    "Comercial Pau-Brasil Ltda",
    "Ferro e Aço Itaúna Ltda",
    "Empório Copa Cheia Ltda",
    "Materiais Guaporé Ltda",
    "Atacadão Boa Vista Ltda",
    "Comercial Pinheiral Ltda",
    "Distribuidora Maré Alta Ltda",
    "Casa do Construtor Araucária Ltda",
    "Elétrica Raio de Sol Ltda",
    "D'Ávila Suprimentos Ltda",
    "Papel e Cia Ouro Fino Ltda",
    "Comercial Baía Serena Ltda",
    "Ferramentas Ponta Firme Ltda",
};

// The loops below use the literal 20 for this table, and likewise 10 for Sobrenomes and 5 for
// Setores. Shortening a table without changing them would index past its end.
const std::array<const char*, 20> Nomes = {
    "Ana",      "Bruno",   "Carla",  "Diego",   "Elaine", "Fábio",   "Gabriela",
    "Heitor",   "Isabela", "João",   "Larissa", "Márcio", "Natália", "Otávio",
    "Patrícia", "Rafael",  "Simone", "Thiago",  "Vânia",  "Wagner",
};
const std::array<const char*, 10> Sobrenomes = {
    "Albuquerque", "Barros",    "Cavalcanti", "Damasceno", "Esteves",
    "Figueiredo",  "Guimarães", "Holanda",    "Monteiro",  "Queiroz",
};
const std::array<const char*, 5> Setores = {"Manutenção", "Almoxarifado", "Administração",
                                            "Produção", "Expedição"};
// Runs in step with NomesUnidades: the same index gives a unit's code and its description.
const std::array<const char*, 5> Unidades = {"UN", "LT", "PR", "CX", "GL"};
const std::array<const char*, 5> NomesUnidades = {"Unidade", "Litro", "Par", "Caixa", "Galão"};

// The tables are narrow literals with accented letters, so the compiler has to store them as UTF-8
// for the names to come out right.
QString s(const char* t)
{
    return QString::fromUtf8(t);
}

// Deterministic, so a demonstration file is the same every time.
class Sorteio {
public:
    // Returns 0 to n - 1; n must be positive. The state is unsigned so that the multiplication
    // wraps in a defined way, and the lowest eight bits are shifted out because in a generator of
    // this kind they repeat after short cycles. Every call advances the state, so a draw added,
    // removed or moved changes all the values drawn after it.
    int ate(int n)
    {
        estado_ = estado_ * 1103515245u + 12345u;
        return int((estado_ >> 8) % unsigned(n));
    }

private:
    unsigned estado_ = 20261222u;
};

} // namespace

void Dados_Demo(Database& base, const QDate& hoje)
{
    Sorteio sorteio;
    Transaction t(base);
    const QString data = Formata(hoje);

    for (size_t i = 0; i < Unidades.size(); ++i)
        base.Consulta_Nomeada(QStringLiteral("SP_UNIDADE_INCLUI"),
                              {{QStringLiteral("punidade"), s(Unidades[i])},
                               {QStringLiteral("Pdescricao"), s(NomesUnidades[i])}},
                              Run::Action);
    // The unit of the Copa e Cozinha category, which the Unidades table does not hold.
    base.Consulta_Nomeada(QStringLiteral("SP_UNIDADE_INCLUI"),
                          {{QStringLiteral("punidade"), QStringLiteral("PC")},
                           {QStringLiteral("Pdescricao"), QStringLiteral("Pacote")}},
                          Run::Action);
    for (const char* setor : Setores)
        base.Consulta_Nomeada(
            QStringLiteral("SP_INSERT_TAB_SETOR"),
            {{QStringLiteral("pDescricao_sr"), s(setor)},
             {QStringLiteral("presponsavel_sr"), s(Nomes[size_t(sorteio.ate(20))])}},
            Run::Action);

    // Counts the materials as they are inserted. The dates, internal codes and shelf places derive
    // from it, and its final value, 200, is the highest code a receipt may draw.
    int material = 0;
    std::vector<Money> valores; // unit value of each material, by code - 1
    for (const Categoria& c : Categorias) {
        // The category goes in before its materials, which name it by its description.
        base.Consulta_Nomeada(QStringLiteral("SP_Inclui_Categoria"),
                              {{QStringLiteral("Pdescricao"), s(c.nome)}}, Run::Action);
        for (const char* item : c.itens) {
            for (const char* variante : c.variantes) {
                ++material;
                // From 150 to 25149 cents, so R$ 1,50 to R$ 251,49. The value is kept in valores
                // as well, since the receipts charge the same unit price.
                const int centavos = 150 + sorteio.ate(25000);
                valores.push_back(Money::fromCents(centavos));
                const int saldo = sorteio.ate(120);
                // The variety comes from remainders of the running number. Material 1 is dated
                // yesterday, gets internal code 7890000100037 (789 and ten zero-padded digits) and
                // lies in "Rua B, prateleira 2"; material 30 is dated today. Every third material
                // has pconsumo false. The minimum balance is drawn from 5 to 24.
                base.Consulta_Nomeada(
                    QStringLiteral("SP_INCLUI_PRODUTO"),
                    {{QStringLiteral("pdata"), Formata(hoje.addDays(-(material % 30)))},
                     {QStringLiteral("pfunc"), 1},
                     {QStringLiteral("Pdescricao"), s(item) + u' ' + s(variante)},
                     {QStringLiteral("pcategoria"), s(c.nome)},
                     {QStringLiteral("punidade"), s(c.unidade)},
                     {QStringLiteral("pSaldo_Min"), QString::number(5 + sorteio.ate(20))},
                     {QStringLiteral("pCODIGO_INTERNO"),
                      QStringLiteral("789%1").arg(100000 + material * 37, 10, 10, QChar(u'0'))},
                     {QStringLiteral("pObs"), QString()},
                     {QStringLiteral("pconsumo"), material % 3 != 0},
                     {QStringLiteral("plocalizacao"), QStringLiteral("Rua %1, prateleira %2")
                                                          .arg(QChar(u'A' + material % 6))
                                                          .arg(1 + material % 9)},
                     {QStringLiteral("pvalor"),
                      Formata(Money::fromCents(centavos), u"###,###,##0.00")}},
                    Run::Action);
                // Asked for before anything else is inserted. The opening balance, 0 to 119, is
                // not a parameter of the insert; it is set separately under this code, with a
                // Cadastro entry that names the same code.
                const QString cod = Codigo_Incluido(base);
                Define_Saldo(base, cod, Quantity::whole(saldo), {Lancamento::Cadastro, cod});
            }
        }
    }

    for (size_t i = 0; i < Fornecedores.size(); ++i) {
        const QString razao = s(Fornecedores[i]);
        // The first two words of the company name: "Comercial Rio Tietê S.A." becomes "Comercial
        // Rio".
        const QString fantasia = razao.section(u' ', 0, 1);
        // The numbers are made from the index so that they keep their width and do not repeat: the
        // first supplier gets 10.100.200/0001-10 and 3100-1000, the last 39.303.287/0001-39 and
        // 3419-3813. The final pair of the CNPJ just repeats the first.
        base.Consulta_Nomeada(
            QStringLiteral("SP_Fornecedor_Inc"),
            {{QStringLiteral("pFantasia"), fantasia},
             {QStringLiteral("pRazao"), razao},
             {QStringLiteral("pCNPJ"), QStringLiteral("%1.%2.%3/0001-%4")
                                           .arg(10 + int(i))
                                           .arg(100 + int(i) * 7)
                                           .arg(200 + int(i) * 3)
                                           .arg(10 + int(i))},
             {QStringLiteral("PCIDADE"),
              i % 2 ? QStringLiteral("São Paulo") : QStringLiteral("Campinas")},
             {QStringLiteral("pUF"), QStringLiteral("SP")},
             {QStringLiteral("PCONTATO"), s(Nomes[i % Nomes.size()])},
             {QStringLiteral("pTel"),
              QStringLiteral("3%1-%2").arg(100 + int(i) * 11).arg(1000 + int(i) * 97)}},
            Run::ActionFailOnError);
    }

    // Codes run from 1001 to 1040, the range the withdrawals draw from. First names repeat after
    // 20 people, and i / 20 then moves the surname on by one: employee 0 is Ana Albuquerque and
    // employee 20 is Ana Barros, so no full name occurs twice.
    for (int i = 0; i < 40; ++i) {
        const QString nome =
            s(Nomes[size_t(i % 20)]) + u' ' + s(Sobrenomes[size_t((i * 3 + i / 20) % 10)]);
        base.Consulta_Nomeada(QStringLiteral("SP_Insert_Func"),
                              {{QStringLiteral("Pcod"), 1001 + i},
                               {QStringLiteral("pNome"), nome},
                               {QStringLiteral("Pprof"), s(Setores[size_t(i % 5)])},
                               {QStringLiteral("PApelido"), s(Nomes[size_t(i % 20)])}},
                              Run::Action);
    }

    // Receipts raise the balances, withdrawals lower them, through the same queries the
    // screens use, so the balances agree with the documents.
    const QString dinheiro = QStringLiteral("###,###,##0.00");
    for (int n = 0; n < 5; ++n) {
        const int nota = Proximo_Numero(base, Documento::NotaFiscal);
        // Relies on the suppliers having codes 1 to 30, in the order inserted above.
        const int fornecedor = 1 + sorteio.ate(int(Fornecedores.size()));
        struct Linha {
            QString cod, qtd;
            Money unitario, total;
        };
        // The lines are gathered before any is written because each one is stored with the total
        // of the whole invoice, known only after the last has been added.
        std::vector<Linha> linhas;
        Money totalNota;
        for (int l = 0; l < 4; ++l) {
            const int cod = 1 + sorteio.ate(material);
            const QString qtd = QString::number(10 + sorteio.ate(40));
            // Codes start at 1 and the vector at 0. A material whose code did not follow the
            // insertion order would get another one's price here.
            const Money unitario = valores[size_t(cod - 1)];
            const Money total = Money::times(qtd, unitario).value_or(Money());
            totalNota += total;
            linhas.push_back({QString::number(cod), qtd, unitario, total});
        }
        for (const Linha& l : linhas) {
            // The date runs from seven days ago for the first invoice to three days ago for the
            // fifth. The closing query after this loop repeats the number, supplier and date, so a
            // change to one must be made in both.
            base.Consulta_Nomeada(
                QStringLiteral("SP_Estoque_Entrada_INC"),
                {{QStringLiteral("pnota_fiscal"), QString::number(nota)},
                 {QStringLiteral("pCod_Forne"), fornecedor},
                 {QStringLiteral("PData_Nota"), Formata(hoje.addDays(-7 + n))},
                 {QStringLiteral("PValor_Nota"), Formata(totalNota, dinheiro)},
                 {QStringLiteral("PCod_produto"), l.cod},
                 {QStringLiteral("PQUANTIDADE"), l.qtd},
                 {QStringLiteral("PValor_Unitario"), Formata(l.unitario, dinheiro)},
                 {QStringLiteral("pvalor"), Formata(l.total, dinheiro)}},
                Run::Action);
            // The address difference gives the line's position in the vector, counted from 1 for
            // the ledger entry. It works only because l is a reference into linhas; a copy would
            // have an unrelated address.
            Soma_Saldo(base, l.cod, Quantity::parse(l.qtd).value_or(Quantity()),
                       {Lancamento::Entrada, QString::number(nota), int(&l - linhas.data()) + 1});
        }
        // Runs once for each invoice, after all its lines.
        base.Consulta_Nomeada(QStringLiteral("SP_Nota_Entrada_Grava"),
                              {{QStringLiteral("pnota_fiscal"), QString::number(nota)},
                               {QStringLiteral("pCod_Forne"), fornecedor},
                               {QStringLiteral("PData_Nota"), Formata(hoje.addDays(-7 + n))}},
                              Run::Action);
    }
    for (int n = 0; n < 4; ++n) {
        const int numero = Proximo_Numero(base, Documento::Movimento);
        const int funcionario = 1001 + sorteio.ate(40);
        for (int l = 0; l < 3; ++l) {
            // Spreads the withdrawals over distinct materials: 1, 8 and 15 for the first document,
            // up to 151, 158 and 165 for the fourth. All lie within the 200 inserted.
            const QString cod = QString::number(1 + n * 50 + l * 7);
            const QString qtd = QString::number(1 + sorteio.ate(3));
            base.Consulta_Nomeada(QStringLiteral("SP_Movimento_inc"),
                                  {{QStringLiteral("PID"), numero},
                                   {QStringLiteral("pRetirado_por_ID"), funcionario},
                                   {QStringLiteral("pdata"), data},
                                   {QStringLiteral("pCod_Mat_ID"), cod},
                                   {QStringLiteral("pqtd"), qtd}},
                                  Run::Action);
            // Takes off the same quantity the movement line records, 1 to 3, and names that line
            // by document number and position, so the balance can be traced to it.
            Subtrai_Saldo(base, cod, Quantity::parse(qtd).value_or(Quantity()),
                          {Lancamento::Retirada, QString::number(numero), l + 1});
        }
    }
    // An exception before this point leaves the transaction uncommitted, and its destructor rolls
    // everything back, so a half-filled demonstration is not kept.
    t.commit();
}
