#include "reports/ReportLayouts.h"

namespace {

const QColor CinzaEscuro(0x40, 0x40, 0x40); // &H404040
const QColor CinzaClaro(0xC0, 0xC0, 0xC0);  // &HC0C0C0

// Height of a line of Arial 8.25.
constexpr int Linha = 225;

ReportElement Texto(const QString& text, int left, int top, int width,
                    Qt::Alignment align = Qt::AlignLeft, int height = Linha)
{
    ReportElement e;
    e.kind = ReportElement::Label;
    e.text = text;
    e.left = left;
    e.top = top;
    e.width = width;
    e.height = height;
    e.align = align;
    return e;
}

ReportElement Campo(const QString& field, int left, int top, int width,
                    Qt::Alignment align = Qt::AlignLeft)
{
    ReportElement e = Texto(field, left, top, width, align);
    e.kind = ReportElement::Field;
    return e;
}

ReportElement Regua(int left, int top, int width)
{
    ReportElement e;
    e.kind = ReportElement::Rule;
    e.left = left;
    e.top = top;
    e.width = width;
    e.color = CinzaClaro;
    return e;
}

ReportElement Escuro(ReportElement e, double points)
{
    e.points = points;
    e.bold = true;
    e.color = CinzaEscuro;
    e.height = points > 10 ? 360 : Linha;
    return e;
}

ReportElement Titulo(const QString& text, int left, int top, int width)
{
    ReportElement e = Escuro(Texto(text, left, top, width, Qt::AlignHCenter), 18);
    e.height = 450;
    return e;
}

// "%p", "/", "%P" at the bottom right.
ReportBand Rodape(int height, int p, int barra, int total)
{
    return {height,
            {Texto(QStringLiteral("%p"), p, 60, 510, Qt::AlignRight),
             Texto(QStringLiteral("/"), barra, 60, 180),
             Texto(QStringLiteral("%P"), total, 60, 585)}};
}

} // namespace

ReportDefinition Layout_Produtos()
{
    ReportDefinition r;
    r.name = QStringLiteral("Dr_Produtos");
    r.title = QStringLiteral("Relatório de Materiais");
    r.width = 10743;
    r.reportHeader = {1335,
                      {Texto(QStringLiteral("%D"), 7230, 0, 3465, Qt::AlignRight),
                       Titulo(r.title, 3015, 360, 5130), Regua(30, 960, 10635)}};
    r.pageHeader = {360,
                    {Texto(QStringLiteral("Codigo"), 75, 60, 915),
                     Texto(QStringLiteral("DESCRICAO:"), 1035, 60, 1290),
                     Texto(QStringLiteral("CATEGORIA:"), 4980, 60, 1290),
                     Texto(QStringLiteral("UNIDADE:"), 7530, 60, 840),
                     Texto(QStringLiteral("Saldo_Atual:"), 8550, 60, 945),
                     Texto(QStringLiteral("Saldo_Min:"), 9585, 60, 1020), Regua(30, 330, 10635)}};
    r.detail = {285,
                {Campo(QStringLiteral("COD_MAT"), 15, 30, 840, Qt::AlignHCenter),
                 Campo(QStringLiteral("DESCRICAO"), 1035, 30, 3810),
                 Campo(QStringLiteral("CATEGORIA"), 4995, 30, 2430),
                 Campo(QStringLiteral("UNIDADE"), 7500, 30, 855, Qt::AlignHCenter),
                 Campo(QStringLiteral("Saldo_Atual"), 8640, 30, 720, Qt::AlignRight),
                 Campo(QStringLiteral("Saldo_Min"), 9675, 30, 735, Qt::AlignRight)}};
    r.pageFooter = Rodape(360, 9528, 10038, 10158);
    return r;
}

ReportDefinition Layout_Fornecedores()
{
    ReportDefinition r;
    r.name = QStringLiteral("Dr_Fornecedores");
    r.title = QStringLiteral("Relatório de Fornecedores");
    r.width = 11415;
    r.reportHeader = {870,
                      {Texto(QStringLiteral("%D"), 7815, 0, 3465, Qt::AlignRight),
                       Titulo(r.title, 3150, 240, 4635), Regua(90, 855, 11205)}};
    r.pageHeader = {255,
                    {Texto(QStringLiteral("Cod"), 105, 15, 720),
                     Texto(QStringLiteral("Razao:"), 915, 15, 690)}};
    r.detail = {345,
                {Campo(QStringLiteral("Cod_Forne"), 120, 60, 750),
                 Campo(QStringLiteral("Razao"), 960, 60, 5340)}};
    r.pageFooter = Rodape(315, 10200, 10710, 10830);
    return r;
}

ReportDefinition Layout_Funcionarios()
{
    ReportDefinition r;
    r.name = QStringLiteral("Dr_funcionarios");
    r.title = QStringLiteral("Relatório de Funcionários");
    r.width = 10800;
    r.reportHeader = {990,
                      {Texto(QStringLiteral("%D"), 7020, 0, 3465, Qt::AlignRight),
                       Titulo(r.title, 2790, 300, 4905), Regua(45, 975, 10710)}};
    r.pageHeader = {315,
                    {Texto(QStringLiteral("Cod_Func:"), 60, 45, 1290),
                     Texto(QStringLiteral("NOME:"), 1590, 45, 1290),
                     Texto(QStringLiteral("PROFISSAO:"), 6225, 45, 1260)}};
    r.detail = {300,
                {Campo(QStringLiteral("Cod_Func"), 60, 45, 1440),
                 Campo(QStringLiteral("NOME"), 1650, 45, 4305),
                 Campo(QStringLiteral("PROFISSAO"), 6255, 45, 4275)}};
    r.pageFooter = Rodape(315, 9585, 10095, 10215);
    return r;
}

ReportDefinition Layout_Pedido()
{
    ReportDefinition r;
    r.name = QStringLiteral("DR_PEDIDO");
    r.title = QStringLiteral("Pedido");
    r.width = 11805;
    r.reportHeader = {
        1185,
        {Escuro(Texto(QStringLiteral("Pedido de "), 3675, 345, 1500, Qt::AlignHCenter), 14.25),
         Escuro(Campo(QStringLiteral("Tipo"), 5265, 330, 3150), 14.25),
         Texto(QStringLiteral("Nº do pedido:"), 9435, 300, 1020),
         Campo(QStringLiteral("pedido"), 10545, 300, 1050),
         Escuro(Campo(QStringLiteral("data_pedido"), 9465, 705, 1365), 8.25),
         Escuro(Texto(QStringLiteral("A(O)"), 120, 555, 435), 8.25),
         Escuro(Campo(QStringLiteral("razao"), 120, 810, 4290), 8.25), Regua(45, 1170, 11625)}};
    r.pageHeader = {330,
                    {Texto(QStringLiteral("QTD"), 150, 15, 465),
                     Texto(QStringLiteral("UND"), 750, 30, 405),
                     Texto(QStringLiteral("Material"), 1335, 45, 1020), Regua(45, 315, 11625)}};
    r.detail = {315,
                {Campo(QStringLiteral("QUANTIDADE"), 150, 30, 495),
                 Campo(QStringLiteral("UNIDADE"), 765, 45, 306),
                 Campo(QStringLiteral("DESCRICAO"), 1350, 30, 4350)}};
    r.pageFooter = {255, {Regua(45, 120, 11625)}};
    constexpr int valor = 6270;
    constexpr int largura = 11805 - valor;
    r.reportFooter = {
        2550,
        {Texto(QStringLiteral("Condição de Pagamento:"), 4050, 15, 1860, Qt::AlignRight),
         Campo(QStringLiteral("Cond_Pgto"), valor, 0, largura),
         Texto(QStringLiteral("Prazo de entrega:"), 4095, 360, 1860, Qt::AlignRight),
         Campo(QStringLiteral("Prazo_Entrega"), valor, 360, largura),
         Texto(QStringLiteral("IPI:"), 4095, 735, 1860, Qt::AlignRight),
         Campo(QStringLiteral("ipi"), valor, 735, largura),
         Texto(QStringLiteral("Solicitante:"), 4095, 1050, 1860, Qt::AlignRight),
         Campo(QStringLiteral("Solicitante"), valor, 1050, largura),
         Texto(QStringLiteral("Sem mais, subscrevo-nos,"), 4020, 1890, 3360, Qt::AlignHCenter),
         Texto(QStringLiteral("Atenciosamente,"), 4470, 2220, 3360, Qt::AlignHCenter)}};
    return r;
}

ReportDefinition Layout_Reposicao()
{
    ReportDefinition r;
    r.name = QStringLiteral("Dr_Reposicao");
    r.title = QStringLiteral("Materiais Abaixo do Mínimo");
    r.width = 10770;
    r.emptyText = QStringLiteral("Nenhum material abaixo do mínimo.");
    r.reportHeader = {990,
                      {Texto(QStringLiteral("%D"), 7300, 0, 3465, Qt::AlignRight),
                       Titulo(r.title, 2700, 300, 5400), Regua(0, 975, 10770)}};
    struct Coluna {
        const char* titulo;
        const char* campo;
        int left, width;
        Qt::Alignment align;
        ReportElement::Format format;
    };
    const Coluna colunas[] = {
        {"Código", "COD_MAT", 0, 650, Qt::AlignHCenter, ReportElement::General},
        {"Descrição", "descricao", 700, 3200, Qt::AlignLeft, ReportElement::General},
        {"Unid.", "unidade", 3950, 500, Qt::AlignHCenter, ReportElement::General},
        {"Saldo", "Saldo_Atual", 4500, 750, Qt::AlignRight, ReportElement::General},
        {"Mínimo", "Saldo_Min", 5300, 750, Qt::AlignRight, ReportElement::General},
        {"Em pedido", "Em_Pedido", 6100, 800, Qt::AlignRight, ReportElement::General},
        {"Sugerido", "Sugerido", 6950, 800, Qt::AlignRight, ReportElement::General},
        {"Último fornecedor", "razao", 7850, 1950, Qt::AlignLeft, ReportElement::General},
        {"Valor unit.", "Valor_Unitario", 9850, 920, Qt::AlignRight, ReportElement::Money},
    };
    r.pageHeader.height = 330;
    r.detail.height = 285;
    for (const Coluna& c : colunas) {
        ReportElement t = Texto(QString::fromUtf8(c.titulo), c.left, 45, c.width, c.align);
        t.bold = true;
        r.pageHeader.elements.push_back(t);
        ReportElement f = Campo(QString::fromLatin1(c.campo), c.left, 30, c.width, c.align);
        f.format = c.format;
        r.detail.elements.push_back(f);
    }
    r.pageHeader.elements.push_back(Regua(0, 315, 10770));
    r.pageFooter = Rodape(315, 9555, 10065, 10185);
    return r;
}
