/*
 * Joins a line edit and a drop-down button into one date field. The text in the edit is the only
 * state: date() parses it on each call, and setDate() and the calendar write it back as text.
 * Typing, setText() and a picked day therefore all reach listeners through the same textChanged
 * signal, passed on as Change.
 */
#include "toolkit/DateBox.h"

#include "data/Formats.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {
const QString Formato = QStringLiteral("dd/MM/yyyy");
}

DateBox::DateBox(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(button_);
    edit_->setMaxLength(10);
    // Limits the characters only: "99/99/9999" can be typed, and date() is then invalid.
    edit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/]{0,10}")), edit_));
    button_->setArrowType(Qt::DownArrow);
    button_->setFocusPolicy(Qt::NoFocus);
    // Focus given to the box as a whole lands in the edit.
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);
    connect(edit_, &QLineEdit::textChanged, this, [this] { emit Change(); });
    connect(button_, &QToolButton::clicked, this, [this] {
        auto* calendario = new QCalendarWidget(this);
        calendario->setWindowFlags(Qt::Popup);
        calendario->setAttribute(Qt::WA_DeleteOnClose);
        // With no valid date in the box, the calendar keeps its own default selection.
        if (date().isValid())
            calendario->setSelectedDate(date());
        connect(calendario, &QCalendarWidget::clicked, this, [this, calendario](const QDate& d) {
            setDate(d);
            calendario->close();
            edit_->setFocus(Qt::OtherFocusReason);
        });
        // A pop-up is a window of its own, so its place is given in screen coordinates, just under
        // the box.
        calendario->move(mapToGlobal(QPoint(0, height())));
        calendario->show();
    });
}

QString DateBox::Text() const
{
    return edit_->text();
}

void DateBox::setText(const QString& t)
{
    edit_->setText(t);
}

QDate DateBox::date() const
{
    return Le_Data(edit_->text()).value_or(QDate());
}

void DateBox::setDate(const QDate& d)
{
    // An invalid date empties the box.
    edit_->setText(d.isValid() ? d.toString(Formato) : QString());
}

bool DateBox::isEmpty() const
{
    return edit_->text().trimmed().isEmpty();
}

QLineEdit* DateBox::editor() const
{
    return edit_;
}
