/*
 * Implements a captioned single-line text box, with its size kept in twips, properties that can be
 * saved to a PropertyBag, and classic key, mouse and focus behaviour. An event filter sees the
 * line edit's input first; typed characters go through typed(), where the host's KeyPress handler
 * and then the box's own rules may change or drop them. Text set by code goes through assign(),
 * which tells the length validator to accept it. Entering and leaving the field switch its colours
 * and bold type, and leaving also tidies spaces.
 */
#include "rotex/Rotex_Text.h"

#include "rotex/ClassicColor.h"
#include "rotex/ClassicKeys.h"
#include "rotex/LengthLimit.h"
#include "rotex/PropertyBag.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>

#include <atomic>
#include <stdexcept>

namespace {

// The unload rule needs a count over every control of the library, however it was made.
std::atomic<int>& Controles_Vivos()
{
    // Being local to the function, the counter is ready on the first call, even for a control
    // created during static initialisation.
    static std::atomic<int> n{0};
    return n;
}

// Alignment 0 left, 1 right, 2 centred.
constexpr Qt::Alignment Alinhamentos[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};

constexpr quint32 Cor_Janela = 0x80000005;
constexpr quint32 Texto_Janela = 0x80000008;

void Pinta(QWidget* w, QPalette::ColorRole papel, const QColor& cor)
{
    // The palette is copied, changed in one role and set back, so the other colours survive.
    QPalette p = w->palette();
    p.setColor(papel, cor);
    w->setPalette(p);
}

void Negrito(QWidget* w, bool on)
{
    QFont f = w->font();
    f.setBold(on);
    w->setFont(f);
}

} // namespace

Rotex_Text::Rotex_Text(QWidget* parent)
    : QWidget(parent), Label1(new QLabel(QStringLiteral("Nome_label"), this)),
      Text3(new QLineEdit(this)), limit_(new LengthLimit(this))
{
    ++Controles_Vivos();
    Label1->setObjectName(QStringLiteral("Label1"));
    Text3->setObjectName(QStringLiteral("Text3"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->move(0, 0);
    // Needs the caption text in place, because the size is worked out from it.
    fitCaption();

    // Qt's own limit stays at its maximum: the validator keeps the classic one.
    Text3->setValidator(limit_);
    limit_->setLimit(Limite_Inicial);
    paintBox(Branco);
    Pinta(Text3, QPalette::Text, Cor_Classica(Texto_Janela));
    Text3->setMouseTracking(true);
    // The classic box took no dropped text; a drop would pass by the key filters.
    Text3->setAcceptDrops(false);
    // Without this filter the box would take keys directly, and no key, mouse or focus handling
    // below would run.
    Text3->installEventFilter(this);
    // Focus given to the control goes on to the line edit.
    setFocusProxy(Text3);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    connect(Text3, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The accepted length follows the text after each change. With a limit of 5 and an
        // assigned text of 8, deleting down to 7 is allowed, but typing back to 8 is then refused.
        limit_->accept(t.size());
        emit Change();
    });

    setSizeTwips(Largura_Inicial, Altura_Inicial);
}

Rotex_Text::~Rotex_Text()
{
    --Controles_Vivos();
}

int Rotex_Text::liveCount()
{
    return Controles_Vivos().load();
}

QSize Rotex_Text::sizeHint() const
{
    return {toPixels(Largura_Inicial), toPixels(Altura_Inicial)};
}

// ---- properties --------------------------------------------------------------

QColor Rotex_Text::BackColor() const
{
    return Text3->palette().color(QPalette::Base);
}

void Rotex_Text::setBackColor(const QColor& c)
{
    Pinta(Text3, QPalette::Base, c);
    emit PropertyChanged(QStringLiteral("BackColor"));
}

QFont Rotex_Text::Font() const
{
    return Text3->font();
}

void Rotex_Text::setFont_(const QFont& f)
{
    Text3->setFont(f);
    emit PropertyChanged(QStringLiteral("Font"));
}

// Reading this property also paints the box, white when enabled and grey when not, replacing a
// colour set through setBackColor(). The answer is the effective state, so it is false too while
// the control or a parent is disabled.
bool Rotex_Text::Enabled()
{
    const bool on = Text3->isEnabled();
    paintBox(on ? Branco : Cinza);
    return on;
}

void Rotex_Text::setEnabled_(bool on)
{
    Text3->setEnabled(on);
    // Code may have disabled the whole control through QWidget; enabling the field means both.
    if (on && !isEnabled())
        QWidget::setEnabled(true);
    emit PropertyChanged(QStringLiteral("Enabled"));
}

QColor Rotex_Text::ForeColor() const
{
    return Text3->palette().color(QPalette::Text);
}

void Rotex_Text::setForeColor(const QColor& c)
{
    Pinta(Text3, QPalette::Text, c);
    emit PropertyChanged(QStringLiteral("ForeColor"));
}

int Rotex_Text::SelStart() const
{
    // With a selection its start is reported, since the caret may stand at its other end.
    return Text3->hasSelectedText() ? Text3->selectionStart() : Text3->cursorPosition();
}

void Rotex_Text::setSelStart(int v)
{
    // The position is clamped to the text, so 20 in "abc" becomes 3. Moving the caret drops any
    // selection, so a caller sets SelStart before SelLength.
    Text3->setCursorPosition(qBound(0, v, int(Text3->text().size())));
    emit PropertyChanged(QStringLiteral("SelStart"));
}

int Rotex_Text::SelLength() const
{
    return int(Text3->selectedText().size());
}

void Rotex_Text::setSelLength(int v)
{
    const int inicio = SelStart();
    // The length is cut to what follows the start: in "abcdef" with the start at 4, a length of 10
    // selects 2 characters. Zero or less removes the selection and leaves the caret at its start.
    const int n = qBound(0, v, int(Text3->text().size()) - inicio);
    if (n > 0)
        Text3->setSelection(inicio, n);
    else
        Text3->setCursorPosition(inicio);
    emit PropertyChanged(QStringLiteral("SelLength"));
}

QString Rotex_Text::SelText() const
{
    return Text3->selectedText();
}

void Rotex_Text::setSelText(const QString& s)
{
    QString t = Text3->text();
    // The start is read before assign(), which moves the caret and clears the selection. With "cd"
    // selected in "abcde", setting "x" gives "abxe" and the caret at 3; without a selection the
    // text is inserted at the caret.
    const int inicio = SelStart();
    t.replace(inicio, SelLength(), s);
    assign(t);
    Text3->setCursorPosition(inicio + int(s.size()));
    emit PropertyChanged(QStringLiteral("SelText"));
}

int Rotex_Text::MaxLength() const
{
    return limit_->limit();
}

void Rotex_Text::setMaxLength(int v)
{
    // A text already longer than the new limit is kept. A negative limit is stored as 0, which
    // means none.
    limit_->setLimit(v);
    emit PropertyChanged(QStringLiteral("MaxLength"));
}

QString Rotex_Text::ToolTipText() const
{
    return Text3->toolTip();
}

void Rotex_Text::setToolTipText(const QString& s)
{
    Text3->setToolTip(s);
    emit PropertyChanged(QStringLiteral("ToolTipText"));
}

bool Rotex_Text::UPTEXT() const
{
    return upper_;
}

void Rotex_Text::setUPTEXT(bool on)
{
    // Applies to characters typed from now on; the present text is not converted.
    upper_ = on;
    emit PropertyChanged(QStringLiteral("UPTEXT"));
}

bool Rotex_Text::NUMERICO() const
{
    return digits_;
}

void Rotex_Text::setNUMERICO(bool on)
{
    digits_ = on;
    emit PropertyChanged(QStringLiteral("NUMERICO"));
}

QString Rotex_Text::ALABEL() const
{
    return Label1->text();
}

void Rotex_Text::setALABEL(const QString& s)
{
    Label1->setText(s);
    fitCaption();
    emit PropertyChanged(QStringLiteral("ALABEL"));
}

QString Rotex_Text::TXTUSUARIO() const
{
    // TXTUSUARIO and Text are two names for the same content; their setters differ only in the
    // name that PropertyChanged carries.
    return Text3->text();
}

void Rotex_Text::setTXTUSUARIO(const QString& s)
{
    assign(s);
    emit PropertyChanged(QStringLiteral("TXTUSUARIO"));
}

QString Rotex_Text::Text() const
{
    return Text3->text();
}

void Rotex_Text::setText(const QString& s)
{
    // A text that differs from the present one emits Change from here, before PropertyChanged.
    assign(s);
    emit PropertyChanged(QStringLiteral("Text"));
}

short Rotex_Text::Alignment() const
{
    // Vertical flags are masked off, and whatever is neither right nor centred counts as left.
    const Qt::Alignment a = Text3->alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        return 1;
    if (a & Qt::AlignHCenter)
        return 2;
    return 0;
}

void Rotex_Text::setAlignment(int a)
{
    if (a < 0 || a > 2)
        return; // not a valid alignment: nothing changes
    Text3->setAlignment(Alinhamentos[a] | Qt::AlignVCenter);
    emit PropertyChanged(QStringLiteral("Alignment"));
}

// ---- methods -----------------------------------------------------------------

short Rotex_Text::Maiuscula(short& KeyAscii)
{
    // Only unaccented a to z change, for example 97 to 65. The result goes both into the argument
    // and into the return value.
    if (KeyAscii >= 97 && KeyAscii <= 122)
        KeyAscii = static_cast<short>(KeyAscii - 32);
    return KeyAscii;
}

short Rotex_Text::Numero_KeyPress(short& KeyAscii)
{
    // Code 8 is backspace and must pass, or a digits-only box could not be corrected from the
    // keyboard. "7" (55) stays and "a" (97) becomes 0, which drops the key.
    if (!(KeyAscii >= 48 && KeyAscii <= 57) && KeyAscii != 8)
        KeyAscii = 0;
    return KeyAscii;
}

QString Rotex_Text::RemoveSPACE(QString& esString)
{
    // Drops the first character whatever it is, so the caller checks that it is a space. The
    // argument stays unchanged: the result goes into the box and to the caller. An empty text
    // stays empty.
    const QString r = esString.mid(1);
    assign(r);
    return r;
}

QString Rotex_Text::RemoveSPACEend(QString& esString)
{
    // Callers must rule out an empty text. Limpa_Saida() does so by testing for a trailing space
    // first.
    if (esString.isEmpty())
        throw std::invalid_argument("RemoveSPACEend: empty text");
    const QString r = esString.left(esString.size() - 1);
    assign(r);
    return r;
}

QString Rotex_Text::RemoveExtraSpaces(QString& esString)
{
    // Works on a copy, so the caller has to take the return value. "a   b" becomes "a b"; texts
    // shorter than two characters skip the loop.
    QString s = esString;
    // From the end, so that a run of any length shrinks to one space.
    for (qsizetype i = s.size() - 2; i >= 0; --i)
        if (s.at(i) == u' ' && s.at(i + 1) == u' ')
            s.remove(i + 1, 1);
    assign(s);
    return s;
}

// ---- geometry ----------------------------------------------------------------

int Rotex_Text::widthTwips() const
{
    // A pixel resize of a hidden control reaches resizeEvent only when it is shown.
    return toPixels(widthTw_) == width() ? widthTw_ : toTwips(width());
}

int Rotex_Text::heightTwips() const
{
    // The stored twips are used while they still convert to the actual pixel height. That keeps
    // the exact value that was set, which a conversion back from whole pixels could lose.
    return toPixels(heightTw_) == height() ? heightTw_ : toTwips(height());
}

int Rotex_Text::boxWidthTwips() const
{
    return widthTwips() - Margem_Caixa;
}

void Rotex_Text::setSizeTwips(int width, int height)
{
    // The twips are stored before resizing, so that resizeEvent() finds them matching the new size
    // and does not overwrite them with rounded values.
    widthTw_ = qMax(0, width);
    heightTw_ = qMax(0, height);
    resize(toPixels(widthTw_), toPixels(heightTw_));
    // A hidden control gets its resize event only when shown, so the box is placed here as well.
    placeBox();
}

void Rotex_Text::moveTwips(int left, int top)
{
    move(toPixels(left), toPixels(top));
}

void Rotex_Text::resizeEvent(QResizeEvent* event)
{
    // A resize in pixels (layout, .ui geometry) that the twips do not already describe.
    if (toPixels(widthTw_) != event->size().width())
        widthTw_ = toTwips(event->size().width());
    if (toPixels(heightTw_) != event->size().height())
        heightTw_ = toTwips(event->size().height());
    // Comes after the twips are updated, because the box width is derived from them.
    placeBox();
    QWidget::resizeEvent(event);
}

void Rotex_Text::placeBox()
{
    // Only the width follows the control; top and height are constants. A control narrower than
    // the margin gives a box of width 0 instead of a negative one.
    Text3->setGeometry(0, toPixels(Topo_Caixa), toPixels(qMax(0, boxWidthTwips())),
                       toPixels(Altura_Caixa));
}

void Rotex_Text::fitCaption()
{
    // The caption sizes itself to its text, never below its designed size, and stays
    // above the box.
    const QSize texto = Label1->sizeHint();
    Label1->resize(qMax(toPixels(Largura_Rotulo), texto.width()),
                   qBound(toPixels(Altura_Rotulo), texto.height(), toPixels(Topo_Caixa)));
}

void Rotex_Text::paintBox(quint32 classic)
{
    // Used for the state colours; unlike setBackColor() it emits no PropertyChanged.
    Pinta(Text3, QPalette::Base, Cor_Classica(classic));
}

void Rotex_Text::assign(const QString& s)
{
    // The validator runs inside setText(), so it must know the length beforehand; otherwise a text
    // over the limit would be judged invalid.
    limit_->accept(s.size());
    Text3->setText(s);
}

void Rotex_Text::boldBox(bool on)
{
    Negrito(Text3, on);
}

// ---- persistence -------------------------------------------------------------

void Rotex_Text::InitProperties()
{
    placeBox();
    upper_ = false;
    setNUMERICO(false);
    setMaxLength(Limite_Inicial);
}

// Values equal to their default are left out of the bag. The caption is written twice with
// different defaults, so it is stored at least once: "Nome da caixa" is skipped by the first call
// and stored by the last one. The order of the writes matters, because a read finds the first
// entry of a name.
void Rotex_Text::WriteProperties(PropertyBag& bag) const
{
    const QString texto = Text3->text();
    bag.WriteProperty(QStringLiteral("ALABEL"), Label1->text(), QStringLiteral("Nome da caixa"));
    bag.WriteProperty(QStringLiteral("BackColor"), Valor_Classico(BackColor()), Cor_Janela);
    bag.WriteProperty(QStringLiteral("Font"), Text3->font()); // always stored
    // QString() is a valid default, so an empty text is left out and reads back as empty.
    bag.WriteProperty(QStringLiteral("TXTUSUARIO"), texto, QString());
    bag.WriteProperty(QStringLiteral("Text"), texto, QString());
    bag.WriteProperty(QStringLiteral("Enabled"), Text3->isEnabled(), true);
    bag.WriteProperty(QStringLiteral("ForeColor"), Valor_Classico(ForeColor()), Texto_Janela);
    bag.WriteProperty(QStringLiteral("SelText"), Text3->selectedText(), QString());
    bag.WriteProperty(QStringLiteral("MaxLength"), MaxLength(), Limite_Inicial);
    bag.WriteProperty(QStringLiteral("ToolTipText"), Text3->toolTip(), QString());
    bag.WriteProperty(QStringLiteral("UPTEXT"), upper_, false);
    bag.WriteProperty(QStringLiteral("NUMERICO"), digits_, false);
    bag.WriteProperty(QStringLiteral("ALABEL"), Label1->text(), QStringLiteral("Nome_label"));
    bag.WriteProperty(QStringLiteral("Text"), texto, QString());
    bag.WriteProperty(QStringLiteral("Text"), texto, QString());
    bag.WriteProperty(QStringLiteral("Alignment"), int(Alignment()), 0);
}

// Sets fields and child widgets directly, so no PropertyChanged is emitted, though Change still
// fires as the text changes. The order counts: the text is assigned again near the end, so the
// value stored under Text prevails over TXTUSUARIO and over the effect of SelText.
void Rotex_Text::ReadProperties(const PropertyBag& bag)
{
    const auto texto = [&] {
        assign(bag.ReadProperty(QStringLiteral("Text"), QString()).toString());
    };
    const auto cor = [&](const char* nome, quint32 padrao) {
        const QVariant v = bag.ReadProperty(QString::fromLatin1(nome), padrao);
        // Accepts a stored QColor as well as a classic number; a system colour is resolved against
        // the palette in use now.
        return v.typeId() == QMetaType::QColor ? v.value<QColor>() : Cor_Classica(v.toUInt());
    };
    // Without a stored font the box takes its parent's font.
    const QFont ambiente = parentWidget() ? parentWidget()->font() : QWidget::font();

    Label1->setText(
        bag.ReadProperty(QStringLiteral("ALABEL"), QStringLiteral("Nome da caixa")).toString());
    Pinta(Text3, QPalette::Base, cor("BackColor", Cor_Janela));
    Text3->setFont(bag.ReadProperty(QStringLiteral("Font"), ambiente).value<QFont>());
    assign(bag.ReadProperty(QStringLiteral("TXTUSUARIO"), QString()).toString());
    texto();
    Text3->setEnabled(bag.ReadProperty(QStringLiteral("Enabled"), true).toBool());
    Pinta(Text3, QPalette::Text, cor("ForeColor", Texto_Janela));
    {
        const QString sel = bag.ReadProperty(QStringLiteral("SelText"), QString()).toString();
        QString t = Text3->text();
        // After an assignment the caret is at the end with nothing selected, so a stored "bc"
        // turns "abc" into "abcbc" until texto() restores the text below.
        const int inicio = SelStart();
        t.replace(inicio, SelLength(), sel);
        assign(t);
    }
    limit_->setLimit(bag.ReadProperty(QStringLiteral("MaxLength"), Limite_Inicial).toInt());
    Text3->setToolTip(bag.ReadProperty(QStringLiteral("ToolTipText"), QString()).toString());
    upper_ = bag.ReadProperty(QStringLiteral("UPTEXT"), false).toBool();
    digits_ = bag.ReadProperty(QStringLiteral("NUMERICO"), false).toBool();
    Label1->setText(
        bag.ReadProperty(QStringLiteral("ALABEL"), QStringLiteral("Nome_label")).toString());
    fitCaption();
    texto();
    texto();
    const int a = bag.ReadProperty(QStringLiteral("Alignment"), 0).toInt();
    // The range check guards the array index; a value outside it leaves the alignment as it is.
    if (a >= 0 && a <= 2)
        Text3->setAlignment(Alinhamentos[a] | Qt::AlignVCenter);
}

// ---- events ------------------------------------------------------------------

bool Rotex_Text::event(QEvent* event)
{
    // The focus may have moved to another field while another window was active:
    // no focus-out reached this box then, so leave it now.
    if (event->type() == QEvent::WindowActivate && focused_ && window()->focusWidget() != Text3)
        focusOut();
    return QWidget::event(event);
}

QLineEdit* Rotex_Text::textBox() const
{
    return Text3;
}

QLabel* Rotex_Text::label() const
{
    return Label1;
}

bool Rotex_Text::eventFilter(QObject* watched, QEvent* event)
{
    // While inputMethod() is resending a filtered event, it goes straight to the box.
    if (watched != Text3 || relaying_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPressed(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        keyReleased(static_cast<QKeyEvent*>(event));
        break;
    case QEvent::InputMethod:
        return inputMethod(static_cast<QInputMethodEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // Mouse events are only reported: the box still gets them afterwards, so caret placement
        // and selection work as usual.
        mouse(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonDblClick:
        emit DblClick();
        break;
    case QEvent::FocusIn:
        // Coming back from a context menu or another window is not entering the field.
        if (!focused_)
            focusIn();
        break;
    case QEvent::FocusOut: {
        // A context menu or a switch to another window keeps the field entered, so its text is not
        // tidied and its colours stay.
        const auto r = static_cast<QFocusEvent*>(event)->reason();
        if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason)
            focusOut();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

short Rotex_Text::typed(short KeyAscii)
{
    // The host sees the character first and may replace it; the rules then apply to its result.
    // The apostrophe (39) is therefore dropped even if the handler produced it. With both flags
    // on, "a" becomes "A" and then 0.
    emit KeyPress(KeyAscii);
    if (KeyAscii == 39)
        KeyAscii = 0;
    if (upper_)
        Maiuscula(KeyAscii);
    if (digits_)
        Numero_KeyPress(KeyAscii);
    return KeyAscii;
}

// Emits KeyDown for the key, then KeyPress for each character through typed(). Returning true
// keeps the event from the box; false lets the box handle it.
bool Rotex_Text::keyPressed(QKeyEvent* event)
{
    // Tab moves the focus before any key event of the classic box.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return false;

    // A host handler may close and delete the screen.
    const QPointer<Rotex_Text> vivo(this);
    short KeyCode = Codigo_Tecla(event->key(), event->modifiers());
    short Shift = Estado_Shift(event->modifiers());
    emit KeyDown(KeyCode, Shift);
    if (!vivo)
        return true;
    // A handler cancels a key by setting its code to 0. Keys that had no code to begin with must
    // not count as cancelled, hence the second lookup.
    const bool semTecla = KeyCode == 0 && Codigo_Tecla(event->key(), event->modifiers()) != 0;

    QString texto = event->text();
    // Keys without text, such as the arrows, skip KeyPress and go to the box unless cancelled.
    // Delete can arrive as character 127 and is treated the same way.
    if (texto.isEmpty() || (texto.size() == 1 && texto.at(0).unicode() == 127))
        return semTecla;
    // The keypad's decimal key types the decimal comma, as under a Brazilian layout.
    const bool virgula = Virgula_Do_Teclado(*event);
    if (virgula)
        texto = QStringLiteral(",");

    if (texto.size() == 1) {
        const auto original = static_cast<short>(texto.at(0).unicode());
        const short KeyAscii = typed(original);
        if (!vivo)
            return true;
        // An unchanged character is left to the box, which also covers control codes such as
        // Ctrl+C. The keypad comma is the exception: the event still carries ".", so the comma has
        // to be inserted here.
        if (KeyAscii == original && !virgula)
            return false; // the box handles the key itself
        // The replacement is carried out by hand: "a" changed to 65 inserts "A", and a character
        // changed to 8 deletes backwards.
        if (KeyAscii == 8)
            Text3->backspace();
        else if (KeyAscii >= 32)
            Text3->insert(QString(QChar(char16_t(KeyAscii))));
        // 0, or a control code the single-line box does not type
        return true;
    }

    // Several characters at once (composition): each goes through the same rule.
    QString filtrado;
    for (const QChar c : texto) {
        const short k = typed(static_cast<short>(c.unicode()));
        if (!vivo)
            return true;
        if (k >= 32)
            filtrado += QChar(char16_t(k));
    }
    // Untouched text is left to the box; only a changed result is inserted here.
    if (filtrado != texto) {
        Text3->insert(filtrado);
        return true;
    }
    return false;
}

bool Rotex_Text::inputMethod(QInputMethodEvent* event)
{
    const QString texto = event->commitString();
    // An event that commits nothing only updates the composition in progress and is left to the
    // box.
    if (texto.isEmpty())
        return false;
    // Each KeyPress handler may delete the control, so this is checked after every character.
    const QPointer<Rotex_Text> vivo(this);
    QString filtrado;
    for (const QChar c : texto) {
        const short k = typed(static_cast<short>(c.unicode()));
        if (!vivo)
            return true;
        if (k >= 32)
            filtrado += QChar(char16_t(k));
    }
    if (filtrado == texto)
        return false;
    // The replacement keeps the composition text, attributes and replaced range; only the
    // committed characters differ.
    QInputMethodEvent troca(event->preeditString(), event->attributes());
    troca.setCommitString(filtrado, event->replacementStart(), event->replacementLength());
    // The filter has already run for these characters.
    relaying_ = true;
    // sendEvent() delivers before it returns, so the flag covers just this one event.
    QCoreApplication::sendEvent(Text3, &troca);
    relaying_ = false;
    return true;
}

void Rotex_Text::keyReleased(QKeyEvent* event)
{
    // Holding a key down reports a single KeyUp, when it is really let go.
    if (event->isAutoRepeat())
        return;
    const QPointer<Rotex_Text> vivo(this);
    short KeyCode = Codigo_Tecla(event->key(), event->modifiers());
    short Shift = Estado_Shift(event->modifiers());
    emit KeyUp(KeyCode, Shift);
    if (!vivo)
        return;
    QString t = Text3->text();
    if (t.startsWith(u' ')) {
        // The caret stays where the user was typing.
        const int caret = Text3->cursorPosition();
        RemoveSPACE(t);
        // Assigning the text moved the caret to the end. With " abc" and the caret at 2, the
        // result is "abc" with the caret at 1; a caret at 0 stays there.
        Text3->setCursorPosition(qMax(0, caret - 1));
    }
}

void Rotex_Text::mouse(QMouseEvent* event)
{
    short Shift = Estado_Shift(event->modifiers());
    // Positions are reported in twips at 15 per pixel, so x = 10 becomes 150.
    auto X = float(event->position().x() * 15.0);
    auto Y = float(event->position().y() * 15.0);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        short Button = Botao_Mouse(event->button());
        emit MouseDown(Button, Shift, X, Y);
        break;
    }
    case QEvent::MouseMove: {
        // A move has no button of its own, so the set of held buttons is reported; press and
        // release name the one that changed.
        short Button = Botao_Mouse(event->buttons());
        emit MouseMove(Button, Shift, X, Y);
        break;
    }
    case QEvent::MouseButtonRelease: {
        short Button = Botao_Mouse(event->button());
        emit MouseUp(Button, Shift, X, Y);
        // Click follows MouseUp, and only for the left button released inside the box; dragging
        // out before release gives none.
        if (event->button() == Qt::LeftButton &&
            Text3->rect().contains(event->position().toPoint()))
            emit Click();
        break;
    }
    default:
        break;
    }
}

void Rotex_Text::focusIn()
{
    focused_ = true;
    Text3->setFrame(false);
    // Selecting everything lets the first typed character replace the old text.
    Text3->setSelection(0, int(Text3->text().size()));
    boldBox(true);
    paintBox(Amarelo_Foco);
    Negrito(Label1, true);
    // Bold type widens the caption, so its size is worked out again here and when leaving.
    fitCaption();
}

void Rotex_Text::focusOut()
{
    // Cleared first, so that event() does not leave the field a second time.
    focused_ = false;
    Text3->setFrame(true);
    boldBox(false);
    paintBox(Branco);
    Negrito(Label1, false);
    fitCaption();
    // Comes last, because tidying can emit Change; the handler then finds the box already in its
    // normal look.
    Limpa_Saida();
}

void Rotex_Text::Limpa_Saida()
{
    QString t = Text3->text();
    // The search starts at index 1, so a pair at the very start does not trigger the pass by
    // itself. "ab  " first shrinks to "ab "; t must take that result, so that the test below
    // removes the one space left and gives "ab".
    if (t.indexOf(QStringLiteral("  "), 1) >= 0)
        t = RemoveExtraSpaces(t);
    if (t.endsWith(u' '))
        RemoveSPACEend(t);
}
