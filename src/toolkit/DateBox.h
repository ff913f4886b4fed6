#pragma once

#include <QDate>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A date box that can be empty: text "dd/mm/yyyy", a calendar pop-up.
class DateBox : public QWidget {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    QString Text() const; // "dd/mm/yyyy", or empty
    void setText(const QString& t);
    QDate date() const; // "d/m/yyyy" read; invalid when empty or not a real date
    // Empty, or a real date with a four-digit year ("31/02/2026" and "1/2/26" are not).
    bool valid() const { return isEmpty() || date().isValid(); }
    void setDate(const QDate& d);
    bool isEmpty() const;
    QLineEdit* editor() const;

signals:
    void Change();

private:
    QLineEdit* edit_;
    QToolButton* button_;
};
