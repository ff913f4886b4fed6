#pragma once

#include <QDialog>
#include <memory>

class KeyPreview;
class MailSender;
class Variaveis;
namespace Ui {
class Frm_Sugestao;
}

// A comment, a suggestion or a defect report, sent by e-mail to the support desk.
// The sending runs off the window's thread; the panel A follows it.
class Frm_Sugestao : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Sugestao(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Sugestao() override;

    // Closing in any way drops a sending still running.
    void done(int resultado) override;

    // The panel's states.
    static constexpr quint32 Cor_Enviando = 0x80FFFF;
    static constexpr quint32 Cor_Enviado = 0x00C000;
    static constexpr quint32 Cor_Falhou = 0x0000FF;
    static constexpr quint32 Cor_Texto = 0xFFC0C0;

private:
    void Foco_Mudou(QWidget* antes, QWidget* agora);
    void Cor_Do_Texto();
    void Sai_Email(QWidget* para);
    void Enviar();
    QString Tipo_Mensagem() const;
    void Painel(const QString& texto, quint32 cor);
    void Servidor_Respondeu();
    void Terminou(bool enviado, const QString& detalhe);

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Sugestao> ui;
    KeyPreview* teclas_;
    MailSender* envio_;
    bool txtobs_ = false; // Txtobs has the focus: the window leaves the keys to it
};
