#pragma once

// Random work on the stock for the property tests, each operation through the save step its
// screen uses: one table of operations, each test choosing how often each comes.

#include "data/Database.h"
#include "data/Rows.h"

#include <QRandomGenerator>
#include <QString>
#include <initializer_list>
#include <optional>
#include <set>
#include <vector>

class Database;
class Quantity;

class Trabalho_Estoque {
public:
    enum Operacao {
        Entrada,          // a new receipt, 1 to 4 lines (now and then under a number typed)
        Regrava_Entrada,  // a receipt saved again with other lines
        Retirada,         // a new withdrawal (refused when a balance would go below zero)
        Regrava_Retirada, // a withdrawal saved again with other lines
        Devolve,          // a line withdrawn comes back
        Reabre,           // a returned line goes out again
        Regrava_Defeito,  // a defective record saved again, half the time with another material
        Novo_Defeito,     // a new defective record (one unit out)
        Saldo_Cadastro,   // a balance typed on the registry
        Contagem,         // a count of one material posted or cancelled, a withdrawal meanwhile
    };
    struct Peso {
        Operacao operacao;
        int peso;
    };

    // The operations come as often as their weights say; one that has nothing to work on yet
    // (no receipt, withdrawal or defective record to save again) gives way to the next row.
    Trabalho_Estoque(Database& base, quint32 semente, std::initializer_list<Peso> mistura);

    // Registers the materials (one category each, "C0", "C1", ...; the first without a
    // balance, the others with one typed on the registry) and the employees 1 to 3.
    void prepara(int materiais);
    // Reads the materials of a data file already prepared.
    void carrega();

    // One random operation, described in feito; false when its save step refused it (then
    // its transaction rolled back).
    bool passo(QString& feito);

    int recusas = 0;    // withdrawals refused by the balance check
    int defeitos = 0;   // new defective records
    int regravados = 0; // defective records saved again
    int trocas = 0;     // ... of them with another material

private:
    bool faz(Operacao o, QString& feito);
    QString material();
    Quantity qtd();
    // One row of "SELECT campos FROM de" chosen by this work's own generator (the same seed
    // picks the same rows); none when there is none.
    std::optional<Rows::Row> umaLinha(const QString& campos, const QString& de,
                                      const Params& p = {});

    bool entrada(const QString& numero, QString& feito);
    bool retirada(bool regrava, QString& feito);
    bool estado(bool devolve, QString& feito);
    bool novoDefeito(QString& feito);
    bool regravaDefeito(const QString& id, QString& feito);
    bool saldoDigitado(QString& feito);
    bool contagem(QString& feito);

    Database& base_;
    QRandomGenerator sorte_;
    Rows linha_; // the row umaLinha gave
    std::vector<Peso> mistura_;
    int total_ = 0;
    std::vector<QString> codigos_;
    std::vector<QString> notas_;
    std::set<QString> vistas_;
    std::vector<QString> retiradas_;
    std::set<QString> vistasRetiradas_;
};

// The result of work checked after every operation.
struct Divergencias {
    int feitas = 0;    // operations their save step did not refuse
    int violacoes = 0; // operations after which some balance disagreed with its documents
    QString primeira;  // the first of them: "operação i (what was done): material ..."
};
// Runs that many operations, comparing every balance with its documents (Saldos_Divergentes)
// after each.
Divergencias Trabalha_Conferindo(Database& base, Trabalho_Estoque& trabalho, int operacoes);
