/*
 * Joins number and message into one text, cached as UTF-8 once both members are initialised, so
 * what() can return a pointer to it.
 */
#include "data/DbError.h"

DbError::DbError(QString numero, QString mensagem)
    : numero_(std::move(numero)), mensagem_(std::move(mensagem)), what_(texto().toUtf8())
{
}

QString DbError::texto() const
{
    if (numero_.isEmpty())
        return mensagem_;
    return numero_ + QStringLiteral(" - ") + mensagem_;
}
