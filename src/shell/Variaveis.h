#pragma once

#include "data/Database.h"
#include "data/Settings.h"
#include "shell/Services.h"
#include "toolkit/TypeAhead.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct Sessao_Usuario {
    QString Usuario;
    QString Nome_Usuario;
    QString Nivel;
    QString Cod_user;
};

// Timer intervals of the start-up and the search dialog; tests shorten them.
struct Intervalos {
    int Timer3 = 100;
    int Timer1 = 4000;
    int Timer2 = 3000;
    int Pesquisa = 2500;
};

// What the program keeps program-wide. Made in main() (or a test) and passed by
// reference to every screen.
class Variaveis {
public:
    QString Pasta_Programa;           // the program folder
    std::unique_ptr<Database> Base;   // every read and write
    std::unique_ptr<Database> Report; // search dialog and printed reports
    QString Caminho_Base;
    Sessao_Usuario Sessao;
    int Origem_Pesquisa = 0;
    QString Modo_Gravacao; // the supplier registry's "INC" or "ALT"; documents keep their own
    bool Apagando = false;
    bool Dir_Ordenacao = false;
    bool Zebra_Pesquisa = false;
    bool Pula_Codigo = false;
    bool Reconsulta_Descricao = false;
    QStringList Descricoes;      // the shared list of material descriptions
    TypeAhead Indice_Descricoes; // its type-ahead index, kept by Carrega_Descricoes
    Intervalos intervalos;

    MessageService* messages = nullptr;
    ScreenService* screens = nullptr;
    Clock* clock = nullptr;
    Settings* settings = nullptr;
    SystemService* system = nullptr;

    // Shorthand for messages->MsgBox.
    MessageService::Answer MsgBox(const QString& prompt,
                                  MessageService::Icon icon = MessageService::NoIcon,
                                  MessageService::Buttons buttons = MessageService::Ok,
                                  const QString& title = {})
    {
        return messages->MsgBox(prompt, icon, buttons, title);
    }
};

// The stock ledger of the database in use names the session's user and reads the context's
// clock (after opening the database and after a login).
void Liga_Livro(Variaveis& ctx);
// Abre_Base: reads rede.ini, opens Base and the report connection and sets
// Caminho_Base. Throws DbError.
void Abre_Base(Variaveis& ctx);

// A database error shown with its number and message under the program's title.
inline void Mostra_Erro(Variaveis& ctx, const DbError& e)
{
    ctx.MsgBox(e.texto(), MessageService::Critical);
}

// The same as a list's handler of a failed read (ListHooks::failed).
inline std::function<void(const DbError&)> Mostra_Erros(Variaveis& ctx)
{
    return [&ctx](const DbError& e) { Mostra_Erro(ctx, e); };
}

// Runs a piece of screen work; a DbError is shown with its number and message
// under the program's title and the work stops there (the caller's transaction
// has rolled back). Returns false when an error was shown.
template <class F> bool Protegido(Variaveis& ctx, F&& work)
{
    try {
        work();
        return true;
    } catch (const DbError& e) {
        Mostra_Erro(ctx, e);
        return false;
    }
}
