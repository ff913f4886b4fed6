#include "movements/Um_Por_Documento.h"

Rows Um_Por_Documento(const Rows& linhas, QStringView campo)
{
    std::vector<QVariantList> data;
    const QStringList& campos = linhas.fields();
    bool primeiro = true;
    QString anterior;
    for (const Rows::Row r : linhas) {
        const QString valor = r.text(campo);
        if (!primeiro && valor == anterior)
            continue;
        primeiro = false;
        anterior = valor;
        QVariantList valores;
        valores.reserve(campos.size());
        for (const QString& c : campos)
            valores << r.value(c);
        data.push_back(std::move(valores));
    }
    return Rows(campos, std::move(data));
}
