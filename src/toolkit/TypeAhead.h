#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class QLineEdit;
class Rotex_Text;

// Completion of a typed field from an ordered list of texts (the login's user
// names, the shared list of material descriptions). The first entry, in list
// order, that begins with the typed text without regard to case or accents wins.
// The list is indexed once (folded keys in sorted order, and the least list
// position over any run of them), so a keystroke costs a few binary-search steps
// however long the list is.
class TypeAhead {
public:
    TypeAhead() = default;
    explicit TypeAhead(const QStringList& entries) { setEntries(entries); }

    void setEntries(const QStringList& entries);
    // Indexes the list again only when it differs from the one indexed last (the
    // list is kept shared, so an unchanged list costs nothing and a list read again
    // with the same texts costs one comparison). Call it right after the list is
    // read, so that a long list is not indexed at the next keystroke.
    void follow(const QStringList& entries);
    const QStringList& entries() const { return entries_; }

    // The list position of the first entry that begins with the text, or -1.
    int find(QStringView prefix) const;

    // After an edit of the box: unless apagando, replaces the text with the first
    // matching entry, keeps the caret where it was and selects the completed tail.
    // Returns true when an entry was found.
    bool Completa(QLineEdit* box, bool apagando) const;
    bool Completa(Rotex_Text* field, bool apagando) const;

    // Backspace and Delete on a completing field, at key-down. Backspace over a
    // selection leaves the text before the caret less one character; Delete over a
    // selection that does not start at 0 empties the field. Returns true when the
    // key was handled here and must not reach the box.
    static bool Apaga(QLineEdit* box, int qtKey);

    // Makes a Rotex_Text a completing field: each key sets apagando (true for
    // Backspace), Backspace and Delete follow Apaga, and each edit by the user
    // completes from the list, indexed again in index whenever the list changed.
    // index, list and apagando must outlive the field.
    static void Liga(Rotex_Text* field, TypeAhead& index, const QStringList& list, bool& apagando);

private:
    void build();
    int leastPosition(int from, int to) const;

    QStringList entries_;
    std::vector<QString> keys_;  // folded entries, sorted
    std::vector<int> positions_; // list position of each sorted key
    std::vector<int> tree_;      // min-tree over positions_ (leaves at size())
};
