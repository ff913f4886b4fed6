#include "rotex/LengthLimit.h"

LengthLimit::LengthLimit(QObject* parent) : QValidator(parent) {}

void LengthLimit::setLimit(int limit)
{
    limit_ = limit < 0 ? 0 : limit;
}

QValidator::State LengthLimit::validate(QString& input, int& /*pos*/) const
{
    // A text already over the limit may still shrink.
    if (limit_ > 0 && input.size() > limit_ && input.size() > accepted_)
        return Invalid;
    return Acceptable;
}
