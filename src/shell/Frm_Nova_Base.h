#pragma once

#include <QDialog>
#include <memory>

class QLineEdit;
class Variaveis;
namespace Ui {
class Frm_Nova_Base;
}

// The first start of an installation without a data file: makes one, with the account
// ADMIN and the password typed twice, as tarvo-admin create does.
class Frm_Nova_Base : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Nova_Base(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Nova_Base() override;

    // The file to create.
    void setArquivo(const QString& arquivo);
    QLineEdit* Text1() const;
    QLineEdit* Text2() const;

    void BtnOK_Click();

private:
    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Nova_Base> ui;
    QString arquivo_;
};
