#include "data/Ini.h"

#include "data/DbError.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <optional>

// QSettings reads neither case-insensitive sections nor raw Windows paths (it treats
// backslashes as escapes), so rede.ini is handled line by line as the system does.
namespace {

constexpr int Limite = 254;

// The lines of the file; empty when there is none. A file of more than Tamanho_Maximo_Ini bytes
// (or a device that never ends) is refused before it is read whole.
std::optional<QStringList> lerLinhas(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return QStringList();
    const QByteArray bytes = f.read(Tamanho_Maximo_Ini + 1);
    if (bytes.size() > Tamanho_Maximo_Ini)
        return std::nullopt;
    QString texto = QString::fromUtf8(bytes);
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList linhas = texto.split(u'\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

// The section name of a "[name]" line, or a null string.
QString secaoDe(const QString& linha)
{
    const QString t = linha.trimmed();
    if (t.size() >= 2 && t.front() == u'[') {
        const qsizetype fim = t.indexOf(u']');
        if (fim > 0)
            return t.mid(1, fim - 1).trimmed();
    }
    return {};
}

// Key of a "key=value" line (null when the line is no assignment) and its value.
QString chaveDe(const QString& linha, QString* valor = nullptr)
{
    const QString t = linha.trimmed();
    if (t.isEmpty() || t.front() == u';')
        return {};
    const qsizetype igual = t.indexOf(u'=');
    if (igual <= 0)
        return {};
    if (valor)
        *valor = t.mid(igual + 1).trimmed();
    return t.left(igual).trimmed();
}

bool mesmo(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString Le_Ini(const QString& secao, const QString& chave, const QString& arquivo)
{
    const std::optional<QStringList> linhas = lerLinhas(arquivo);
    if (!linhas)
        throw DbError(QString(), QStringLiteral("O arquivo de configuração %1 tem mais de %2 KiB "
                                                "e não foi lido.")
                                     .arg(QDir::toNativeSeparators(arquivo))
                                     .arg(Tamanho_Maximo_Ini / 1024));
    bool dentro = false;
    for (const QString& linha : *linhas) {
        const QString s = secaoDe(linha);
        if (!s.isNull()) {
            if (dentro)
                break;
            dentro = mesmo(s, secao);
            continue;
        }
        if (!dentro)
            continue;
        QString valor;
        if (mesmo(chaveDe(linha, &valor), chave)) {
            // A value in matching quotes reads without them.
            if (valor.size() >= 2 && (valor.front() == u'"' || valor.front() == u'\'') &&
                valor.back() == valor.front())
                valor = valor.mid(1, valor.size() - 2);
            return valor.left(Limite);
        }
    }
    return {};
}

bool Grava_Ini(const QString& secao, const QString& chave, const QString& valor,
               const QString& arquivo)
{
    const std::optional<QStringList> lidas = lerLinhas(arquivo);
    if (!lidas)
        return false;
    QStringList linhas = *lidas;
    const QString nova = chave + u'=' + valor;
    qsizetype inicio = -1; // the section's header line
    qsizetype ultima = -1; // its last non-empty line
    bool gravado = false;
    for (qsizetype i = 0; i < linhas.size() && !gravado; ++i) {
        const QString s = secaoDe(linhas[i]);
        if (!s.isNull()) {
            if (inicio >= 0)
                break;
            if (mesmo(s, secao))
                inicio = ultima = i;
            continue;
        }
        if (inicio < 0)
            continue;
        if (!linhas[i].trimmed().isEmpty())
            ultima = i;
        if (mesmo(chaveDe(linhas[i]), chave)) {
            linhas[i] = nova;
            gravado = true;
        }
    }
    if (!gravado) {
        if (inicio >= 0) {
            linhas.insert(ultima + 1, nova);
        } else {
            linhas << u'[' + secao + u']' << nova;
        }
    }
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write((linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    return f.commit();
}
