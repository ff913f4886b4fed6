#pragma once

#include <QObject>
#include <QString>
#include <vector>

class FieldLeft;
class QAbstractButton;
class QDialog;
class QLineEdit;
class QWidget;
class Rotex_Text;
class Variaveis;

// The supplier of a receipt or an order: the code field, the locked box that shows
// the company name, the search button and the button that opens the supplier
// registry. Leaving the code looks it up, unless the focus went to one of the
// buttons named in skipFor (Cancel, Exit and the search buttons). A failed lookup is
// ignored, as the screens have always done.
class SupplierLookup : public QObject {
    Q_OBJECT
public:
    struct Controls {
        Rotex_Text* codigo = nullptr;        // TxtCodigo
        QLineEdit* razao = nullptr;          // TxtFornecedor
        QAbstractButton* pesquisa = nullptr; // Bt_Pesquisa_Fone
        QAbstractButton* incluir = nullptr;  // Bt_Inclui_Forne
    };

    SupplierLookup(Variaveis& ctx, QDialog& screen, FieldLeft& left, Controls controls, int origem);

    // Leaving the code for one of these does not look it up.
    void setSkipFor(std::vector<QWidget*> widgets) { skipFor_ = std::move(widgets); }
    // Where the focus goes when the supplier is found.
    void setNext(QWidget* next) { next_ = next; }
    // Whether "Inclui novo" gives the code the focus once the registry is closed (the
    // receipt); the order does nothing after it.
    void setFocusAfterInclude(bool focus) { focusAfterInclude_ = focus; }

    void Consulta(QWidget* focoPara = nullptr);
    void Pesquisa();
    QString codigo() const;

private:
    void Inclui();

    Variaveis& ctx_;
    QDialog& screen_;
    Controls c_;
    int origem_;
    std::vector<QWidget*> skipFor_;
    QWidget* next_ = nullptr;
    bool focusAfterInclude_ = true;
};
