#pragma once

#include <QObject>
#include <QString>
#include <functional>

class FieldLeft;
class QAbstractButton;
class QComboBox;
class QDialog;
class QWidget;
class Rotex_Text;
class Variaveis;

// The employee of a document (withdrawal, request, defective record): the
// registration number field, the name list whose items carry the employee code as
// item data, and the button that opens the employee registry. Leaving the number
// looks it up and selects the name; choosing a name writes its code into the number.
// The busy flag keeps the list's handler from answering the lookup's own selection.
class EmployeePicker : public QObject {
    Q_OBJECT
public:
    struct Controls {
        Rotex_Text* matricula = nullptr;    // Txt_Matricula
        QComboBox* nomes = nullptr;         // Cbo_Funci
        QAbstractButton* incluir = nullptr; // Bt_Incluir (may be absent)
    };

    EmployeePicker(Variaveis& ctx, QDialog& screen, FieldLeft& left, Controls controls);

    // Where the focus goes when a typed number is found (the material code).
    void setNext(QWidget* next) { next_ = next; }
    // Runs after No to "Funcionário não Cadastrado!", once the number is emptied: the
    // screen empties its material fields.
    void setOnRefused(std::function<void()> f) { onRefused_ = std::move(f); }

    // The name list from funcionario, in the order read; nothing selected. Throws DbError.
    void Preenche();
    // The lookup of the typed number, as leaving the field runs it.
    void Consulta();
    // Shows a stored employee (a document called back): its code in the number field and
    // its item selected, the list's handler not run. An unknown code selects nothing.
    void Mostra(const QString& codigo);
    // Selects nothing (Cancel empties the number with the other fields).
    void Limpa();
    // The number typed, trimmed.
    QString codigo() const;
    bool ocupado() const { return ocupado_; }

private:
    void Escolhido(int index);
    void Inclui();
    void Cadastra(const QString& matricula);
    int indexOf(const QString& codigo) const;

    Variaveis& ctx_;
    QDialog& screen_;
    Controls c_;
    QWidget* next_ = nullptr;
    std::function<void()> onRefused_;
    bool ocupado_ = false;
};
