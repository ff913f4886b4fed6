#include "toolkit/MaskedBox.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace {

bool isPlaceholder(QChar c)
{
    return c == u'9' || c == u'#' || c == u'A' || c == u'C' || c == u'?' || c == u'&';
}

// The classic mask in Qt's input-mask language: placeholders map to their Qt
// kinds, every other character is an escaped literal.
QString qtMask(const QString& mask, QChar prompt)
{
    QString out;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'\\' && i + 1 < mask.size()) {
            out += u'\\';
            out += mask.at(++i);
            continue;
        }
        switch (c.unicode()) {
        case u'9':
            out += u'0';
            break; // digit, optional
        case u'#':
            out += u'#';
            break; // digit or sign, optional
        case u'A':
            out += u'n';
            break; // letter or digit, optional
        case u'C':
            out += u'x';
            break; // any character, optional
        case u'?':
            out += u'a';
            break; // letter, optional
        case u'&':
            out += u'x';
            break; // any character
        default:
            out += u'\\';
            out += c;
        }
    }
    if (out.isEmpty())
        return {};
    return out + u';' + prompt;
}

} // namespace

MaskedBox::MaskedBox(QWidget* parent) : QLineEdit(parent) {}

void MaskedBox::setMask(const QString& mask)
{
    const QString before = Text();
    mask_ = mask;
    setInputMask(qtMask(mask_, prompt_));
    setText_(before);
}

void MaskedBox::setPromptChar(QChar c)
{
    const QString before = Text();
    prompt_ = c;
    setInputMask(qtMask(mask_, prompt_));
    setText_(before);
}

QString MaskedBox::Text() const
{
    // With a mask the shown text carries the prompt and literal characters.
    return mask_.isEmpty() ? text() : displayText();
}

void MaskedBox::setText_(const QString& t)
{
    if (mask_.isEmpty()) {
        setText(t);
        return;
    }
    // Prompt characters in the given text stand for empty positions; each
    // placeholder is filled on its own so that an empty one stays blank.
    const bool signals_ = blockSignals(true);
    clear();
    qsizetype pos = 0;
    for (qsizetype i = 0; i < mask_.size(); ++i, ++pos) {
        QChar m = mask_.at(i);
        if (m == u'\\' && i + 1 < mask_.size()) {
            ++i;
            continue;
        }
        if (!isPlaceholder(m) || pos >= t.size())
            continue;
        const QChar c = t.at(pos);
        if (c == prompt_ || c == u' ')
            continue;
        setSelection(int(pos), 1);
        insert(QString(c));
    }
    setCursorPosition(0);
    blockSignals(signals_);
    emit textChanged(text());
}

QString MaskedBox::EmptyText() const
{
    QString out;
    for (qsizetype i = 0; i < mask_.size(); ++i) {
        const QChar c = mask_.at(i);
        if (c == u'\\' && i + 1 < mask_.size())
            out += mask_.at(++i);
        else
            out += isPlaceholder(c) ? prompt_ : c;
    }
    return out;
}

void MaskedBox::Clear()
{
    setText_(EmptyText());
}

void MaskedBox::keyPressEvent(QKeyEvent* e)
{
    QLineEdit::keyPressEvent(e);
}

void MaskedBox::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
}
