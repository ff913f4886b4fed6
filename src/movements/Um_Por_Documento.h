#pragma once

#include "data/Rows.h"

#include <QStringView>
#include <functional>

// The lists that show one row per document from a query that gives one row per line
// (the lines of one document next to each other): a row whose field equals the
// previous row's is left out.
Rows Um_Por_Documento(const Rows& linhas, QStringView campo);
// The same, handing each document's first row to cada (a long list is not copied).
void Um_Por_Documento(const Rows& linhas, QStringView campo,
                      const std::function<void(Rows::Row)>& cada);
