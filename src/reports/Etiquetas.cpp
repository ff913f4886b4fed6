/*
 * Prepares sheets of labels for materials and for places as reports. Etiquetas_Materiais and
 * Etiquetas_Locais turn the request into one text list per label; Folha puts blanks in front for
 * the positions to skip and joins Layout_Folha, which places the elements, to LabelData, which
 * supplies the texts. Both must build the same field names, a letter plus the column number, and
 * each text list must follow the order of the letters in Folha. Folhas_Etiquetas gives the sheet
 * sizes, and Etiquetas_Da_Nota makes a request for Etiquetas_Materiais from an invoice.
 */
#include "reports/Etiquetas.h"

#include "data/Database.h"
#include "data/Quantity.h"

#include <QSettings>
#include <cmath>

namespace {

constexpr double Twips_Por_Mm = 1440.0 / 25.4;
constexpr int Maximo = 100000; // labels in one print

int Tw(double mm)
{
    // Rounds to the nearest twip: 10 mm is 566.93, so 567.
    return int(std::lround(mm * Twips_Por_Mm));
}

// The labels laid out a sheet row at a time: one data row per row of labels, its fields
// the label's texts with the column's number ("d0", "b0", "c0", "u0", "d1", ...).
class LabelData : public ReportData {
public:
    LabelData(int colunas, std::vector<QStringList> etiquetas, QStringList campos)
        : colunas_(colunas), etiquetas_(std::move(etiquetas)), campos_(std::move(campos))
    {
    }
    int count() override
    {
        // Rounds up, so that a part-filled last row counts: 4 labels in 3 columns give (4 + 2) / 3
        // = 2 rows.
        return int((etiquetas_.size() + size_t(colunas_) - 1) / size_t(colunas_));
    }
    QStringList fields() override
    {
        QStringList f;
        for (int c = 0; c < colunas_; ++c)
            for (const QString& campo : campos_)
                f << campo + QString::number(c);
        return f;
    }
    std::vector<QVariantList> read(int first, int n) override
    {
        std::vector<QVariantList> out;
        for (int r = first; r < std::min(count(), first + n); ++r) {
            QVariantList linha;
            for (int c = 0; c < colunas_; ++c) {
                // With 3 columns, row 2 starts at label 6. Positions past the last label, and
                // skipped labels with their empty lists, yield empty strings, so a row has a value
                // for each field.
                const size_t i = size_t(r) * size_t(colunas_) + size_t(c);
                for (int k = 0; k < campos_.size(); ++k)
                    linha << (i < etiquetas_.size() ? etiquetas_[i].value(k) : QString());
            }
            out.push_back(std::move(linha));
        }
        return out;
    }

private:
    int colunas_;
    std::vector<QStringList> etiquetas_;
    QStringList campos_;
};

ReportElement Elemento(ReportElement::Kind kind, const QString& campo, double x, double y, double w,
                       double h, double points = 8, bool bold = false)
{
    ReportElement e;
    e.kind = kind;
    e.text = campo;
    e.left = Tw(x);
    e.top = Tw(y);
    e.width = Tw(w);
    e.height = Tw(h);
    e.points = points;
    e.bold = bold;
    e.align = Qt::AlignHCenter;
    return e;
}

// The sheet as a report: its margins the paper's, one detail band per row of labels.
ReportDefinition Layout_Folha(const Folha_Etiquetas& f, bool material)
{
    ReportDefinition r;
    r.name = QStringLiteral("Etiquetas");
    r.title = material ? QStringLiteral("Etiquetas de materiais")
                       : QStringLiteral("Etiquetas de localização");
    // There is one gap fewer than columns: 3 x 63.5 + 2 x 2.5 = 195.5 mm.
    const double largura = f.colunas * f.largura + (f.colunas - 1) * f.espacoH;
    r.width = Tw(largura);
    const double corpo = f.linhas * (f.altura + f.espacoV);
    // The right and bottom margins take what is left, less 0.05 mm, almost three twips, which
    // leaves slack for the rounding in Tw: 210 - 7.2 - 195.5 - 0.05 = 7.25 mm.
    r.margins = QMarginsF(f.esquerda, f.topo, std::max(0.0, 210.0 - f.esquerda - largura - 0.05),
                          std::max(0.0, 297.0 - f.topo - corpo - 0.05));
    r.detail.height = Tw(f.altura + f.espacoV);
    const double m = std::min(2.0, f.altura * 0.08); // inner margin
    const double w = f.largura - 2 * m;
    const double h = f.altura - 2 * m;
    // A text line is 16 % of the inner height, turned from mm into points (72 / 25.4). A 21.2 mm
    // label has 17.808 mm inside and gets about 8.1 points; a 38.1 mm one would get 15.5 and is
    // held at 9.
    const double pontos = std::clamp(h * 0.16 * 2.835, 5.0, 9.0);
    for (int c = 0; c < f.colunas; ++c) {
        const double x = c * (f.largura + f.espacoH) + m;
        const QString n = QString::number(c);
        auto& el = r.detail.elements;
        if (material) {
            // The shares of the inner height must not overlap: description to 0.20, bars from 0.22
            // to 0.66, code from 0.67 to 0.83, unit and place from there to the end.
            el.push_back(Elemento(ReportElement::Field, u'd' + n, x, m, w, h * 0.2, pontos, true));
            el.push_back(Elemento(ReportElement::Code128, u'b' + n, x, m + h * 0.22, w, h * 0.44));
            el.push_back(
                Elemento(ReportElement::Field, u'c' + n, x, m + h * 0.67, w, h * 0.16, pontos));
            el.push_back(
                Elemento(ReportElement::Field, u'u' + n, x, m + h * 0.83, w, h * 0.17, pontos));
        } else {
            el.push_back(Elemento(ReportElement::Code128, u'b' + n, x, m, w, h * 0.62));
            el.push_back(Elemento(ReportElement::Field, u'c' + n, x, m + h * 0.68, w, h * 0.3,
                                  std::min(12.0, pontos * 1.5), true));
        }
    }
    return r;
}

std::optional<double> Mm(const QString& t)
{
    bool ok = false;
    // Takes a decimal comma as well as a point, so 63,5 reads as 63.5; a negative number is
    // refused like text that is no number.
    const double v = QString(t).replace(u',', u'.').toDouble(&ok);
    return ok && v >= 0 ? std::optional<double>(v) : std::nullopt;
}

PreparedReport Folha(const Folha_Etiquetas& f, bool material, std::vector<QStringList> etiquetas,
                     int pular)
{
    // Stops one short of porFolha(). The inner max keeps the upper bound from falling below 0, for
    // which clamp is undefined.
    const int vazias = std::clamp(pular, 0, std::max(0, f.porFolha() - 1));
    etiquetas.insert(etiquetas.begin(), size_t(vazias), QStringList());
    const QStringList campos = material ? QStringList{QStringLiteral("d"), QStringLiteral("b"),
                                                      QStringLiteral("c"), QStringLiteral("u")}
                                        : QStringList{QStringLiteral("b"), QStringLiteral("c")};
    return {Layout_Folha(f, material),
            std::make_unique<LabelData>(f.colunas, std::move(etiquetas), campos),
            {}};
}

// The text a bar code carries: accents dropped (many readers know no Latin-1 extension
// of Code 128), what is still not ASCII as '?'.
QString Sem_Acentos(const QString& t)
{
    QString out;
    // Decomposition splits ã into a and a combining tilde, which is then dropped: São becomes Sao.
    // The º of nº has no such split and becomes '?'.
    for (const QChar c : t.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out += c.unicode() < 128 ? c : QChar(u'?');
    }
    return out;
}

} // namespace

QString Folha_Etiquetas::problema() const
{
    // The first rule broken is the one reported; an empty text means that the sheet can be used.
    // For configured sheets Mm has already refused negative margins and gaps.
    if (colunas < 1 || linhas < 1 || colunas > 20 || linhas > 40)
        return QStringLiteral("colunas e linhas devem ir de 1 a 20 e de 1 a 40");
    if (largura < 10 || altura < 8)
        return QStringLiteral("a etiqueta deve ter ao menos 10 x 8 mm");
    // The extra 0.01 mm absorbs floating-point error in a sheet that fills the page exactly.
    if (esquerda + colunas * largura + (colunas - 1) * espacoH > 210.01)
        return QStringLiteral("as colunas não cabem nos 210 mm da folha");
    if (topo + linhas * altura + (linhas - 1) * espacoV > 297.01)
        return QStringLiteral("as linhas não cabem nos 297 mm da folha");
    return {};
}

std::vector<Folha_Etiquetas> Folhas_Etiquetas(const QString& arquivoConf, QStringList* avisos)
{
    std::vector<Folha_Etiquetas> folhas{
        {QStringLiteral("A4 3x7 63,5x38,1"), 3, 7, 63.5, 38.1, 7.2, 15.15, 2.5, 0},
        {QStringLiteral("A4 2x7 99,1x38,1"), 2, 7, 99.1, 38.1, 4.65, 15.15, 2.5, 0},
        {QStringLiteral("A4 3x8 70x37"), 3, 8, 70, 37, 0, 0.5, 0, 0},
        {QStringLiteral("A4 5x13 38,1x21,2"), 5, 13, 38.1, 21.2, 4.75, 10.7, 2.5, 0},
        {QStringLiteral("A4 2x4 99,1x67,7"), 2, 4, 99.1, 67.7, 4.65, 13, 2.5, 0},
    };
    if (arquivoConf.isEmpty())
        return folhas;
    QSettings conf(arquivoConf, QSettings::IniFormat);
    conf.beginGroup(QStringLiteral("etiquetas"));
    for (const QString& nome : conf.childKeys()) {
        const QVariant valor = conf.value(nome);
        // QSettings splits an unquoted INI value at its commas, so 63,5 arrives as two strings;
        // joining with commas restores the text.
        const QString texto = valor.typeId() == QMetaType::QStringList
                                  ? valor.toStringList().join(u',')
                                  : valor.toString();
        const QStringList p = texto.simplified().split(u' ', Qt::SkipEmptyParts);
        Folha_Etiquetas f;
        f.nome = nome;
        QString erro;
        if (p.size() != 8) {
            erro = QStringLiteral("são 8 números: colunas linhas largura altura esquerda topo "
                                  "espaço_horizontal espaço_vertical");
        } else {
            bool ok1 = false, ok2 = false;
            f.colunas = p[0].toInt(&ok1);
            f.linhas = p[1].toInt(&ok2);
            std::optional<double> v[6];
            for (int i = 0; i < 6; ++i)
                v[i] = Mm(p[i + 2]);
            if (!ok1 || !ok2 || !v[0] || !v[1] || !v[2] || !v[3] || !v[4] || !v[5]) {
                erro = QStringLiteral("um dos números não é um número");
            } else {
                f.largura = *v[0];
                f.altura = *v[1];
                f.esquerda = *v[2];
                f.topo = *v[3];
                f.espacoH = *v[4];
                f.espacoV = *v[5];
                erro = f.problema();
            }
        }
        // A bad entry costs only itself: it is reported if the caller passed a list for warnings,
        // and a built-in sheet of that name stays.
        if (!erro.isEmpty()) {
            if (avisos)
                *avisos << QStringLiteral("etiquetas/%1: %2").arg(nome, erro);
            continue;
        }
        const auto igual =
            std::find_if(folhas.begin(), folhas.end(), [&](const Folha_Etiquetas& x) {
                return x.nome.compare(nome, Qt::CaseInsensitive) == 0;
            });
        // A sheet of the same name, case ignored, is replaced where it stands in the list, so the
        // file can redefine a built-in size.
        if (igual != folhas.end())
            *igual = f;
        else
            folhas.push_back(f);
    }
    return folhas;
}

std::optional<Folha_Etiquetas> Folha_Etiquetas_Por_Nome(const std::vector<Folha_Etiquetas>& folhas,
                                                        const QString& nome)
{
    for (const Folha_Etiquetas& f : folhas)
        if (f.nome.compare(nome.trimmed(), Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

PreparedReport Etiquetas_Materiais(Database& base, const std::vector<Etiqueta_Material>& pedidas,
                                   const Folha_Etiquetas& folha, int pular)
{
    std::vector<QStringList> etiquetas;
    for (const Etiqueta_Material& p : pedidas) {
        bool ok = false;
        const qint64 codigo = p.codigo.trimmed().toLongLong(&ok);
        // A request whose code is no number, or that has no copies, is left out without notice, as
        // is a code not found below.
        if (!ok || p.copias < 1)
            continue;
        const Rows r = base.Abre_Consulta(
            QStringLiteral("SELECT COD_MAT, descricao, unidade, localizacao FROM produtos "
                           "WHERE COD_MAT = :c"),
            {{QStringLiteral("c"), codigo}});
        if (!r.found())
            continue;
        const Rows::Row m = r.first();
        QString rodape = m.text(u"unidade");
        // Unit UN and place A1 give "UN - A1"; without a unit there is no dash, just A1.
        if (!m.text(u"localizacao").trimmed().isEmpty())
            rodape += (rodape.isEmpty() ? QString() : QStringLiteral(" - ")) +
                      m.text(u"localizacao").trimmed();
        // Order d, b, c, u as in Folha: the code goes in twice, once for the bars and once to be
        // read.
        const QStringList e{m.text(u"descricao"), m.text(u"COD_MAT"), m.text(u"COD_MAT"), rodape};
        for (int i = 0; i < p.copias && etiquetas.size() < size_t(Maximo); ++i)
            etiquetas.push_back(e);
    }
    return Folha(folha, true, std::move(etiquetas), pular);
}

PreparedReport Etiquetas_Locais(const QStringList& locais, const Folha_Etiquetas& folha, int pular)
{
    std::vector<QStringList> etiquetas;
    // The bars get the text without accents, the line below them the place as written.
    for (const QString& l : locais)
        if (!l.trimmed().isEmpty() && etiquetas.size() < size_t(Maximo))
            etiquetas.push_back({Sem_Acentos(l.trimmed()), l.trimmed()});
    return Folha(folha, false, std::move(etiquetas), pular);
}

std::vector<Etiqueta_Material> Etiquetas_Da_Nota(Database& base, const QString& nota,
                                                 bool porUnidade)
{
    std::vector<Etiqueta_Material> out;
    const Rows r = base.Abre_Consulta(
        QStringLiteral("SELECT cod_produto, quantidade FROM estoque_entrada WHERE nota_fiscal = :n "
                       "ORDER BY id"),
        {{QStringLiteral("n"), nota.trimmed()}});
    for (const Rows::Row l : r) {
        int copias = 1;
        if (porUnidade) {
            // Whole units only: 2.750 is 2750 thousandths and gives 2 copies. A quantity under one
            // still gives 1, and the clamp comes before the cast so that a huge number cannot
            // overflow int.
            const qint64 t = l.quantity(u"quantidade").value_or(Quantity()).thousandths();
            copias = int(std::clamp<qint64>(t / 1000, 1, Maximo));
        }
        out.push_back({l.text(u"cod_produto"), copias});
    }
    return out;
}
