#pragma once

#include <QLineEdit>

// A masked edit box with the classic mask characters (9 digit, # digit or sign,
// A letter or digit, C any, ? letter, & any; other characters literal) and a
// prompt character. Text() includes the prompt and literal characters, as stored.
class MaskedBox : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskedBox(QWidget* parent = nullptr);

    QString Mask() const { return mask_; }
    void setMask(const QString& mask);
    QChar PromptChar() const { return prompt_; }
    void setPromptChar(QChar c);
    QString Text() const; // with prompt characters
    void setText_(const QString& t);
    // The mask with every placeholder replaced by the prompt character.
    QString EmptyText() const;
    void Clear(); // what Limpa_Form does

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    QString mask_;
    QChar prompt_ = u'_';
};
