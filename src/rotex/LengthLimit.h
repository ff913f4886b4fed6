#pragma once

#include <QValidator>

// The box's character limit as the classic box had it: it stops typing and pasting
// beyond the limit but never cuts a text the program assigns (QLineEdit::maxLength
// would truncate it, losing data on the next save). 0 means no limit.
class LengthLimit : public QValidator {
    Q_OBJECT
public:
    explicit LengthLimit(QObject* parent = nullptr);

    int limit() const { return limit_; }
    void setLimit(int limit);
    // A text of this length is being assigned by the program: accept it.
    void accept(qsizetype length) { accepted_ = length; }

    State validate(QString& input, int& pos) const override;

private:
    int limit_ = 0;
    qsizetype accepted_ = 0;
};
