/*
 * Imports materials, suppliers or employees from a CSV file into the registries, all rows or none.
 * The bytes are brought to UTF-8, split into records by libcsv, and the header is matched against
 * a table of columns for the kind. Each row is then checked against that table and against what
 * the database and the earlier rows already hold. Only when no row has a problem are the inserts
 * run, in one transaction. Problems gather in a single ImportReport, which Descreve turns into
 * lines of text.
 */
#include "exchange/Importa.h"

#include "data/Database.h"
#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/Lookups.h"
#include "data/Money.h"
#include "data/Quantity.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <csv.h>

namespace {

enum class Tipo { Texto, Numero, Dinheiro, Marca, Inteiro, Ignorado };

// Ties the header names a column may bear to one insert parameter. A field marked obrigatorio
// needs both its column in the header and a value in each row.
struct Campo {
    const char* parametro; // of the registry's insert; nullptr for a column read and dropped
    Tipo tipo;
    bool obrigatorio;
    std::vector<const char*> nomes; // header names, folded (see Chave)
};

// The materials registry's insert (SP_INCLUI_PRODUTO), as its screen fills it.
const std::vector<Campo>& Campos_Materiais()
{
    // regra picks its checks by the exact spelling of these parameters, so a change here must be
    // made there too. The first name of each list is the one shown, in lower case, when a required
    // column is absent.
    static const std::vector<Campo> c{
        {"Pdescricao", Tipo::Texto, true, {"DESCRICAO", "NOME", "MATERIAL", "PRODUTO"}},
        {"pcategoria", Tipo::Texto, true, {"CATEGORIA"}},
        {"punidade", Tipo::Texto, true, {"UNIDADE", "UN"}},
        {"pSaldo_Atual", Tipo::Numero, false, {"SALDOATUAL", "SALDO", "ESTOQUE", "QUANTIDADE"}},
        {"pSaldo_Min", Tipo::Numero, false, {"SALDOMIN", "SALDOMINIMO", "MINIMO", "QTDMINIMA"}},
        {"pCODIGO_INTERNO",
         Tipo::Texto,
         false,
         {"CODIGOINTERNO", "CODBARRAS", "CODIGODEBARRAS", "CODIGOBARRAS", "EAN"}},
        {"pObs", Tipo::Texto, false, {"OBS", "OBSERVACAO", "OBSERVACOES"}},
        {"pconsumo", Tipo::Marca, false, {"CONSUMO"}},
        {"plocalizacao", Tipo::Texto, false, {"LOCALIZACAO", "LOCAL"}},
        {"pvalor", Tipo::Dinheiro, false, {"VALOR", "VALORUNITARIO", "PRECO"}},
        {nullptr, Tipo::Ignorado, false, {"CODMAT", "CODIGO", "COD"}},
    };
    return c;
}

// The supplier registry's insert (SP_Fornecedor_Inc).
const std::vector<Campo>& Campos_Fornecedores()
{
    // Numbers of a street or a telephone are texts here, so "12-A" passes. Only pCNPJ and pUF have
    // values that regra can refuse.
    static const std::vector<Campo> c{
        {"pRazao", Tipo::Texto, true, {"RAZAO", "RAZAOSOCIAL", "NOME"}},
        {"pFantasia", Tipo::Texto, false, {"FANTASIA", "NOMEFANTASIA"}},
        {"pCNPJ", Tipo::Texto, false, {"CNPJ", "CPF", "CPFCNPJ", "CNPJCPF"}},
        {"pInscricao", Tipo::Texto, false, {"INSCRICAO", "INSCESTADUAL", "INSCRICAOESTADUAL"}},
        {"PSite", Tipo::Texto, false, {"SITE", "WEBSITE"}},
        {"PEmail", Tipo::Texto, false, {"EMAIL"}},
        {"PENDERECO", Tipo::Texto, false, {"ENDERECO"}},
        {"pNum", Tipo::Texto, false, {"NUM", "NUMERO"}},
        {"pComp", Tipo::Texto, false, {"COMP", "COMPLEMENTO"}},
        {"PBAIRRO", Tipo::Texto, false, {"BAIRRO"}},
        {"PCIDADE", Tipo::Texto, false, {"CIDADE"}},
        {"pUF", Tipo::Texto, false, {"UF", "ESTADO"}},
        {"PCONTATO", Tipo::Texto, false, {"CONTATO"}},
        {"pcargo", Tipo::Texto, false, {"CARGO"}},
        {"pTel", Tipo::Texto, false, {"TEL", "TELEFONE"}},
        {"pCel", Tipo::Texto, false, {"CEL", "CELULAR"}},
        {"pCom", Tipo::Texto, false, {"COM", "COMERCIAL"}},
        {"pFax", Tipo::Texto, false, {"FAX"}},
        {"pObs", Tipo::Texto, false, {"OBS", "OBSERVACAO"}},
        {"pBco", Tipo::Texto, false, {"BCO", "BANCO"}},
        {"pag", Tipo::Texto, false, {"AG", "AGENCIA"}},
        {"pConta", Tipo::Texto, false, {"CONTA"}},
        {nullptr, Tipo::Ignorado, false, {"CODFORNE", "COD", "CODIGO"}},
    };
    return c;
}

// The employee registry's insert (SP_Insert_Func).
const std::vector<Campo>& Campos_Funcionarios()
{
    // COD and CODIGO are the employee's real key here, unlike in the other two tables, where such
    // a column is dropped.
    static const std::vector<Campo> c{
        {"Pcod", Tipo::Inteiro, true, {"CODFUNC", "MATRICULA", "COD", "CODIGO"}},
        {"pNome", Tipo::Texto, true, {"NOME"}},
        {"Pprof", Tipo::Texto, false, {"PROFISSAO", "CARGO", "FUNCAO"}},
        {"PApelido", Tipo::Texto, false, {"APELIDO"}},
    };
    return c;
}

const std::vector<Campo>& Campos(ImportKind k)
{
    switch (k) {
    case ImportKind::Materiais:
        return Campos_Materiais();
    case ImportKind::Fornecedores:
        return Campos_Fornecedores();
    case ImportKind::Funcionarios:
        break;
    }
    return Campos_Funcionarios();
}

// A header or name folded: upper case, no accents, letters and digits only.
QString Chave(const QString& t)
{
    // Applied to both sides of a comparison, so "Qtd. Mínima" in a file meets QTDMINIMA in the
    // table.
    QString k = Dialect::searchKey(t);
    k.removeIf([](QChar c) { return !c.isLetterOrNumber(); });
    return k;
}

QString Digitos(const QString& t)
{
    QString d = t;
    d.removeIf([](QChar c) { return !c.isDigit(); });
    return d;
}

// Check digits of a CNPJ (14 digits) or a CPF (11 digits).
bool Documento_Valido(const QString& d)
{
    // A run of one repeated digit is refused outright, since some of them, such as eleven 1s,
    // satisfy the sums. The length test comes first and keeps front() off an empty text.
    if ((d.size() != 14 && d.size() != 11) || d.count(d.front()) == d.size())
        return false;
    // Weighted sum of the first n digits modulo 11; a remainder of 0 or 1 gives 0, any other gives
    // 11 minus it.
    const auto digito = [&](int n, const std::vector<int>& pesos) {
        int soma = 0;
        for (int i = 0; i < n; ++i)
            soma += d[i].digitValue() * pesos[size_t(i)];
        const int r = soma % 11;
        return r < 2 ? 0 : 11 - r;
    };
    // The second digit's sum includes the first check digit, hence one more weight in p2.
    if (d.size() == 14) {
        const std::vector<int> p1{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        const std::vector<int> p2{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        return digito(12, p1) == d[12].digitValue() && digito(13, p2) == d[13].digitValue();
    }
    // For 123456789 the first sum is 210, remainder 1, digit 0; with that 0 added the second is
    // 255, remainder 2, digit 9. So 12345678909 passes.
    const std::vector<int> p1{10, 9, 8, 7, 6, 5, 4, 3, 2};
    const std::vector<int> p2{11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return digito(9, p1) == d[9].digitValue() && digito(10, p2) == d[10].digitValue();
}

// Empty counts as no, which is also what an absent column gives. A word outside both lists gives
// nullopt, and the caller reports it.
std::optional<bool> Marca(const QString& t)
{
    const QString k = Chave(t);
    if (k.isEmpty() || k == u"N" || k == u"NAO" || k == u"0" || k == u"FALSO" || k == u"FALSE")
        return false;
    if (k == u"S" || k == u"SIM" || k == u"1" || k == u"X" || k == u"VERDADEIRO" || k == u"TRUE")
        return true;
    return std::nullopt;
}

// The records of a CSV text, each with the line it starts on.
struct Registro {
    int line = 0;
    QStringList fields;
};

// What the libcsv callbacks build up. They are static because the library takes plain function
// pointers and hands this object back through dados. le sets linha before it feeds each line.
struct Leitor {
    std::vector<Registro> registros;
    Registro atual;
    int linha = 0;
    bool comecou = false;

    static void campo(void* s, size_t n, void* dados)
    {
        auto* l = static_cast<Leitor*>(dados);
        if (!l->comecou) {
            l->comecou = true;
            // Taken at the record's first field, so a line break quoted inside a later field does
            // not change it.
            l->atual.line = l->linha;
        }
        l->atual.fields << QString::fromUtf8(static_cast<const char*>(s), qsizetype(n));
    }
    static void fim(int, void* dados)
    {
        auto* l = static_cast<Leitor*>(dados);
        // An end of row with no field before it adds no record.
        if (l->comecou)
            l->registros.push_back(std::move(l->atual));
        // Reset by hand, as a moved-from record must not be relied on to be empty.
        l->atual = {};
        l->comecou = false;
    }
};

// The delimiter of the header line: ';' when it has one outside quotes, else ','.
unsigned char Separador(const QByteArray& texto)
{
    // A doubled quote flips this twice and so changes nothing. In DESCRICAO,"A;B" the semicolon is
    // inside quotes and the result is ','. A header of a single column gives ';'.
    bool aspas = false;
    int virgulas = 0;
    for (const char c : texto) {
        if (c == '"')
            aspas = !aspas;
        else if (!aspas && c == ';')
            return ';';
        else if (!aspas && c == ',')
            ++virgulas;
        else if (!aspas && (c == '\n' || c == '\r'))
            break;
    }
    return virgulas ? ',' : ';';
}

QByteArray Em_Utf8(const QByteArray& bruto)
{
    // Dropped here so that the mark does not become part of the first header.
    QByteArray b = bruto.startsWith("\xEF\xBB\xBF") ? bruto.mid(3) : bruto;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString t = utf8(b);
    if (!utf8.hasError())
        return b;
    // Bytes that are not valid UTF-8 are read as Latin-1, where each byte is one character, so
    // this step cannot fail: 0xE7 becomes "ç".
    return QString::fromLatin1(b).toUtf8();
}

// A number of a ','-separated file written with a decimal point, as typed in Brazil.
QString Numero_Brasileiro(const QString& t, unsigned char separador)
{
    // In a ','-separated file "12.5" becomes "12,5" and "1.234" becomes "1,234". In a ';' one the
    // text is left alone, since there a point may part the thousands.
    static const QRegularExpression ponto(QStringLiteral("^-?\\d+\\.\\d+$"));
    if (separador == ',' && ponto.match(t).hasMatch())
        return QString(t).replace(u'.', u',');
    return t;
}

// Holds the state of one import. The report and the keys seen in the file are not cleared, so an
// object serves for a single run.
class Importador {
public:
    Importador(Database& base, ImportKind kind, const ImportOptions& o)
        : base_(base), kind_(kind), o_(o)
    {
    }

    ImportReport run(const QByteArray& conteudo)
    {
        const QByteArray texto = Em_Utf8(conteudo);
        // Needed before le, and again when the numbers of each row are read.
        separador_ = Separador(texto);
        std::vector<Registro> registros;
        if (!le(texto, registros))
            return r_;
        if (registros.empty()) {
            r_.fileError = QStringLiteral("O arquivo está vazio.");
            return r_;
        }
        if (!cabecalho(registros.front()))
            return r_;
        try {
            // Read once, after the header is accepted, so that the rows are checked in memory
            // without a query for each.
            carregaExistentes();
        } catch (const DbError& e) {
            r_.fileError = e.texto();
            return r_;
        }
        std::vector<Params> validos;
        // Record 0 is the header. Every row is checked before anything is written, so one run
        // reports the problems of the whole file.
        for (size_t i = 1; i < registros.size(); ++i)
            confere(registros[i], validos);
        // A single problem keeps the whole file out. A file with a header alone has neither rows
        // nor problems and gets its own message.
        if (!r_.problems.empty() || r_.rows.empty()) {
            if (r_.rows.empty() && r_.problems.empty())
                r_.fileError = QStringLiteral("O arquivo não tem nenhum registro.");
            return r_;
        }
        grava(validos);
        return r_;
    }

private:
    bool le(const QByteArray& texto, std::vector<Registro>& registros)
    {
        csv_parser p;
        // The strict flags make a stray quote, or one still open at the end of the file, an error
        // instead of a guess.
        if (csv_init(&p, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
            r_.fileError = QStringLiteral("Sem memória para ler o arquivo.");
            return false;
        }
        csv_set_delim(&p, separador_);
        Leitor l;
        qsizetype inicio = 0;
        bool ok = true;
        while (ok && inicio < texto.size()) {
            // Fed one physical line at a time because the callbacks need the current line number,
            // which libcsv does not give. The last line may lack its line feed.
            qsizetype fim = texto.indexOf('\n', inicio);
            fim = fim < 0 ? texto.size() : fim + 1;
            ++l.linha;
            const size_t n = size_t(fim - inicio);
            // Fewer bytes consumed than given means a parse error.
            ok = csv_parse(&p, texto.constData() + inicio, n, Leitor::campo, Leitor::fim, &l) == n;
            inicio = fim;
        }
        // Delivers the last record when the file does not end in a line break, and fails if a
        // quote is still open.
        if (ok)
            ok = csv_fini(&p, Leitor::campo, Leitor::fim, &l) == 0;
        // Inside a record that has begun, the line named is the record's; otherwise it is the one
        // being read.
        if (!ok)
            r_.fileError = QStringLiteral("Linha %1: %2 (aspas mal fechadas).")
                               .arg(l.comecou ? l.atual.line : l.linha)
                               .arg(QString::fromUtf8(csv_strerror(csv_error(&p))));
        csv_free(&p);
        registros = std::move(l.registros);
        return ok;
    }

    bool cabecalho(const Registro& h)
    {
        const std::vector<Campo>& campos = Campos(kind_);
        titulos_ = h.fields;
        for (QString& t : titulos_)
            t = t.trimmed();
        // A column with a blank title keeps -1, and confere skips its values.
        colunas_.assign(size_t(titulos_.size()), -1);
        std::vector<bool> visto(campos.size(), false);
        for (int c = 0; c < titulos_.size(); ++c) {
            const QString k = Chave(titulos_[c]);
            if (k.isEmpty())
                continue;
            int achado = -1;
            for (size_t i = 0; i < campos.size() && achado < 0; ++i)
                for (const char* nome : campos[i].nomes)
                    if (k == QLatin1String(nome))
                        achado = int(i);
            if (achado < 0) {
                r_.fileError =
                    QStringLiteral("Linha 1, coluna \"%1\": coluna desconhecida.").arg(titulos_[c]);
                return false;
            }
            // Two titles for one parameter, such as DESCRICAO and NOME for materials, are refused,
            // as one value would overwrite the other. Dropped columns may repeat: COD beside
            // CODIGO does no harm.
            if (visto[size_t(achado)] && campos[size_t(achado)].parametro) {
                r_.fileError =
                    QStringLiteral("Linha 1, coluna \"%1\": coluna repetida.").arg(titulos_[c]);
                return false;
            }
            visto[size_t(achado)] = true;
            colunas_[size_t(c)] = achado;
        }
        for (size_t i = 0; i < campos.size(); ++i)
            if (campos[i].obrigatorio && !visto[i]) {
                r_.fileError = QStringLiteral("Linha 1: falta a coluna \"%1\".")
                                   .arg(QString::fromLatin1(campos[i].nomes.front()).toLower());
                return false;
            }
        return true;
    }

    void carregaExistentes()
    {
        switch (kind_) {
        case ImportKind::Materiais:
            // The keys differ by kind: folded descriptions here, the digits of the document for
            // suppliers, the code for employees. regra must look them up in the same form.
            for (const QString& d : Descricoes_Produtos(base_))
                existentes_.insert(Chave(d));
            // Folded name to the registry's spelling, so that the insert gets the latter whatever
            // the file wrote.
            for (const QString& c : Nomes_Categorias(base_))
                categorias_.insert(Chave(c), c);
            for (const QString& u : Siglas_Unidades(base_))
                unidades_.insert(Chave(u), u);
            break;
        case ImportKind::Fornecedores:
            for (const Rows::Row r :
                 base_.Abre_Consulta(QStringLiteral("SELECT CNPJ FROM fornecedor")))
                if (const QString d = Digitos(r.text(u"CNPJ")); !d.isEmpty())
                    existentes_.insert(d);
            // Only the first two characters of each entry are used, as key and as value.
            for (const QString& e : Estados(base_))
                ufs_.insert(e.left(2).toUpper(), e.left(2));
            break;
        case ImportKind::Funcionarios:
            for (const Funcionario_Nome& f : Nomes_Funcionarios(base_))
                existentes_.insert(f.codigo);
            break;
        }
    }

    // A coluna of -1 stands for the row as a whole, or for a column the file lacks, and leaves the
    // title blank.
    void recusa(int linha, int coluna, const QString& motivo)
    {
        r_.problems.push_back({linha, coluna >= 0 ? titulos_.value(coluna) : QString(), motivo});
    }

    // Checks one row and goes on after a problem, so that the user sees all of them at once. The
    // row's parameters reach validos only if none was found.
    void confere(const Registro& reg, std::vector<Params>& validos)
    {
        const std::vector<Campo>& campos = Campos(kind_);
        const size_t antes = r_.problems.size();
        std::vector<QString> valor(campos.size());
        std::vector<int> coluna(campos.size(), -1);
        // Too many fields are refused, as there is no title to place them by. Too few are allowed:
        // the values not given count as empty, which is a problem only for required ones.
        if (reg.fields.size() > titulos_.size())
            recusa(reg.line, -1,
                   QStringLiteral("%1 campos, o cabeçalho tem %2.")
                       .arg(reg.fields.size())
                       .arg(titulos_.size()));
        // Values move from the file's column order to the table's.
        for (int c = 0; c < reg.fields.size() && c < titulos_.size(); ++c) {
            const int i = colunas_[size_t(c)];
            if (i < 0)
                continue;
            valor[size_t(i)] = reg.fields[c].trimmed();
            coluna[size_t(i)] = c;
        }
        Params p;
        if (kind_ == ImportKind::Materiais) {
            // The date and the user come from the options, not from the file; an empty user is
            // sent as null.
            p.push_back({QStringLiteral("pdata"), o_.today});
            p.push_back({QStringLiteral("pfunc"), o_.user.isEmpty() ? QVariant() : o_.user});
        }
        QString registro;
        for (size_t i = 0; i < campos.size(); ++i) {
            const Campo& f = campos[i];
            if (!f.parametro)
                continue;
            QString v = valor[i];
            const int col = coluna[i] >= 0 ? coluna[i] : -1;
            const auto problema = [&](const QString& m) {
                recusa(reg.line, col, m);
                return;
            };
            // Stops before regra, which would add a second complaint about the same blank, such as
            // a category that does not exist.
            if (v.isEmpty() && f.obrigatorio) {
                problema(QStringLiteral("vazio"));
                continue;
            }
            // An optional field left blank or absent still sends its parameter: an empty text, or
            // false for a Marca.
            QVariant dado = v;
            switch (f.tipo) {
            case Tipo::Numero:
                v = Numero_Brasileiro(v, separador_);
                if (!v.isEmpty() && !Quantity::parse(v))
                    problema(QStringLiteral("\"%1\" não é um número").arg(valor[i]));
                // The parse only tests the value; the insert receives the text, with its decimal
                // comma.
                dado = v;
                break;
            case Tipo::Dinheiro:
                v = Numero_Brasileiro(v, separador_);
                if (!v.isEmpty() && !Money::parse(v))
                    problema(QStringLiteral("\"%1\" não é um valor").arg(valor[i]));
                dado = v;
                break;
            case Tipo::Inteiro: {
                bool ok = false;
                const qint64 n = v.toLongLong(&ok);
                // Read in 64 bits, so a number above 2147483647, the largest signed 32-bit value,
                // is seen and refused instead of wrapping.
                if (!ok || n <= 0 || n > 2147483647)
                    problema(QStringLiteral("\"%1\" não é um número de matrícula").arg(v));
                break;
            }
            case Tipo::Marca:
                if (const auto m = Marca(v))
                    dado = *m;
                else
                    problema(QStringLiteral("\"%1\" não é Sim nem Não").arg(v));
                break;
            case Tipo::Texto:
            case Tipo::Ignorado:
                break;
            }
            const QString parametro = QLatin1String(f.parametro);
            if (regra(reg.line, col, parametro, v, dado, registro))
                p.push_back({parametro, dado});
        }
        // Accepted when the problem count has not grown since the row began.
        r_.rows.push_back({reg.line, registro, r_.problems.size() == antes});
        if (r_.rows.back().accepted)
            validos.push_back(std::move(p));
    }

    // The registry's own rules on one value; false when refused. Fills registro with the
    // value that names the record.
    bool regra(int linha, int col, const QString& parametro, const QString& v, QVariant& dado,
               QString& registro)
    {
        const auto recusado = [&](const QString& m) {
            recusa(linha, col, m);
            return false;
        };
        // These name the record in the report. Only materials must have a unique name; two
        // suppliers or employees may share one.
        if (parametro == u"Pdescricao" || parametro == u"pRazao" || parametro == u"pNome") {
            if (registro.isEmpty())
                registro = v;
            if (kind_ == ImportKind::Materiais) {
                const QString k = Chave(v);
                if (existentes_.contains(k))
                    return recusado(QStringLiteral("\"%1\" já está cadastrado").arg(v));
                if (noArquivo_.contains(k))
                    return recusado(
                        QStringLiteral("\"%1\" repete a linha %2").arg(v).arg(noArquivo_.value(k)));
                // Reached only by the first row with this name, so a third copy is still told the
                // line of the first.
                noArquivo_.insert(k, linha);
            }
        } else if (parametro == u"pcategoria" || parametro == u"punidade") {
            const auto& lista = parametro == u"pcategoria" ? categorias_ : unidades_;
            // Compared folded, so case and accents in the file do not matter.
            const auto it = lista.constFind(Chave(v));
            if (it == lista.constEnd())
                return recusado(parametro == u"pcategoria"
                                    ? QStringLiteral("a categoria \"%1\" não existe").arg(v)
                                    : QStringLiteral("a unidade \"%1\" não existe").arg(v));
            dado = it.value(); // as the registry's list spells it
        } else if (parametro == u"pCNPJ" && !v.isEmpty()) {
            // Only digits are compared, so the same number with and without punctuation counts as
            // a repeat. The insert still gets the text as typed. Blank documents skip this branch,
            // so many suppliers may have none.
            const QString d = Digitos(v);
            if (!Documento_Valido(d))
                return recusado(
                    QStringLiteral("\"%1\" não é um CNPJ (ou CPF) válido: dígitos verificadores")
                        .arg(v));
            if (existentes_.contains(d))
                return recusado(QStringLiteral("o CNPJ %1 já está cadastrado").arg(v));
            if (noArquivo_.contains(d))
                return recusado(
                    QStringLiteral("o CNPJ %1 repete a linha %2").arg(v).arg(noArquivo_.value(d)));
            noArquivo_.insert(d, linha);
        } else if (parametro == u"pUF" && !v.isEmpty()) {
            // The first two characters decide: "sp" and "SP - São Paulo" both find SP.
            const auto it = ufs_.constFind(v.left(2).toUpper());
            if (it == ufs_.constEnd())
                return recusado(QStringLiteral("o estado \"%1\" não existe").arg(v));
            dado = it.value();
        } else if (parametro == u"Pcod") {
            if (existentes_.contains(v))
                return recusado(QStringLiteral("a matrícula %1 já está cadastrada").arg(v));
            if (noArquivo_.contains(v))
                return recusado(QStringLiteral("a matrícula %1 repete a linha %2")
                                    .arg(v)
                                    .arg(noArquivo_.value(v)));
            noArquivo_.insert(v, linha);
        }
        return true;
    }

    // Expects the parameters of the accepted rows in file order, with no problem on record.
    void grava(const std::vector<Params>& validos)
    {
        const QString consulta =
            kind_ == ImportKind::Materiais      ? QStringLiteral("SP_INCLUI_PRODUTO")
            : kind_ == ImportKind::Fornecedores ? QStringLiteral("SP_Fornecedor_Inc")
                                                : QStringLiteral("SP_Insert_Func");
        // Outside the try, so that the handler knows which insert failed.
        size_t i = 0;
        try {
            Transaction t(base_);
            for (; i < validos.size(); ++i)
                base_.Consulta_Nomeada(consulta, validos[i], Run::Action);
            // A dry run carries out every insert first, so what the engine itself refuses is
            // reported too.
            if (o_.dryRun)
                return; // rolled back
            t.commit();
            r_.written = true;
        } catch (const DbError& e) {
            // The rows accepted are in file order; name the one the engine refused.
            int n = 0;
            // n advances on accepted rows only, because && skips the count for the others; it thus
            // matches the index into validos.
            for (ImportRow& row : r_.rows)
                if (row.accepted && size_t(n++) == i) {
                    row.accepted = false;
                    r_.problems.push_back({row.line, {}, e.texto()});
                }
            // When commit itself fails, i is past the last row and no row matches, so the message
            // goes to the whole file.
            if (r_.problems.empty())
                r_.fileError = e.texto();
        }
    }

    Database& base_;
    ImportKind kind_;
    ImportOptions o_;
    ImportReport r_;
    unsigned char separador_ = ';';
    QStringList titulos_;
    std::vector<int> colunas_; // field of each column of the file, -1 none
    QSet<QString> existentes_;
    QHash<QString, int> noArquivo_; // key -> line
    QHash<QString, QString> categorias_, unidades_, ufs_;
};

} // namespace

std::optional<ImportKind> Tipo_Importacao(const QString& nome)
{
    // Folded, so accents and case in the given name do not matter: "Funcionários" is understood.
    const QString k = Chave(nome);
    if (k == u"MATERIAIS" || k == u"PRODUTOS" || k == u"MATERIAL")
        return ImportKind::Materiais;
    if (k == u"FORNECEDORES" || k == u"FORNECEDOR")
        return ImportKind::Fornecedores;
    if (k == u"FUNCIONARIOS" || k == u"FUNCIONARIO")
        return ImportKind::Funcionarios;
    return std::nullopt;
}

// Rows that passed the checks, not rows stored: after a dry run, or when another row stopped the
// import, the count can be above zero with nothing written.
int ImportReport::accepted() const
{
    int n = 0;
    for (const ImportRow& r : rows)
        n += r.accepted ? 1 : 0;
    return n;
}

ImportReport Importa(Database& base, ImportKind kind, const QByteArray& conteudo,
                     const ImportOptions& opcoes)
{
    // A fresh object for each call, so no keys or problems carry over from an earlier file.
    return Importador(base, kind, opcoes).run(conteudo);
}

QStringList Descreve(const ImportReport& r)
{
    QStringList out;
    // An error of the whole file stands alone; the row problems are listed only without one.
    if (!r.fileError.isEmpty()) {
        out << r.fileError;
        return out;
    }
    for (const ImportProblem& p : r.problems)
        out << (p.column.isEmpty() ? QStringLiteral("Linha %1: %2").arg(p.line).arg(p.reason)
                                   : QStringLiteral("Linha %1, coluna \"%2\": %3")
                                         .arg(p.line)
                                         .arg(p.column, p.reason));
    return out;
}
