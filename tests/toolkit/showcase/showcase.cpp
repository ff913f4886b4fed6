// A window with every toolkit piece, to look at them as a user does (run by hand).
#include "rotex/Rotex_Text.h"
#include "shell/Fucoes.h"
#include "shell/QtMessages.h"
#include "shell/Variaveis.h"
#include "toolkit/Controls.h"
#include "toolkit/DateBox.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/Grid.h"
#include "toolkit/KeyPreview.h"
#include "toolkit/MaskedBox.h"
#include "toolkit/PictureButton.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Builds the window from top to bottom: fields, option groups, grid, buttons, then the keyboard
// and focus wiring. The lambdas capture locals by reference, which holds because exec() blocks
// here until the window closes, while all of them are still alive.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QtMessages messages;
    Variaveis ctx;
    // ctx keeps a plain pointer, so messages is declared first and outlives it.
    ctx.messages = &messages;

    QDialog screen;
    screen.setWindowTitle(QStringLiteral("Tarvo - peças da tela"));
    auto* layout = new QVBoxLayout(&screen);
    auto* fields = new QGridLayout;
    layout->addLayout(fields);

    auto* codigo = new Rotex_Text(&screen);
    codigo->setALABEL(QStringLiteral("Código"));
    codigo->setNUMERICO(true);
    auto* valor = new QLineEdit(&screen);
    valor->setText(QStringLiteral("1.234,56"));
    auto* telefone = new MaskedBox(&screen);
    telefone->setMask(QStringLiteral("9999-9999"));
    // A half-filled value: nine characters to match the nine of the mask, with underscores in the
    // two places not yet typed.
    telefone->setText_(QStringLiteral("3232-10__"));
    auto* data = new DateBox(&screen);
    data->setDate(QDate(2026, 12, 22));
    auto* nivel = new QComboBox(&screen);
    nivel->addItems(
        {QStringLiteral("Usuario"), QStringLiteral("Supervisor"), QStringLiteral("Administrador")});
    // Spans both columns because this control carries its own label, set with setALABEL; the other
    // fields get a separate QLabel in column 0.
    fields->addWidget(codigo, 0, 0, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Valor"), &screen), 1, 0);
    fields->addWidget(valor, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Telefone"), &screen), 2, 0);
    fields->addWidget(telefone, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("Data"), &screen), 3, 0);
    fields->addWidget(data, 3, 1);
    fields->addWidget(new QLabel(QStringLiteral("Nível"), &screen), 4, 0);
    fields->addWidget(nivel, 4, 1);

    auto* checks = new QGroupBox(QStringLiteral("Marcas"), &screen);
    auto* checksLayout = new QHBoxLayout(checks);
    auto* check = new CheckBox(QStringLiteral("Limpa"), checks);
    auto* check3d = new CheckBox3D(QStringLiteral("Fica"), checks);
    check->setChecked(true);
    check3d->setChecked(true);
    checksLayout->addWidget(check);
    checksLayout->addWidget(check3d);
    auto* options = new QGroupBox(QStringLiteral("Opções"), &screen);
    auto* optionsLayout = new QHBoxLayout(options);
    auto* option3d = new OptionButton3D(QStringLiteral("Limpa"), options);
    option3d->setChecked(true);
    optionsLayout->addWidget(option3d);
    optionsLayout->addWidget(new OptionButton(QStringLiteral("Fica"), options));
    layout->addWidget(checks);
    layout->addWidget(options);

    auto* grid = new Grid(&screen);
    grid->setCols(5);
    grid->setRows(1);
    const QStringList headers{"COD", "Qtde", "Descrição", "Valor", ""};
    // Twips, 15 to a pixel: 600 is 40 px, 3000 is 200 px and 1500 is 100 px. The zeros hide the
    // first and last columns, which still hold their text.
    const int widths[] = {0, 600, 3000, 1500, 0};
    for (int c = 0; c < 5; ++c) {
        grid->setTextMatrix(0, c, headers.at(c));
        grid->setColWidth(c, widths[c]);
        // Centres just the header cell. A cell's own alignment wins over its column's, so "Valor"
        // stays centred above the right-aligned amounts set below.
        grid->setCellAlignment(0, c, Grid::AlignCenter);
    }
    grid->setColAlignment(1, Grid::AlignCenter);
    grid->setColAlignment(3, Grid::AlignRight);
    // The grid has just its header row at this point and grows to four rows here, so the looks for
    // row 2 have to be set afterwards.
    grid->setRowsData(1, {{"1", "02", "PARAFUSO 3/8", "R$ 12,50", ""},
                          {"2", "10", "ARRUELA LISA", "R$ 1.234,00", "X"},
                          {"3", "01", "BROCA 6 MM", "R$ 7,90", ""}});
    // Row 2 is "ARRUELA LISA", the one with "X" in the hidden last column.
    grid->setRowBackColor(2, QColor(255, 255, 0));
    grid->setCellFontBold(2, 2, true);
    grid->setMinimumHeight(120);
    layout->addWidget(grid);

    auto* buttons = new QHBoxLayout;
    for (auto [role, tip] : {std::pair{PictureButton::Salvar, "Salvar (F5)"},
                             std::pair{PictureButton::Cancelar, "Cancela (F3)"},
                             std::pair{PictureButton::Excluir, "Excluir"},
                             std::pair{PictureButton::Pesquisar, "Pesquisar (F1)"},
                             std::pair{PictureButton::Imprimir, "Imprimir"},
                             std::pair{PictureButton::Sair, "Sair (ESC)"}})
        buttons->addWidget(new PictureButton(role, QString::fromUtf8(tip), &screen));
    buttons->addStretch();
    layout->addLayout(buttons);

    auto* keys = new KeyPreview(&screen);
    keys->on(Qt::Key_F3, [&] { Limpa_Form(&screen); });
    keys->on(Qt::Key_F5, [&] {
        // The direction is read from ctx when the key is pressed, not when the key is registered.
        Ordena_Grid(ctx, ctx.Dir_Ordenacao ? QStringLiteral("DESN") : QStringLiteral("ASEN"), *grid,
                    2);
    });
    keys->on(Qt::Key_Escape, [&] { screen.reject(); });
    auto* left = new FieldLeft(&screen);
    left->watch(valor, [&](QWidget*) { Valida_Valor(ctx, valor); });
    // The casts give the list one element type; the three pointers differ in class, and the loop
    // could not deduce a type from them.
    for (QWidget* w : {static_cast<QWidget*>(codigo), static_cast<QWidget*>(valor),
                       static_cast<QWidget*>(telefone)}) {
        // focusChanged reports moves in the whole application, so each connection filters for its
        // own widget. Passing w as the context object drops the connection when w is destroyed.
        QObject::connect(qApp, &QApplication::focusChanged, w, [w](QWidget* old, QWidget* now) {
            // The focus may land on a child inside a composite control, hence isAncestorOf.
            // Testing the new widget first keeps the highlight on while the focus moves between
            // two children of the same control; it goes off once the focus is outside.
            if (now && (now == w || w->isAncestorOf(now)))
                Destaca_Foco(w, true);
            else if (old && (old == w || w->isAncestorOf(old)))
                Destaca_Foco(w, false);
        });
    }
    screen.resize(520, 560);
    Centraliza_Form(&screen);
    return screen.exec() == QDialog::Accepted ? 0 : 0;
}
