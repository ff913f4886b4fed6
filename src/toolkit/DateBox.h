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
    QDate date() const; // invalid when empty or not a date
    void setDate(const QDate& d);
    bool isEmpty() const;
    QLineEdit* editor() const;

signals:
    void Change();

private:
    QLineEdit* edit_;
    QToolButton* button_;
};
