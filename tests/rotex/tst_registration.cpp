/*
 * Loads the built library and calls its four exported functions through pointers found by name,
 * without linking to those entry points. The tests register the control class, create controls by
 * class name, and ask whether the library may be unloaded. The pointers are filled once before the
 * first test and shared by all of them.
 */
#include "rotex/ClassRegistry.h"
#include "rotex/Registration.h"
#include "rotex/Rotex_Text.h"

#include <QLibrary>
#include <QPointer>
#include <QTest>

#include <memory>

// The library's entry points, resolved by name from the built librotex.so as a
// host would.
class tst_Registration : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void registerCreateUnregister();
    void factoryByName_data();
    void factoryByName();
    void canUnloadOnlyWithoutLiveControls();
    void noRegistry();

private:
    // The library must remain loaded while the pointers below are in use. A QLibrary does not
    // unload when it is destroyed, only when asked to.
    QLibrary lib_{QStringLiteral(TARVO_BINARY_DIR "/bin/librotex.so")};
    bool (*registra_)(ClassRegistry*) = nullptr;
    bool (*desregistra_)(ClassRegistry*) = nullptr;
    Rotex_Fabrica (*fabrica_)(const char*) = nullptr;
    bool (*podeDescarregar_)() = nullptr;
};

// Runs once before the other tests. If a symbol is missing the check fails here and the other
// tests are not run, so they can call the pointers without testing them.
void tst_Registration::initTestCase()
{
    QVERIFY2(lib_.load(), qPrintable(lib_.errorString()));
    // resolve() returns an untyped address and the compiler cannot check the cast, so a change to
    // an exported signature has to be repeated here and in the member's type.
    registra_ = reinterpret_cast<bool (*)(ClassRegistry*)>(lib_.resolve("DllRegisterServer"));
    desregistra_ = reinterpret_cast<bool (*)(ClassRegistry*)>(lib_.resolve("DllUnregisterServer"));
    fabrica_ = reinterpret_cast<Rotex_Fabrica (*)(const char*)>(lib_.resolve("DllGetClassObject"));
    podeDescarregar_ = reinterpret_cast<bool (*)()>(lib_.resolve("DllCanUnloadNow"));
    QVERIFY(registra_ && desregistra_ && fabrica_ && podeDescarregar_);
}

// Class names are matched without regard to case, both when looked up and when creating.
void tst_Registration::registerCreateUnregister()
{
    ClassRegistry registro;
    QVERIFY(registra_(&registro));
    QVERIFY(registro.contains(QStringLiteral("Rotex.Rotex_Text")));
    QVERIFY(registro.contains(QStringLiteral("rotex.rotex_text")));

    QWidget tela;
    QWidget* w = registro.create(QStringLiteral("ROTEX.Rotex_Text"), &tela);
    QVERIFY(qobject_cast<Rotex_Text*>(w));
    QCOMPARE(w->parentWidget(), &tela);

    QVERIFY(desregistra_(&registro));
    QVERIFY(!registro.contains(QStringLiteral("Rotex.Rotex_Text")));
    // After removal a creation gives null, and a second removal reports false because nothing is
    // left to remove.
    QCOMPARE(registro.create(QStringLiteral("Rotex.Rotex_Text"), &tela), nullptr);
    QVERIFY(!desregistra_(&registro));
}

void tst_Registration::factoryByName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("known");
    QTest::newRow("exact") << QByteArray("Rotex.Rotex_Text") << true;
    QTest::newRow("other case") << QByteArray("rotex.ROTEX_TEXT") << true;
    // The name must carry the library prefix; the bare class name gives no factory.
    QTest::newRow("class only") << QByteArray("Rotex_Text") << false;
    QTest::newRow("other class") << QByteArray("Rotex.Other") << false;
    QTest::newRow("empty") << QByteArray("") << false;
}

void tst_Registration::factoryByName()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, known);
    const Rotex_Fabrica f = fabrica_(name.constData());
    QCOMPARE(f != nullptr, known);
    if (f) {
        // The control is created without a parent, so the test owns it and has to free it.
        std::unique_ptr<QWidget> w(f(nullptr));
        QVERIFY(qobject_cast<Rotex_Text*>(w.get()));
    }
}

// Unloading code that live controls still run would crash the host, so the answer must be false
// while even one exists. The first check also relies on the earlier tests having freed theirs.
void tst_Registration::canUnloadOnlyWithoutLiveControls()
{
    QVERIFY(podeDescarregar_());
    {
        auto tela = std::make_unique<QWidget>();
        // Two controls, one from the factory and one made directly, show that both ways are
        // counted. Deleting one leaves the answer at false; destroying the parent frees the other,
        // and the QPointer confirms it.
        QPointer<QWidget> feito = fabrica_("Rotex.Rotex_Text")(tela.get());
        auto* direto = new Rotex_Text(tela.get()); // as uic makes them
        QVERIFY(!podeDescarregar_());
        delete direto;
        QVERIFY(!podeDescarregar_());
        tela.reset(); // frees its children
        QVERIFY(feito.isNull());
    }
    QVERIFY(podeDescarregar_());
}

// Null arguments are refused with false or a null factory and do not crash.
void tst_Registration::noRegistry()
{
    QVERIFY(!registra_(nullptr));
    QVERIFY(!desregistra_(nullptr));
    QVERIFY(fabrica_(nullptr) == nullptr);
}

QTEST_MAIN(tst_Registration)
#include "tst_registration.moc"
