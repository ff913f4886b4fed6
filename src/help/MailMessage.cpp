#include "help/MailMessage.h"

#include <QRegularExpression>
#include <QStringList>
#include <sys/statvfs.h>

namespace {

// SMTP's own limit is 998 octets a line before CR LF (servers refuse longer ones); a
// longer paragraph is broken at its last blank before the limit, or at the limit
// itself between two characters.
constexpr qsizetype Limite_Linha = 998;

void Acrescenta_Linha(QByteArray& saida, const QString& linha)
{
    QByteArray resto = linha.toUtf8();
    while (resto.size() > Limite_Linha) {
        qsizetype corte = resto.lastIndexOf(' ', Limite_Linha);
        qsizetype pula = 1; // the blank becomes the line break
        if (corte <= 0) {
            pula = 0;
            corte = Limite_Linha;
            // Never inside a UTF-8 sequence: continuation bytes are 10xxxxxx.
            while (corte > 0 && (static_cast<unsigned char>(resto.at(corte)) & 0xC0) == 0x80)
                --corte;
        }
        saida += resto.left(corte);
        saida += "\r\n";
        resto.remove(0, corte + pula);
    }
    saida += resto;
    saida += "\r\n";
}

// A header line longer than the limit is folded before a blank: the blank begins the
// continuation line, so no part of a long value can start a header of its own.
void Acrescenta_Cabecalho(QByteArray& saida, const QString& linha)
{
    QByteArray resto = linha.toUtf8();
    while (resto.size() > Limite_Linha) {
        const qsizetype corte = resto.lastIndexOf(' ', Limite_Linha);
        if (corte <= 0)
            break; // refused by problema(); never cut elsewhere
        saida += resto.left(corte);
        saida += "\r\n";
        resto.remove(0, corte);
    }
    saida += resto;
    saida += "\r\n";
}

// Every piece between blanks fits a line, so the header folds.
bool Dobra(const QString& linha)
{
    for (const QByteArray& palavra : linha.toUtf8().split(' '))
        if (palavra.size() >= Limite_Linha)
            return false;
    return true;
}

} // namespace

QStringList MailMessage::cabecalhos() const
{
    return {QStringLiteral("FROM: ") + nome + QStringLiteral(" < ") + email + QStringLiteral(" > "),
            QStringLiteral("TO: Sr. Analista <") + destino + u'>',
            QStringLiteral("SUBJECT: Sugestões do Sistema Tarvo - ") + tipo};
}

QByteArray MailMessage::corpo() const
{
    QByteArray saida;
    for (const QString& cabecalho : cabecalhos())
        Acrescenta_Cabecalho(saida, cabecalho);
    Acrescenta_Linha(saida, QString());
    Acrescenta_Linha(saida, nome + u' ' + serial);
    // Whatever the text box gave (LF, CR LF or a lone CR), the wire gets CR LF.
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    for (const QString& linha : texto.split(quebra))
        Acrescenta_Linha(saida, linha);
    return saida;
}

bool MailMessage::Linha_Simples(const QString& texto)
{
    for (const QChar c : texto)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    return true;
}

QString MailMessage::problema() const
{
    if (!Linha_Simples(nome))
        return QStringLiteral("o nome contém uma quebra de linha ou um caractere de controle");
    if (!Linha_Simples(email) || !Linha_Simples(destino))
        return QStringLiteral("o endereço contém uma quebra de linha ou um caractere de controle");
    if (!Linha_Simples(tipo) || !Linha_Simples(serial))
        return QStringLiteral("o tipo da mensagem contém uma quebra de linha ou um caractere de "
                              "controle");
    if (email.trimmed().isEmpty() || destino.trimmed().isEmpty())
        return QStringLiteral("endereço vazio");
    for (const QString& cabecalho : cabecalhos())
        if (!Dobra(cabecalho))
            return QStringLiteral("o nome, o endereço ou o tipo é longo demais para o cabeçalho");
    return {};
}

bool Valida_Email(const QString& texto)
{
    if (texto.size() < 7)
        return false;
    if (!texto.contains(u'@') || !texto.contains(u'.'))
        return false;
    for (const QChar c : texto)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString Serial_Volume()
{
    struct statvfs raiz {};
    if (statvfs("/", &raiz) != 0)
        return QStringLiteral("0");
    return QString::number(static_cast<unsigned long>(raiz.f_fsid));
}
