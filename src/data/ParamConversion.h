#pragma once

#include "data/Catalogue.h"

#include <QString>
#include <QVariant>

// The values handed to a stored query, as the original engine converted them: Brazilian money
// (a Money, or a text "R$ 1.234,50"; stored in whole cents) and quantities ("12,5"), dates
// "DD/MM/YYYY", flags. A text that does not convert is a data-type error, never a silent zero.
class ParamConversion {
public:
    // The value in its declared type; an empty or unset value is NULL. Money comes back as whole
    // cents (qlonglong). Throws DbError (3464) naming the parameter.
    static QVariant convert(const QString& param, const QVariant& value, ParamType type);
};
