/*
 * Reduces each run of adjacent rows with equal field text to its first row. The overload returning
 * Rows uses the callback one and copies each row it is handed. Values A, A, B, A give A, B, A.
 */
#include "movements/Um_Por_Documento.h"

void Um_Por_Documento(const Rows& linhas, QStringView campo,
                      const std::function<void(Rows::Row)>& cada)
{
    // Without this flag, a first row with an empty field would equal the empty anterior and be
    // dropped.
    bool primeiro = true;
    QString anterior;
    for (const Rows::Row r : linhas) {
        QString valor = r.text(campo);
        if (!primeiro && valor == anterior)
            continue;
        primeiro = false;
        anterior = std::move(valor);
        cada(r);
    }
}

Rows Um_Por_Documento(const Rows& linhas, QStringView campo)
{
    std::vector<QVariantList> data;
    const QStringList& campos = linhas.fields();
    Um_Por_Documento(linhas, campo, [&](Rows::Row r) {
        QVariantList valores;
        valores.reserve(campos.size());
        for (const QString& c : campos)
            valores << r.value(c);
        data.push_back(std::move(valores));
    });
    return Rows(campos, std::move(data));
}
