#pragma once

#include <QCheckBox>
#include <QRadioButton>

// The check and option kinds, named after what Limpa_Form does with them, so that
// a screen picks the behaviour by the type it places:
//   CheckBox, OptionButton3D  -> unset by Limpa_Form; when one changes, its clicked()
//                                signal is raised, as a user click would
//   CheckBox3D, OptionButton  -> left alone
// A plain QCheckBox counts as CheckBox and a plain QRadioButton as OptionButton.
// Text boxes (QLineEdit), Rotex_Text and MaskedBox are emptied; QComboBox loses its
// selection; QListWidget is emptied; grids, labels, buttons and DateBox are left.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
};

class CheckBox3D : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
};

class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;
};

class OptionButton3D : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;
};
