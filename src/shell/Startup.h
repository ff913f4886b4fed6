#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLockFile;
class Variaveis;
class Frm_Principal;

// The start-up: one instance per user and program folder, the main window, the
// date format and the database; the rest runs from the main window's timer.
class Startup : public QObject {
    Q_OBJECT
public:
    enum class Resultado {
        Rodando,         // the main window is shown, the timers run
        Outra_Instancia, // another process of this folder runs: end silently
        Erro_Base,       // Abre_Base failed; its error was shown
    };

    explicit Startup(Variaveis& ctx, QObject* parent = nullptr);
    ~Startup() override;

    Resultado Inicia();
    Frm_Principal* principal() const { return principal_.get(); }

    // The locale the program formats and parses with: day/month/four-digit year.
    static void Ajusta_Formato_Data();
    // The user's own folder for the lock files (mode 0700, never a shared one); empty when there
    // is none to be had.
    static QString Pasta_Travas();
    // Name of the lock file that keeps a second process of the folder out, in Pasta_Travas().
    static QString Arquivo_Trava(const QString& pastaPrograma);

    // Registers the program's pictures (they live in a static library).
    static void Inicia_Figuras();

private:
    // A folder with neither a configured database nor the default file: offers to make
    // one or to choose one. False when the user gave up.
    bool Prepara_Base();

    Variaveis& ctx_;
    std::unique_ptr<QLockFile> trava_;
    std::unique_ptr<Frm_Principal> principal_;
};
