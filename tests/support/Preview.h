#pragma once

#include "support/FakeServices.h"
#include "support/TestData.h"

#include "shell/QtMessages.h"

#include <QDialog>

// What the preview programs (tests/*/preview) share, to look at a screen as a user does:
// screens really shown (nested ones too), the real message boxes, and, when asked, a fresh
// demo data file opened as Base and Report.
class ShownScreens : public ScreenService {
public:
    int exec(QDialog& screen) override { return screen.exec(); }
};

class Preview {
public:
    explicit Preview(bool dadosDemo = true)
    {
        t.ctx.messages = &mensagens;
        t.ctx.screens = &telas;
        t.ctx.Sessao.Cod_user = QStringLiteral("1");
        t.ctx.Sessao.Nome_Usuario = QStringLiteral("Administrador do Sistema");
        if (dadosDemo)
            abre(Cria_Base_Teste(t.folder, QStringLiteral("demo.mdb"), true));
    }
    ~Preview()
    {
        t.ctx.Report.reset();
        t.ctx.Base.reset();
    }
    Preview(const Preview&) = delete;
    Preview& operator=(const Preview&) = delete;

    void abre(const QString& arquivo)
    {
        t.ctx.Base = Abre_Base_Teste(arquivo);
        t.ctx.Report = Abre_Base_Teste(arquivo);
    }
    // argv[i], else the fallback.
    static QString argumento(int argc, char** argv, int i, const QString& padrao = {})
    {
        return argc > i ? QString::fromLocal8Bit(argv[i]) : padrao;
    }

    TestContext t;
    ShownScreens telas;
    QtMessages mensagens;
};
