/*
 * Builds and shows the program's message boxes on top of QMessageBox. MsgBox picks a parent, has
 * build assemble the box, runs it modally and turns the pressed button into an Answer through
 * answerOf. A box closed with no button pressed gets an answer that depends on its button set.
 */
#include "shell/QtMessages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>

namespace {

QMessageBox::Icon iconOf(MessageService::Icon icon)
{
    switch (icon) {
    case MessageService::Critical:
        return QMessageBox::Critical;
    case MessageService::Exclamation:
        return QMessageBox::Warning;
    case MessageService::Question:
        return QMessageBox::Question;
    case MessageService::Information:
        return QMessageBox::Information;
    case MessageService::NoIcon:
        break;
    }
    return QMessageBox::NoIcon;
}

// A short prompt makes a box narrower than its title, which the window manager then
// cuts ("Mensage... Sistema"): widen the layout to the title plus the title bar's
// buttons and margins.
void keepTitleVisible(QMessageBox& box)
{
    // Relies on QMessageBox laying itself out in a grid; with another layout the box simply keeps
    // its natural width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 120;
    // A spacer of no height in a new last row spans all columns, so it forces the width without
    // adding visible space. The layout takes ownership of it.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

std::unique_ptr<QMessageBox> QtMessages::build(const QString& prompt, Icon icon, Buttons buttons,
                                               const QString& title, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(title.isEmpty() ? QStringLiteral("Tarvo") : title);
    box->setText(prompt);
    box->setIcon(iconOf(icon));
    QMessageBox::StandardButton first = QMessageBox::Ok;
    QMessageBox::StandardButton escape = QMessageBox::NoButton;
    switch (buttons) {
    case Ok:
        box->setStandardButtons(QMessageBox::Ok);
        escape = QMessageBox::Ok;
        break;
    case OkCancel:
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        escape = QMessageBox::Cancel;
        break;
    case YesNo:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // No escape button is named for this set; MsgBox answers No when such a box closes without
        // a clicked button.
        first = QMessageBox::Yes;
        break;
    case YesNoCancel:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        first = QMessageBox::Yes;
        escape = QMessageBox::Cancel;
        break;
    }
    box->setDefaultButton(first);
    if (escape != QMessageBox::NoButton)
        box->setEscapeButton(escape);
    // The classic Portuguese captions.
    if (auto* b = box->button(QMessageBox::Yes))
        b->setText(QStringLiteral("&Sim"));
    // button() returns null for a button the box does not have, so each caption can be tried
    // whatever the set.
    if (auto* b = box->button(QMessageBox::No))
        b->setText(QStringLiteral("&Não"));
    if (auto* b = box->button(QMessageBox::Cancel))
        b->setText(QStringLiteral("Cancelar"));
    if (auto* b = box->button(QMessageBox::Ok))
        b->setText(QStringLiteral("OK"));
    // Must follow setWindowTitle, since the width is measured from the title.
    keepTitleVisible(*box);
    return box;
}

MessageService::Answer QtMessages::answerOf(int standardButton)
{
    switch (standardButton) {
    case QMessageBox::Cancel:
        return AnswerCancel;
    case QMessageBox::Yes:
        return AnswerYes;
    case QMessageBox::No:
        return AnswerNo;
    default:
        return AnswerOk;
    }
}

MessageService::Answer QtMessages::MsgBox(const QString& prompt, Icon icon, Buttons buttons,
                                          const QString& title)
{
    // An open modal dialog is preferred as parent, so the message appears over it. With neither
    // window the box has no parent.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    auto box = build(prompt, icon, buttons, title, parent);
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    if (!clicked) // closed without a button: the escape answer
        return buttons == YesNo ? AnswerNo : (buttons == Ok ? AnswerOk : AnswerCancel);
    return answerOf(box->standardButton(clicked));
}
