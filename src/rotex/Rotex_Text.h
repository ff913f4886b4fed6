#pragma once

#include "rotex/RotexExport.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;

class QLabel;
class QLineEdit;
class PropertyBag;
class LengthLimit;

// The labelled text field: caption label above a single-line box. Sizes are kept
// in twips (15 twips to a logical pixel). Events carry their arguments by reference:
// a handler connected directly may change them (KeyAscii = 0 swallows the key).
// Key codes and shift states use the classic numbering (vbKeyReturn 13, vbKeyF1 112,
// Shift 1 / Ctrl 2 / Alt 4).
//
// setFont and setEnabled called on a Rotex_Text (as uic does for "Font" and
// "Enabled" in a .ui file) mean the box's font and enabled state, as the properties
// do; through a QWidget pointer they still act on the whole control.
class ROTEX_EXPORT Rotex_Text : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(QFont Font READ Font WRITE setFont_)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled_)
    Q_PROPERTY(QColor ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(int SelStart READ SelStart WRITE setSelStart)
    Q_PROPERTY(int SelLength READ SelLength WRITE setSelLength)
    Q_PROPERTY(QString SelText READ SelText WRITE setSelText)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
    Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE setToolTipText)
    Q_PROPERTY(bool UPTEXT READ UPTEXT WRITE setUPTEXT)
    Q_PROPERTY(bool NUMERICO READ NUMERICO WRITE setNUMERICO)
    Q_PROPERTY(QString ALABEL READ ALABEL WRITE setALABEL)
    Q_PROPERTY(QString TXTUSUARIO READ TXTUSUARIO WRITE setTXTUSUARIO USER true)
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(int Alignment READ Alignment WRITE setAlignment)

public:
    explicit Rotex_Text(QWidget* parent = nullptr);
    ~Rotex_Text() override;

    QColor BackColor() const;
    void setBackColor(const QColor& c);
    QFont Font() const;
    void setFont_(const QFont& f);
    void setFont(const QFont& f) { setFont_(f); }
    bool Enabled(); // reading repaints the box: white enabled, grey disabled
    void setEnabled_(bool on);
    void setEnabled(bool on) { setEnabled_(on); }
    QColor ForeColor() const;
    void setForeColor(const QColor& c);
    int SelStart() const;
    void setSelStart(int v);
    int SelLength() const;
    void setSelLength(int v);
    QString SelText() const;
    void setSelText(const QString& s);
    int MaxLength() const;
    void setMaxLength(int v);
    QString ToolTipText() const;
    void setToolTipText(const QString& s);
    bool UPTEXT() const;
    void setUPTEXT(bool on);
    bool NUMERICO() const;
    void setNUMERICO(bool on);
    QString ALABEL() const;
    void setALABEL(const QString& s);
    QString TXTUSUARIO() const;
    void setTXTUSUARIO(const QString& s);
    QString Text() const;
    void setText(const QString& s);
    // The text's alignment, as the control stores it: 0 left, 1 right, 2 centred (not
    // Qt's flags; any other value changes nothing).
    enum Alinhamento : int { Alinha_Esquerda = 0, Alinha_Direita = 1, Alinha_Centro = 2 };
    short Alignment() const;
    void setAlignment(int a);

    // The control's own key filters and clean-ups (also callable by the host).
    short Maiuscula(short& KeyAscii);
    short Numero_KeyPress(short& KeyAscii);
    QString RemoveSPACE(QString& esString);
    QString RemoveSPACEend(QString& esString); // empty text: std::invalid_argument
    QString RemoveExtraSpaces(QString& esString);
    // The clean-up of leaving the field (doubled blanks shrink to one, a trailing blank
    // goes), for a save or key action that runs while the caret is still in it.
    void Limpa_Saida();

    // Design-time geometry in twips.
    int widthTwips() const;
    int heightTwips() const;
    void setSizeTwips(int width, int height);
    void moveTwips(int left, int top);

    // Persistence through the host's property bag.
    void WriteProperties(PropertyBag& bag) const;
    void ReadProperties(const PropertyBag& bag);
    // First placement on a form, before any stored properties exist.
    void InitProperties();

    QLineEdit* textBox() const; // Text3
    QLabel* label() const;      // Label1

    // Width of Text3 in twips (always the control's width minus 5 twips).
    int boxWidthTwips() const;

    // Live controls in this process; the library may be unloaded at zero.
    static int liveCount();

    // Design-time state.
    static constexpr int Largura_Inicial = 1140; // twips
    static constexpr int Altura_Inicial = 555;
    static constexpr int Topo_Caixa = 225;
    static constexpr int Altura_Caixa = 285;
    static constexpr int Margem_Caixa = 5;
    static constexpr int Largura_Rotulo = 840;
    static constexpr int Altura_Rotulo = 195;
    static constexpr int Limite_Inicial = 50;

    QSize sizeHint() const override;

    // This control's twips <-> logical pixels.
    static int toPixels(int twips) { return (twips + 7) / 15; }
    static int toTwips(int pixels) { return pixels * 15; }

signals:
    void Click();
    void DblClick();
    void KeyDown(short& KeyCode, short& Shift);
    void KeyPress(short& KeyAscii);
    void KeyUp(short& KeyCode, short& Shift);
    void MouseDown(short& Button, short& Shift, float& X, float& Y);
    void MouseMove(short& Button, short& Shift, float& X, float& Y);
    void MouseUp(short& Button, short& Shift, float& X, float& Y);
    void Change();
    // The property-changed notice, with the property's name.
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPressed(QKeyEvent* event);
    void keyReleased(QKeyEvent* event);
    bool inputMethod(QInputMethodEvent* event);
    short typed(short KeyAscii);
    void mouse(QMouseEvent* event);
    void focusIn();
    void focusOut();
    void placeBox();
    void fitCaption();
    void paintBox(quint32 classic);
    void boldBox(bool on);
    void assign(const QString& s); // the box's text, without a property notice

    QLabel* Label1;
    QLineEdit* Text3;
    LengthLimit* limit_;
    bool upper_ = false;
    bool digits_ = false;
    bool relaying_ = false;
    bool focused_ = false; // styled as the field being typed in
    int widthTw_ = Largura_Inicial;
    int heightTw_ = Altura_Inicial;
};
