/*
 * Takes a ledger row's kind and document number to the screen that shows that document. The kind
 * picks the screen class, and a callback given to open() hands over the number. Receipts,
 * withdrawals and defective records get it through their DocumentNumber child, a count as a
 * property, a material as text in its code box. A blank number or an unmatched kind opens nothing
 * and returns false.
 */
#include "stock/LedgerDocument.h"

#include "movements/DocumentNumber.h"
#include "movements/Frm_Estoque_Entrada.h"
#include "movements/Frm_Materiais_Defeito.h"
#include "movements/Frm_Retirada.h"
#include "registries/Frm_Produtos.h"
#include "rotex/Rotex_Text.h"
#include "shell/Variaveis.h"
#include "stock/Frm_Inventario.h"
#include "toolkit/FieldLeft.h"

#include <QTimer>

namespace {

// Once the screen is up (its own first steps done), its number piece calls the document back.
template <class T> void Chama(Variaveis& ctx, QWidget* parent, const QString& documento)
{
    // The number is captured by value because the timer fires later, when the caller's string may
    // be gone. With the screen as its context, the timer's call is dropped if the screen is
    // destroyed first.
    ctx.screens->open<T>(ctx, parent, [documento](T& tela) {
        QTimer::singleShot(0, &tela, [&tela, documento] {
            if (auto* numero = tela.template findChild<DocumentNumber*>())
                numero->call(documento);
        });
    });
}

} // namespace

bool Abre_Documento(Variaveis& ctx, QWidget* parent, const QString& tipo, const QString& documento)
{
    if (documento.trimmed().isEmpty())
        return false;
    if (tipo == u"ENTRADA" || tipo == u"ESTORNO_ENTRADA")
        Chama<Frm_Estoque_Entrada>(ctx, parent, documento);
    else if (tipo == u"RETIRADA" || tipo == u"DEVOLUCAO" || tipo == u"REABERTURA")
        Chama<Frm_Retirada>(ctx, parent, documento);
    else if (tipo == u"DEFEITO")
        Chama<Frm_Materiais_Defeito>(ctx, parent, documento);
    else if (tipo == u"INVENTARIO")
        ctx.screens->open<Frm_Inventario>(ctx, parent, [documento](Frm_Inventario& tela) {
            tela.setProperty("numero", documento);
        });
    else if (tipo == u"CADASTRO")
        ctx.screens->open<Frm_Produtos>(ctx, parent, [documento](Frm_Produtos& tela) {
            QTimer::singleShot(0, &tela, [&tela, documento] {
                if (auto* codigo = tela.findChild<Rotex_Text*>(QStringLiteral("TxtCodigo"))) {
                    codigo->setText(documento);
                    // setText() moves no focus, so the field's leave handler is run by hand.
                    Run_Field_Left(codigo);
                }
            });
        });
    else
        return false;
    return true;
}
