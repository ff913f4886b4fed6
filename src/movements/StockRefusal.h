#pragma once

#include <QString>
#include <exception>

// A save refused inside its transaction because a material's balance would fall
// below zero (a withdrawal saved meanwhile at another workstation took it). The
// transaction rolls back; the screen names the material.
class StockRefusal : public std::exception {
public:
    StockRefusal(QString codigo, QString descricao)
        : codigo_(std::move(codigo)), descricao_(std::move(descricao))
    {
    }
    const QString& codigo() const noexcept { return codigo_; }
    const QString& descricao() const noexcept { return descricao_; }
    const char* what() const noexcept override { return "quantidade maior que estoque"; }

private:
    QString codigo_;
    QString descricao_;
};
