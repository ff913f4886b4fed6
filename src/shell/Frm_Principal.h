#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

class QLabel;
class QTimer;
class Variaveis;
namespace Ui {
class Frm_Principal;
}

// The main window: menus, toolbar and status bar; its timer starts the splash.
class Frm_Principal : public QMainWindow {
    Q_OBJECT
public:
    explicit Frm_Principal(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Principal() override;

    // Status-bar panels 1 to 6 (date, user, level, title, NUM, CAPS).
    QString Painel(int numero) const;
    void setPainel(int numero, const QString& texto);
    // Panels 2 and 3 from Sessao.
    void Escreve_Sessao();
    // The session is open (a good login, or none asked by the installation): the menus
    // and the toolbar work from now on. Before it the window only lets the user leave.
    void Abre_Sessao();
    bool Sessao_Aberta() const { return sessao_; }
    QTimer* Timer3() const { return timer3_; }

    // Writes panel 4 of the main window that holds the screen (movement screens
    // show their title there).
    static void Escreve_Titulo(QWidget* tela, const QString& titulo);

    // Opens a screen by its class name; a screen that is not part of this
    // build yet shows a short notice instead.
    static int Abre_Tela(Variaveis& ctx, const QString& nome, QWidget* parent);
    // The calculator from the settings, or the first usual one that starts.
    static void Abre_Calculadora(Variaveis& ctx);

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Monta_Status();
    void Escreve_Travas();
    void Liga_Menus();
    void Liga_Toolbar();
    void Desenha_Fundo();
    void Timer3_Timer();
    // Runs a menu entry; nivel: the entry is refused to the level "Usuario".
    void Entrada(const QString& tela, bool nivel);
    bool Permitido();
    void Sair_Toolbar();
    // The window takes the keyboard again (after the start-up and after each screen),
    // so that Esc reaches it.
    void Devolve_Foco();

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Principal> ui;
    QLabel* paineis_[6] = {};
    QTimer* timer3_;
    bool sessao_ = false;
};
