#pragma once

#include "data/Money.h"
#include "data/Quantity.h"

#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

// The rows a query returned, read in full. Fields are found by name without
// regard to case; a name the query did not return throws DbError.
class Rows {
public:
    class Row {
    public:
        QVariant value(QStringView field) const;
        // Null and missing-as-null read as empty text.
        QString text(QStringView field) const;
        bool isNull(QStringView field) const;
        // A money field in whole cents, read exactly from the stored number (a
        // double from the engine is taken as its shortest decimal text, then
        // rounded half to even to the cent). Null or not a number: nullopt.
        std::optional<Money> money(QStringView field) const;
        // A quantity or balance exactly as stored, to the thousandth (12.5 reads as
        // 12,5, never 12.4999...). Null or not a number: nullopt.
        std::optional<Quantity> quantity(QStringView field) const;
        QVariant operator[](QStringView field) const { return value(field); }

    private:
        friend class Rows;
        Row(const Rows* rows, int index) : rows_(rows), index_(index) {}
        const Rows* rows_;
        int index_;
    };

    Rows() = default;
    Rows(QStringList fields, std::vector<QVariantList> data);

    bool found() const { return !data_.empty(); }
    bool isEmpty() const { return data_.empty(); }
    int count() const { return int(data_.size()); }
    const QStringList& fields() const { return fields_; }
    // Index of a field, -1 when absent.
    int fieldIndex(QStringView field) const;

    Row operator[](int row) const { return Row(this, row); }
    Row first() const { return Row(this, 0); }
    QVariant value(int row, QStringView field) const;
    QString text(int row, QStringView field) const { return (*this)[row].text(field); }
    // The text of a field by its index (fieldIndex), as Row::text gives it.
    QString textAt(int row, int column) const;
    // A value as the screens show it: null empty, dates dd/MM/yyyy, numbers with a comma.
    static QString textOf(const QVariant& v);

    class const_iterator {
    public:
        const_iterator(const Rows* r, int i) : r_(r), i_(i) {}
        Row operator*() const { return (*r_)[i_]; }
        const_iterator& operator++()
        {
            ++i_;
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

    private:
        const Rows* r_;
        int i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count()}; }

private:
    int requireField(QStringView field) const;
    QStringList fields_;
    std::vector<QVariantList> data_;
};
