/*
 * Describes the labelled text field to Qt Designer and builds the instances that forms show.
 * Designer reads the descriptive strings for its widget box, takes domXml() as the starting XML of
 * a dropped control and calls createWidget() for the object itself. The class name and the header
 * path are each written both as an accessor's result and inside the XML, and the copies must stay
 * equal.
 */
#include "Rotex_TextPlugin.h"

#include "rotex/Rotex_Text.h"

#include <QIcon>

Rotex_TextPlugin::Rotex_TextPlugin(QObject* parent) : QObject(parent) {}

QString Rotex_TextPlugin::name() const
{
    return QStringLiteral("Rotex_Text");
}

QString Rotex_TextPlugin::group() const
{
    return QStringLiteral("Rotex");
}

QString Rotex_TextPlugin::toolTip() const
{
    return QStringLiteral("Labelled text field");
}

QString Rotex_TextPlugin::whatsThis() const
{
    return QStringLiteral("A caption above a single-line text box.");
}

QString Rotex_TextPlugin::includeFile() const
{
    return QStringLiteral("rotex/Rotex_Text.h");
}

QIcon Rotex_TextPlugin::icon() const
{
    // Its own picture: the theme's text icon looked like every other text widget.
    return QIcon(QStringLiteral(":/rotex/rotex_text.svg"));
}

bool Rotex_TextPlugin::isContainer() const
{
    return false;
}

QWidget* Rotex_TextPlugin::createWidget(QWidget* parent)
{
    auto* campo = new Rotex_Text(parent); // Designer owns it through parent
    // Runs before Designer applies the form's own properties, so the starting values set here give
    // way to stored ones.
    campo->InitProperties();
    return campo;
}

bool Rotex_TextPlugin::isInitialized() const
{
    return initialized_;
}

void Rotex_TextPlugin::initialize(QDesignerFormEditorInterface* /*core*/)
{
    initialized_ = true;
}

// The twip constants become pixels by integer division with rounding: (1140 + 7) / 15 = 76 and
// (555 + 7) / 15 = 37, filled into %1 and %2 in that order.
QString Rotex_TextPlugin::domXml() const
{
    // New controls measure 1140 x 555 twips (76 x 37 pixels).
    return QStringLiteral("<ui language=\"c++\">\n"
                          " <widget class=\"Rotex_Text\" name=\"Rotex_Text\">\n"
                          "  <property name=\"geometry\">\n"
                          "   <rect><x>0</x><y>0</y><width>%1</width><height>%2</height></rect>\n"
                          "  </property>\n"
                          " </widget>\n"
                          " <customwidgets>\n"
                          "  <customwidget>\n"
                          "   <class>Rotex_Text</class>\n"
                          "   <extends>QWidget</extends>\n"
                          "   <header>rotex/Rotex_Text.h</header>\n"
                          "  </customwidget>\n"
                          " </customwidgets>\n"
                          "</ui>\n")
        .arg(Rotex_Text::toPixels(Rotex_Text::Largura_Inicial))
        .arg(Rotex_Text::toPixels(Rotex_Text::Altura_Inicial));
}
