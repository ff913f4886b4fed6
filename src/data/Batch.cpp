/*
 * Gathers rows as JSON: linha converts each value to its column's type, then to the form the
 * dialect binds, and texto writes out the rows so far.
 */
#include "data/Batch.h"

#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/ParamConversion.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonValue>

// The dialect is kept by reference and must outlive the batch.
Lote::Lote(const Dialect& dialect, std::vector<StoredParam> colunas)
    : dialect_(dialect), colunas_(std::move(colunas))
{
}

void Lote::linha(const std::vector<QVariant>& valores)
{
    if (valores.size() != colunas_.size())
        throw DbError(QStringLiteral("3061"), QStringLiteral("Linha com %1 valores para %2 colunas")
                                                  .arg(valores.size())
                                                  .arg(colunas_.size()));
    QJsonArray linha;
    for (size_t i = 0; i < colunas_.size(); ++i) {
        const StoredParam& c = colunas_[i];
        const QVariant v =
            dialect_.bindValue(ParamConversion::convert(c.name, valores[i], c.type), c.type);
        if (v.isNull())
            linha.append(QJsonValue(QJsonValue::Null));
        else if (v.typeId() == QMetaType::QDate)
            linha.append(v.toDate().toString(Qt::ISODate));
        else
            linha.append(QJsonValue::fromVariant(v));
    }
    // Added only once every value has converted, so a row that throws leaves the earlier rows as
    // they were.
    linhas_.append(linha);
}

QString Lote::texto() const
{
    return QString::fromUtf8(QJsonDocument(linhas_).toJson(QJsonDocument::Compact));
}
