#include "toolkit/TypeAhead.h"

#include "data/Dialect.h"
#include "rotex/Rotex_Text.h"

#include <QLineEdit>
#include <algorithm>
#include <climits>
#include <memory>
#include <numeric>

namespace {

constexpr short Tecla_Backspace = 8;
constexpr short Tecla_Delete = 46;

// The caret as the classic box reports it: the start of the selection, if any.
int Posicao_Caret(const QLineEdit* box)
{
    return box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
}

// Plain ASCII folds to its upper case; the full folding is only needed beyond it
// and costs most of the indexing of a long list.
QString Chave(QStringView texto)
{
    const bool ascii =
        std::all_of(texto.begin(), texto.end(), [](QChar c) { return c.unicode() < 0x80; });
    return ascii ? texto.toString().toUpper() : Dialect::searchKey(texto);
}

} // namespace

void TypeAhead::setEntries(const QStringList& entries)
{
    entries_ = entries;
    build();
}

void TypeAhead::follow(const QStringList& entries)
{
    if (entries.isSharedWith(entries_) && entries.size() == entries_.size())
        return;
    // Read again after a line was added, the list is most often the same.
    if (entries == entries_) {
        entries_ = entries;
        return;
    }
    setEntries(entries);
}

void TypeAhead::build()
{
    const int n = int(entries_.size());
    std::vector<QString> folded;
    folded.reserve(size_t(n));
    for (const QString& e : entries_)
        folded.push_back(Chave(e));

    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&folded](int a, int b) {
        const int c = folded[size_t(a)].compare(folded[size_t(b)]);
        return c != 0 ? c < 0 : a < b;
    });

    keys_.clear();
    keys_.reserve(size_t(n));
    positions_ = order;
    for (int i : order)
        keys_.push_back(std::move(folded[size_t(i)]));

    tree_.assign(size_t(2 * n), INT_MAX);
    std::copy(positions_.begin(), positions_.end(), tree_.begin() + n);
    for (int i = n - 1; i > 0; --i)
        tree_[size_t(i)] = std::min(tree_[size_t(2 * i)], tree_[size_t(2 * i + 1)]);
}

// Least list position among the sorted keys [from, to).
int TypeAhead::leastPosition(int from, int to) const
{
    const int n = int(positions_.size());
    int least = INT_MAX;
    for (int l = from + n, r = to + n; l < r; l /= 2, r /= 2) {
        if (l & 1)
            least = std::min(least, tree_[size_t(l++)]);
        if (r & 1)
            least = std::min(least, tree_[size_t(--r)]);
    }
    return least;
}

int TypeAhead::find(QStringView prefix) const
{
    if (keys_.empty())
        return -1;
    const QString key = Chave(prefix);
    const auto first =
        std::lower_bound(keys_.begin(), keys_.end(), key,
                         [](const QString& k, const QString& p) { return k.compare(p) < 0; });
    // Keys that begin with the prefix sort together, right from the lower bound.
    const auto last = std::partition_point(first, keys_.end(),
                                           [&key](const QString& k) { return k.startsWith(key); });
    if (first == last)
        return -1;
    return leastPosition(int(first - keys_.begin()), int(last - keys_.begin()));
}

bool TypeAhead::Completa(QLineEdit* box, bool apagando) const
{
    if (apagando)
        return false;
    const int i = find(box->text());
    if (i < 0)
        return false;
    const QString entry = entries_.at(i); // a change handler may replace the list
    const int p = box->cursorPosition();
    // The box's change signal may bring us back here; the text is then already the entry.
    if (box->text() != entry)
        box->setText(entry);
    const int size = int(box->text().size());
    const int from = std::min(p, size);
    box->setSelection(from, size - from);
    return true;
}

bool TypeAhead::Completa(Rotex_Text* field, bool apagando) const
{
    return Completa(field->textBox(), apagando);
}

bool TypeAhead::Apaga(QLineEdit* box, int qtKey)
{
    if (!box->hasSelectedText())
        return false;
    const int p = Posicao_Caret(box);
    // With the selection at the start there is no character before it: the box
    // deletes the selection as usual.
    if (p == 0)
        return false;
    if (qtKey == Qt::Key_Backspace) {
        box->setText(box->text().left(p - 1));
        return true;
    }
    if (qtKey == Qt::Key_Delete) {
        box->clear();
        return true;
    }
    return false;
}

void TypeAhead::Liga(Rotex_Text* field, TypeAhead& index, const QStringList& list, bool& apagando)
{
    // A Backspace handled at key-down must not reach the box as a typed character.
    auto engole = std::make_shared<bool>(false);
    QObject::connect(field, &Rotex_Text::KeyDown, field,
                     [field, engole, &apagando](short& KeyCode, short&) {
                         apagando = KeyCode == Tecla_Backspace;
                         *engole = false;
                         const int tecla = KeyCode == Tecla_Backspace ? Qt::Key_Backspace
                                           : KeyCode == Tecla_Delete  ? Qt::Key_Delete
                                                                      : 0;
                         if (tecla != 0 && Apaga(field->textBox(), tecla)) {
                             *engole = tecla == Qt::Key_Backspace;
                             KeyCode = 0;
                         }
                     });
    QObject::connect(field, &Rotex_Text::KeyPress, field, [engole](short& KeyAscii) {
        if (*engole && KeyAscii == Tecla_Backspace)
            KeyAscii = 0;
        *engole = false;
    });
    // Only the user's edits complete: a text set by a lookup stays as it was set.
    QObject::connect(field->textBox(), &QLineEdit::textEdited, field,
                     [field, &index, &list, &apagando](const QString&) {
                         index.follow(list);
                         index.Completa(field, apagando);
                     });
}
