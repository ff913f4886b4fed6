/*
 * Ties each registry dialog class to the name by which the screen service finds it. A new screen
 * needs its include and a line here; the name is a plain string, so the compiler will not notice
 * when it and the class drift apart.
 */
#include "registries/Registro.h"

#include "registries/Frm_Categoria.h"
#include "registries/Frm_Fornecedor.h"
#include "registries/Frm_Func.h"
#include "registries/Frm_Pesquisa.h"
#include "registries/Frm_Produtos.h"
#include "registries/Frm_Setor.h"
#include "registries/Frm_Unidade.h"
#include "shell/Services.h"

#include <QDialog>

void Registra_Cadastros(ScreenService& screens)
{
    Registra<Frm_Produtos>(screens, QStringLiteral("Frm_Produtos"));
    Registra<Frm_Fornecedor>(screens, QStringLiteral("Frm_Fornecedor"));
    Registra<Frm_Func>(screens, QStringLiteral("Frm_Func"));
    Registra<Frm_Setor>(screens, QStringLiteral("Frm_Setor"));
    Registra<Frm_Categoria>(screens, QStringLiteral("Frm_Categoria"));
    Registra<Frm_Unidade>(screens, QStringLiteral("Frm_Unidade"));
    Registra<Frm_Pesquisa>(screens, QStringLiteral("Frm_Pesquisa"));
}
