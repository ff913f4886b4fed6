/*
 * Loads the built plugin from its file, obtains the custom widget interface, and creates a control
 * through it as a form editor would. It then reads the plugin's XML description and compares the
 * class and default size with the control's own conversion from twips. Where the build defines no
 * plugin path, the single test is skipped.
 */
#include "rotex/Rotex_Text.h"

#include <QPluginLoader>
#include <QTest>
#include <QXmlStreamReader>
#ifdef ROTEX_DESIGNER_PLUGIN
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#endif

#include <memory>

// The Designer plugin as Designer loads it: a plugin file with the custom widget
// interface, handing out real controls.
class tst_DesignerPlugin : public QObject {
    Q_OBJECT

private slots:
    void loadsAndCreatesTheControl();
};

void tst_DesignerPlugin::loadsAndCreatesTheControl()
{
#ifndef ROTEX_DESIGNER_PLUGIN
    QSKIP("the Designer plugin is not built here");
#else
    QPluginLoader loader(QStringLiteral(ROTEX_DESIGNER_PLUGIN));
    // The instance is null when the file cannot be loaded, so the loader's error text is reported
    // before anything uses the pointer.
    QObject* instancia = loader.instance();
    QVERIFY2(instancia, qPrintable(loader.errorString()));
    QCOMPARE(loader.metaData().value(QStringLiteral("IID")).toString(),
             QStringLiteral("org.qt-project.Qt.QDesignerCustomWidgetInterface"));
    // The cast works on the interface's IID, so it fails if the plugin does not declare that
    // interface even though the file loaded.
    auto* iface = qobject_cast<QDesignerCustomWidgetInterface*>(instancia);
    QVERIFY(iface);
    QCOMPARE(iface->name(), QStringLiteral("Rotex_Text"));
    QCOMPARE(iface->includeFile(), QStringLiteral("rotex/Rotex_Text.h"));
    QVERIFY(!iface->isContainer());
    // Its own picture in the widget box, drawn from the plugin's resources.
    QVERIFY(!iface->icon().pixmap(22, 22).isNull());

    // The form owns the created control and frees it at the end of the test, so nothing is deleted
    // by hand.
    QWidget form;
    QWidget* w = iface->createWidget(&form);
    auto* campo = qobject_cast<Rotex_Text*>(w);
    QVERIFY(campo);
    QCOMPARE(w->parentWidget(), &form);
    QCOMPARE(campo->MaxLength(), 50);
    QCOMPARE(campo->ALABEL(), QStringLiteral("Nome_label"));

    // New controls are placed at 1140 x 555 twips.
    QXmlStreamReader xml(iface->domXml());
    QString classe;
    // Starting at -1 makes a missing width or height element fail the comparison, which a start at
    // zero would report less clearly.
    int largura = -1;
    int altura = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"widget")
            classe = xml.attributes().value(QStringLiteral("class")).toString();
        else if (xml.name() == u"width")
            largura = xml.readElementText().toInt();
        else if (xml.name() == u"height")
            altura = xml.readElementText().toInt();
    }
    QVERIFY(!xml.hasError());
    QCOMPARE(classe, QStringLiteral("Rotex_Text"));
    QCOMPARE(largura, Rotex_Text::toPixels(1140));
    QCOMPARE(altura, Rotex_Text::toPixels(555));
#endif
}

QTEST_MAIN(tst_DesignerPlugin)
#include "tst_designer_plugin.moc"
