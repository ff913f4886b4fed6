/*
 * Puts a layer over SQLite's default file system that holds a rollback journal's appends in memory
 * and writes them in large runs. Abre pairs the journal with its database, so a call on either
 * file can find the pending bytes. Before the database is written, synced or changes its lock,
 * Descarrega sends those bytes to the real file, which keeps the journal ahead of the pages it
 * protects. Other calls pass to the default layer. Instala_Diario_Em_Blocos has to run before the
 * connections that should use it are opened.
 */
#include "data/SqliteJournal.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Flushed on its own once this large, so a long transaction's journal never sits whole in memory.
constexpr size_t Bloco = 4 << 20;

// SQLite allocates this block and sees only base, which must stay the first member for De's cast
// to hold. The default layer's own file object lies right behind it, where real points.
struct Arquivo {
    sqlite3_file base;
    sqlite3_file* real;
    // A journal: its pending appends, their offset and its database file. A database: the open
    // journal that must reach the file before it does.
    std::vector<char>* pendente;
    // File offset of the first pending byte; it has meaning only while pendente is not empty.
    sqlite3_int64 inicio;
    Arquivo* par;
};

sqlite3_vfs* Padrao = nullptr;
// Static because SQLite keeps the pointer it is registered with.
sqlite3_vfs Camada;

Arquivo* De(sqlite3_file* f)
{
    return reinterpret_cast<Arquivo*>(f);
}

const sqlite3_io_methods& Real(Arquivo* a)
{
    return *a->real->pMethods;
}

// 150 KiB pending go out as 64, 64 and 22 KiB. The buffer is cleared only after the last piece
// succeeds; a retry starts again from the first and puts the same bytes at the same offsets. A
// null diario, for a database with no open journal, is a success.
int Descarrega(Arquivo* diario)
{
    if (!diario || !diario->pendente || diario->pendente->empty())
        return SQLITE_OK;
    // The engine's own file layer takes writes below 128 KiB.
    constexpr size_t Pedaco = 64 << 10;
    std::vector<char>& p = *diario->pendente;
    for (size_t feito = 0; feito < p.size(); feito += Pedaco) {
        const int n = int(std::min(Pedaco, p.size() - feito));
        if (const int rc = Real(diario).xWrite(diario->real, p.data() + feito, n,
                                               diario->inicio + sqlite3_int64(feito));
            rc != SQLITE_OK)
            return rc; // kept: the next sync, read or close writes it again and reports it again
    }
    p.clear();
    return SQLITE_OK;
}

// Whatever this file is, the journal appends it depends on are written first.
int Antes(Arquivo* a)
{
    return Descarrega(a->pendente ? a : a->par);
}

// The call, once the journal appends this file depends on are written.
template <class Chamada> int Depois_Do_Diario(sqlite3_file* f, Chamada chamada)
{
    Arquivo* a = De(f);
    if (const int rc = Antes(a); rc != SQLITE_OK)
        return rc;
    return chamada(a);
}

// A failed flush does not stop the close, but its error is the one returned. Whichever file closes
// first clears the other's par, which would otherwise point to a closed file.
int Fecha(sqlite3_file* f)
{
    Arquivo* a = De(f);
    int rc = Antes(a);
    if (a->pendente) {
        if (a->par)
            a->par->par = nullptr;
        delete a->pendente;
        a->pendente = nullptr;
    } else if (a->par) {
        a->par->par = nullptr;
    }
    const int fechou = Real(a).xClose(a->real);
    return rc == SQLITE_OK ? fechou : rc;
}

// Journal bytes still in memory must be on file before they can be read back. Reading the database
// changes nothing, so it leaves the journal waiting.
int Le(sqlite3_file* f, void* dados, int n, sqlite3_int64 posicao)
{
    Arquivo* a = De(f);
    if (a->pendente) {
        if (const int rc = Descarrega(a); rc != SQLITE_OK)
            return rc;
    }
    return Real(a).xRead(a->real, dados, n, posicao);
}

int Escreve(sqlite3_file* f, const void* dados, int n, sqlite3_int64 posicao)
{
    Arquivo* a = De(f);
    if (!a->pendente) {
        // The journal holds what a rollback needs to restore these pages, so it goes first; if it
        // cannot be written, the database is left untouched.
        if (const int rc = Descarrega(a->par); rc != SQLITE_OK)
            return rc;
        return Real(a).xWrite(a->real, dados, n, posicao);
    }
    std::vector<char>& p = *a->pendente;
    // Only appends wait; a write elsewhere (the header) goes after what is pending.
    if (!p.empty() && posicao != a->inicio + sqlite3_int64(p.size())) {
        if (const int rc = Descarrega(a); rc != SQLITE_OK)
            return rc;
    }
    if (p.empty())
        a->inicio = posicao;
    const char* c = static_cast<const char*>(dados);
    p.insert(p.end(), c, c + n);
    return p.size() >= Bloco ? Descarrega(a) : SQLITE_OK;
}

// Flushed first, or pending bytes written later would bring back what the truncation removed.
int Trunca(sqlite3_file* f, sqlite3_int64 tamanho)
{
    return Depois_Do_Diario(f, [&](Arquivo* a) { return Real(a).xTruncate(a->real, tamanho); });
}

// Syncing the journal without the flush would report success for bytes still in memory.
int Sincroniza(sqlite3_file* f, int modo)
{
    return Depois_Do_Diario(f, [&](Arquivo* a) { return Real(a).xSync(a->real, modo); });
}

// The real file's size does not include the pending appends.
int Tamanho(sqlite3_file* f, sqlite3_int64* tamanho)
{
    Arquivo* a = De(f);
    if (a->pendente) {
        if (const int rc = Descarrega(a); rc != SQLITE_OK)
            return rc;
    }
    return Real(a).xFileSize(a->real, tamanho);
}

int Trava(sqlite3_file* f, int nivel)
{
    return Depois_Do_Diario(f, [&](Arquivo* a) { return Real(a).xLock(a->real, nivel); });
}

// Once the lock drops, another connection may look at the journal, so it must be complete on file
// by then.
int Destrava(sqlite3_file* f, int nivel)
{
    return Depois_Do_Diario(f, [&](Arquivo* a) { return Real(a).xUnlock(a->real, nivel); });
}

int Reservado(sqlite3_file* f, int* sim)
{
    return Real(De(f)).xCheckReservedLock(De(f)->real, sim);
}

int Controle(sqlite3_file* f, int op, void* arg)
{
    return Depois_Do_Diario(f, [&](Arquivo* a) { return Real(a).xFileControl(a->real, op, arg); });
}

int Setor(sqlite3_file* f)
{
    return Real(De(f)).xSectorSize(De(f)->real);
}

int Caracteristicas(sqlite3_file* f)
{
    return Real(De(f)).xDeviceCharacteristics(De(f)->real);
}

// Metodos announces version 3 whatever the real file offers, so the shared-memory calls check for
// themselves: a version 1 method table does not have these entries.
int Mapeia(sqlite3_file* f, int regiao, int tamanho, int estende, void volatile** p)
{
    Arquivo* a = De(f);
    if (Real(a).iVersion < 2)
        return SQLITE_IOERR;
    return Real(a).xShmMap(a->real, regiao, tamanho, estende, p);
}

int Trava_Memoria(sqlite3_file* f, int inicio, int n, int modo)
{
    Arquivo* a = De(f);
    if (Real(a).iVersion < 2)
        return SQLITE_IOERR;
    return Real(a).xShmLock(a->real, inicio, n, modo);
}

void Barreira(sqlite3_file* f)
{
    Arquivo* a = De(f);
    if (Real(a).iVersion >= 2)
        Real(a).xShmBarrier(a->real);
}

int Desmapeia(sqlite3_file* f, int apaga)
{
    Arquivo* a = De(f);
    if (Real(a).iVersion < 2)
        return SQLITE_OK;
    return Real(a).xShmUnmap(a->real, apaga);
}

int Busca(sqlite3_file* f, sqlite3_int64 posicao, int n, void** p)
{
    Arquivo* a = De(f);
    *p = nullptr;
    // A null pointer with SQLITE_OK tells SQLite that no mapping is available, and it reads
    // through xRead instead.
    if (Real(a).iVersion < 3)
        return SQLITE_OK;
    if (const int rc = Antes(a); rc != SQLITE_OK)
        return rc;
    return Real(a).xFetch(a->real, posicao, n, p);
}

int Solta(sqlite3_file* f, sqlite3_int64 posicao, void* p)
{
    Arquivo* a = De(f);
    if (Real(a).iVersion < 3)
        return SQLITE_OK;
    return Real(a).xUnfetch(a->real, posicao, p);
}

// The table's address also marks a file as opened through this layer, which Abre tests before
// casting the database's handle.
const sqlite3_io_methods Metodos = {
    3,         Fecha,     Le,       Escreve, Trunca,          Sincroniza, Tamanho,       Trava,
    Destrava,  Reservado, Controle, Setor,   Caracteristicas, Mapeia,     Trava_Memoria, Barreira,
    Desmapeia, Busca,     Solta};

int Abre(sqlite3_vfs*, sqlite3_filename nome, sqlite3_file* f, int flags, int* saida)
{
    Arquivo* a = De(f);
    a->real = reinterpret_cast<sqlite3_file*>(a + 1);
    a->pendente = nullptr;
    a->inicio = 0;
    a->par = nullptr;
    const int rc = Padrao->xOpen(Padrao, nome, a->real, flags, saida);
    if (rc != SQLITE_OK || !a->real->pMethods) {
        // With pMethods null SQLite does not call xClose on this file.
        f->pMethods = nullptr;
        return rc;
    }
    if ((flags & SQLITE_OPEN_MAIN_JOURNAL) && nome) {
        // Valid only for names SQLite passes for a journal or WAL, hence the flag test before it.
        sqlite3_file* banco = sqlite3_database_file_object(nome);
        // Its database was opened through this layer (the same process default): pair them.
        if (banco && banco->pMethods == &Metodos) {
            a->pendente = new std::vector<char>();
            // A run is flushed once it reaches Bloco, so the last append can pass that mark; the
            // extra 64 KiB, SQLite's largest page size, keeps such an append from reallocating.
            a->pendente->reserve(Bloco + (64 << 10));
            a->par = De(banco);
            De(banco)->par = a;
        }
    }
    f->pMethods = &Metodos;
    return SQLITE_OK;
}

} // namespace

void Instala_Diario_Em_Blocos()
{
    static std::once_flag feito;
    std::call_once(feito, [] {
        Padrao = sqlite3_vfs_find(nullptr);
        if (!Padrao)
            return;
        // The copy keeps the default layer's other functions, such as delete and access; only
        // opening is replaced.
        Camada = *Padrao;
        Camada.zName = "tarvo_diario";
        // Room for Arquivo and the default layer's file object behind it.
        Camada.szOsFile = int(sizeof(Arquivo)) + Padrao->szOsFile;
        Camada.xOpen = Abre;
        sqlite3_vfs_register(&Camada, 1);
    });
}
