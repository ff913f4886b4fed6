#pragma once

#include <QCheckBox>
#include <QRadioButton>

// The check and option kinds, named after what Limpa_Form does with them, so that
// a screen picks the behaviour by the type it places:
//   CheckBox, OptionButton3D  -> unset by Limpa_Form (raising their click handling)
//   CheckBox3D, OptionButton  -> left alone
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
