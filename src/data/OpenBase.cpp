#include "data/OpenBase.h"

#include "data/Engine.h"
#include "data/Ini.h"
#include "data/ProgramFolder.h"
#include "data/Schema.h"
#include "data/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString Pasta_Programa()
{
    const ProgramFolderFacts fatos = Fatos_Pasta_Programa();
    const QString pasta = Escolhe_Pasta_Programa(fatos);
    // The user's data folder is made on first use, for its owner only.
    if (pasta == fatos.userDataFolder && !QFileInfo::exists(pasta) && QDir().mkpath(pasta))
        QFile::setPermissions(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return pasta;
}

QString Arquivo_Rede(const QString& pastaPrograma)
{
    // The file may have been written as REDE.ini; the name is matched without case.
    const QDir pasta(pastaPrograma);
    const QStringList achados = pasta.entryList({QStringLiteral("rede.ini")}, QDir::Files);
    return pasta.filePath(achados.isEmpty() ? QStringLiteral("rede.ini") : achados.first());
}

BaseAberta Abre_Base_Dados(const QString& pastaPrograma, const Settings& settings)
{
    BaseAberta aberta;
    aberta.caminho =
        Le_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), Arquivo_Rede(pastaPrograma));
    if (aberta.caminho.isEmpty())
        aberta.caminho = QDir(pastaPrograma).filePath(QStringLiteral("tarvo.mdb"));
    QString alvo = aberta.caminho;
    if (!isPostgres(alvo) && QFileInfo(alvo).isRelative())
        alvo = QDir(pastaPrograma).filePath(alvo);
    const QString senhaPg = settings.senhaPostgres();
    aberta.base = Database::open(alvo, senhaPg);
    aberta.report = Database::open(alvo, senhaPg);
    aberta.base->shareReconnection(*aberta.report);
    Schema::exigeTarvo(*aberta.base);
    if (!aberta.base->hasStoredQuery(QStringLiteral("SP_SENHA")))
        throw DbError(QStringLiteral("3265"),
                      QStringLiteral("Item não encontrado nesta coleção (consulta SP_SENHA)."));
    // The program runs its own queries: a file of an older version gets this version's.
    if (Schema::alinhaCatalogo(*aberta.base))
        aberta.report->reloadCatalogue();
    return aberta;
}
