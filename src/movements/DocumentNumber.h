#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class FieldLeft;
class Rotex_Text;
class QWidget;
class Variaveis;

// A document screen's number and its mode: whether the next save writes a new document
// or the one called back. Leaving the number field looks the typed number up (once per
// number); a save started there (F5, or the button) stops when the lookup called a
// document back or cleared the screen, so that the document is shown before anything
// is saved over it.
class DocumentNumber : public QObject {
    Q_OBJECT
public:
    // What a lookup found.
    enum class Found {
        None,    // no such document: the typed number stays for a new one
        Called,  // the document is on the screen now
        Refused, // no such document, and the screen was cleared
    };
    using Lookup = std::function<Found(const QString& numero)>;

    struct Setup {
        Rotex_Text* campo = nullptr;            // the number field
        bool naSaida = true;                    // looked up when left (false: a hidden field)
        QWidget* salvar = nullptr;              // the save button (F5 goes through it)
        std::vector<QWidget*> semConsulta = {}; // leaving for these is no request to look up
    };
    DocumentNumber(Variaveis& ctx, FieldLeft& left, const Setup& setup, Lookup lookup);

    // The number typed, trimmed.
    QString typed() const;
    // Whether the next save updates the document called back.
    bool alterar() const { return alterar_; }
    // The number last looked up, empty after new().
    const QString& looked() const { return numero_; }

    // Looks up the number in the field (or the one given, written into the field) even
    // when it was looked up before: a document chosen from a list.
    Found call(const QString& numero = {});
    // Back to a new document (Cancel, after a save).
    void novo();
    // True once when the save that follows the number's own lookup must not run.
    bool stopSave();

private:
    void left(QWidget* para);
    Found lookUp(const QString& numero);

    Variaveis& ctx_;
    Setup setup_;
    Lookup lookup_;
    QString numero_;
    bool alterar_ = false;
    bool pararSalvar_ = false;
};
