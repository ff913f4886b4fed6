/*
 * Builds the definitions of the printed lists and documents: band heights and elements at fixed
 * places, in twips, with tops counted from the top of their band. Small helpers make single
 * elements, and Colunas adds captions and fields to a report in pairs. Nothing is read here: a
 * field only carries a name, which ReportLayout looks up without regard to case, among the row's
 * columns for the detail band and among the report's named values for the other bands. A name
 * found in neither place prints blank without an error, so names here must change together with
 * the data.
 */
#include "reports/ReportLayouts.h"

namespace {

// The three components are equal in both greys, so the order of the colour bytes in the &H
// notation makes no difference.
const QColor CinzaEscuro(0x40, 0x40, 0x40); // &H404040
const QColor CinzaClaro(0xC0, 0xC0, 0xC0);  // &HC0C0C0

// Height of a line of Arial 8.25.
constexpr int Linha = 225;

// Makes a label, whose text goes through the % codes when it is laid out. The default height holds
// one line of the small font, 225 twips or 11.25 points.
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

// Reuses the label with another kind, so text now holds the name of a field instead of words to
// print.
ReportElement Campo(const QString& field, int left, int top, int width,
                    Qt::Alignment align = Qt::AlignLeft)
{
    ReportElement e = Texto(field, left, top, width, align);
    e.kind = ReportElement::Field;
    return e;
}

// No height is set because the layout gives a rule height 0 whatever the element says.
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

// Replaces the height the element came with: 14.25 points gives 360 twips, 8.25 gives one normal
// line. A caller that wants another height has to set it afterwards.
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
    // Set after Escuro, which has just put 360 here, too tight for an 18 point title.
    e.height = 450;
    return e;
}

// "%p", "/", "%P" at the bottom right.
ReportBand Rodape(int height, int p, int barra, int total)
{
    // The page number is right-aligned and 510 wide, and callers pass barra = p + 510, so its
    // digits end where the slash begins. They pass total = barra + 120, and its 585 twips end at
    // the report's width: 9528, 10038 and 10158 reach 10743.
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
    // The title ends at 360 + 450 = 810, above the rule at 960; the rest of the 1335 twips is
    // space before the page header.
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
    // A field ends at 30 + 225 = 255, inside the 285 of the band. A smaller band height would let
    // the lines of neighbouring rows overlap, since the layout steps by this height alone.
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
    // With 10 mm margins A4 leaves 190 mm, about 10771 twips, so this report is scaled to roughly
    // 94% when printed.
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
    // Captions and fields are placed separately here, the fields starting up to 60 twips further
    // right, so moving a column means changing both bands.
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
    // This title is not printed by any band; the heading on paper is the label "Pedido de "
    // followed by the value of Tipo.
    r.title = QStringLiteral("Pedido");
    r.width = 11805;
    // These fields are outside the detail band, so they come from the report's values and not from
    // a row. Tipo starts at 5265, just past the end of its label at 3675 + 1500 = 5175.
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
    // Only a rule, so the pages of an order carry no page number.
    r.pageFooter = {255, {Regua(45, 120, 11625)}};
    constexpr int valor = 6270;
    // The values run from their left edge to the right edge of the report, 5535 twips, leaving
    // long terms as much room as there is.
    constexpr int largura = 11805 - valor;
    // The band is never split: with less than 2550 twips left after the last row, the payment
    // terms and the closing lines move together to the next page.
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

namespace {

// A report header with the date, a title and a subtitle field under it, and a rule.
ReportBand Cabecalho_Estoque(const QString& titulo)
{
    // Reports using this header must supply a value named subtitulo, or that line stays blank. The
    // rule at 1125 closes the band, so a report that adds a line below it has to raise the height.
    return {1200,
            {Texto(QStringLiteral("%D"), 7230, 0, 3465, Qt::AlignRight),
             Titulo(titulo, 2265, 300, 6330),
             Escuro(Campo(QStringLiteral("subtitulo"), 30, 780, 10635), 8.25),
             Regua(30, 1125, 10635)}};
}

// Changes only the format, so it can be combined with Escuro in either order.
ReportElement Dinheiro(ReportElement e)
{
    e.format = ReportElement::Money;
    return e;
}

// A column of a list: its caption in the page header over its field in the detail band.
struct Coluna {
    const char* titulo; // UTF-8
    const char* campo;  // nullptr: a caption over no field
    int left, width;
    Qt::Alignment align = Qt::AlignLeft;
    ReportElement::Format format = ReportElement::General;
};

// The columns' captions (at topoTitulo, bold when asked) and fields (at topoCampo), in order.
void Colunas(ReportDefinition& r, std::initializer_list<Coluna> colunas, int topoTitulo,
             int topoCampo, bool negrito = false)
{
    // Appends to both bands and leaves their heights alone. It can be called again to add columns,
    // but assigning a whole band after it would discard them. Caption and field share left, width
    // and alignment, which keeps right-aligned figures under their heading; the format goes to the
    // field only.
    for (const Coluna& c : colunas) {
        ReportElement t = Texto(QString::fromUtf8(c.titulo), c.left, topoTitulo, c.width, c.align);
        t.bold = negrito;
        r.pageHeader.elements.push_back(t);
        // A column filled in by hand has a caption but no data, so nothing is added to the detail
        // band.
        if (!c.campo)
            continue;
        ReportElement f = Campo(QString::fromLatin1(c.campo), c.left, topoCampo, c.width, c.align);
        f.format = c.format;
        r.detail.elements.push_back(f);
    }
}

} // namespace

ReportDefinition Layout_Ficha()
{
    ReportDefinition r;
    r.name = QStringLiteral("Dr_Ficha_Estoque");
    r.title = QStringLiteral("Ficha de Estoque");
    r.width = 10743;
    r.reportHeader = Cabecalho_Estoque(r.title);
    // Makes room under the shared header's rule for the opening balance, whose line ends at 1200 +
    // 225 = 1425.
    r.reportHeader.height = 1500;
    r.reportHeader.elements.push_back(
        Texto(QStringLiteral("Saldo inicial:"), 7200, 1200, 1800, Qt::AlignRight));
    r.reportHeader.elements.push_back(
        Campo(QStringLiteral("abertura"), 9075, 1200, 1590, Qt::AlignRight));
    r.pageHeader.height = 360;
    r.detail.height = 285;
    // Each column starts 30 twips after the previous one ends, as 30 + 1500 + 30 = 1560. The last
    // ends at 9410 + 1255 = 10665, the same edge as the opening and closing balances and the
    // rules, so the balances line up.
    Colunas(r,
            {{"Data", "data", 30, 1500},
             {"Tipo", "tipo", 1560, 1500},
             {"Documento", "documento", 3090, 1000},
             {"Fornecedor / Funcionário", "nome", 4120, 2900},
             {"Entrada", "entrada", 7050, 1150, Qt::AlignRight},
             {"Saída", "saida", 8230, 1150, Qt::AlignRight},
             {"Saldo", "saldo", 9410, 1255, Qt::AlignRight}},
            60, 30);
    r.pageHeader.elements.push_back(Regua(30, 330, 10635));
    r.reportFooter = {
        480,
        {Regua(30, 60, 10635),
         Texto(QStringLiteral("Saldo final:"), 7200, 150, 1800, Qt::AlignRight),
         Escuro(Campo(QStringLiteral("fechamento"), 9075, 150, 1590, Qt::AlignRight), 8.25)}};
    r.pageFooter = Rodape(360, 9528, 10038, 10158);
    // Takes the place of one detail row when there are no rows, starting at the left of the first
    // detail element.
    r.emptyText = QStringLiteral("Nenhum lançamento no período.");
    return r;
}

ReportDefinition Layout_Contagem(bool comSaldo)
{
    ReportDefinition r;
    r.name = QStringLiteral("Dr_Contagem");
    r.title = QStringLiteral("Inventário - Folha de Contagem");
    r.width = 10743;
    r.reportHeader = Cabecalho_Estoque(r.title);
    r.pageHeader.height = 360;
    // Taller than the 285 of the other stock lists, which gives room to write on each line.
    r.detail.height = 360;
    Colunas(r,
            {{"Localização", "localizacao", 30, 2000},
             {"Código", "codigo", 2060, 800, Qt::AlignRight},
             {"Material", "descricao", 2950, 3600},
             {"Unid.", "unidade", 6580, 600},
             {"Contado", nullptr, 9300, 1365, Qt::AlignHCenter}},
            60, 60);
    r.pageHeader.elements.push_back(Regua(30, 330, 10635));
    // The counted quantity is written by hand on the line.
    r.detail.elements.push_back(Regua(9300, 300, 1365));
    // Fits in the gap between Unid., which ends at 7180, and Contado at 9300. Being added last
    // does not matter, since elements are placed by their left and not by their order. Without
    // comSaldo the gap stays empty and the sheet does not show the system's quantity.
    if (comSaldo)
        Colunas(r, {{"Sistema", "sistema", 7900, 1300, Qt::AlignRight}}, 60, 60);
    r.reportFooter = {
        600,
        {Texto(QStringLiteral("Contado por: ____________________________"), 30, 300, 5000),
         Texto(QStringLiteral("Data: ____/____/________"), 6500, 300, 4165)}};
    r.pageFooter = Rodape(360, 9528, 10038, 10158);
    r.emptyText = QStringLiteral("Nenhum material neste inventário.");
    return r;
}

ReportDefinition Layout_Diferencas()
{
    ReportDefinition r;
    r.name = QStringLiteral("Dr_Diferencas");
    r.title = QStringLiteral("Inventário - Diferenças");
    r.width = 10743;
    r.reportHeader = Cabecalho_Estoque(r.title);
    r.pageHeader.height = 360;
    r.detail.height = 285;
    // Only Valor is printed as money; the quantities use the general format, which shows decimals
    // only when there are some.
    Colunas(r,
            {{"Código", "codigo", 30, 800, Qt::AlignRight},
             {"Material", "descricao", 900, 3700},
             {"Sistema", "sistema", 4650, 1200, Qt::AlignRight},
             {"Contado", "contado", 5900, 1200, Qt::AlignRight},
             {"Diferença", "diferenca", 7150, 1200, Qt::AlignRight},
             {"Valor", "valor", 8400, 2265, Qt::AlignRight, ReportElement::Money}},
            60, 30);
    r.pageHeader.elements.push_back(Regua(30, 330, 10635));
    // The total must be supplied by the caller as a value; nothing here or in the layout adds up
    // the rows. It has the left and width of the Valor column, so the amounts align.
    r.reportFooter = {
        480,
        {Regua(30, 60, 10635),
         Texto(QStringLiteral("Valor total das diferenças:"), 4650, 150, 3700, Qt::AlignRight),
         Escuro(Dinheiro(Campo(QStringLiteral("total"), 8400, 150, 2265, Qt::AlignRight)), 8.25)}};
    r.pageFooter = Rodape(360, 9528, 10038, 10158);
    r.emptyText = QStringLiteral("Nenhuma diferença: tudo o que se contou confere.");
    return r;
}

ReportDefinition Layout_Reposicao()
{
    ReportDefinition r;
    r.name = QStringLiteral("Dr_Reposicao");
    r.title = QStringLiteral("Materiais Abaixo do Mínimo");
    r.width = 10770;
    r.emptyText = QStringLiteral("Nenhum material abaixo do mínimo.");
    // Built by hand instead of with Cabecalho_Estoque because this list has no subtitle and its
    // rules span the full width from 0.
    r.reportHeader = {990,
                      {Texto(QStringLiteral("%D"), 7300, 0, 3465, Qt::AlignRight),
                       Titulo(r.title, 2700, 300, 5400), Regua(0, 975, 10770)}};
    r.pageHeader.height = 330;
    r.detail.height = 285;
    // The widths use up the whole report, the last column ending at 9850 + 920 = 10770, so
    // widening one column means narrowing another. Captions are bold here, which takes more width
    // than the regular face.
    Colunas(r,
            {{"Código", "COD_MAT", 0, 650, Qt::AlignHCenter},
             {"Descrição", "descricao", 700, 3200},
             {"Unid.", "unidade", 3950, 500, Qt::AlignHCenter},
             {"Saldo", "Saldo_Atual", 4500, 750, Qt::AlignRight},
             {"Mínimo", "Saldo_Min", 5300, 750, Qt::AlignRight},
             {"Em pedido", "Em_Pedido", 6100, 800, Qt::AlignRight},
             {"Sugerido", "Sugerido", 6950, 800, Qt::AlignRight},
             {"Último fornecedor", "razao", 7850, 1950},
             {"Valor unit.", "Valor_Unitario", 9850, 920, Qt::AlignRight, ReportElement::Money}},
            45, 30, true);
    r.pageHeader.elements.push_back(Regua(0, 315, 10770));
    r.pageFooter = Rodape(315, 9555, 10065, 10185);
    return r;
}
