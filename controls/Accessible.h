#pragma once
// Screen-reader views of our own widgets: the toolkit asks every installed factory
// for an interface, by class name, when it first meets a widget.
#include <QAccessible>
#include <QLatin1String>
#include <QString>

// Installs, once per pair, the factory that gives every `Widget` (exactly that
// class) the interface `View`, constructed from the widget. Call it in Widget's
// constructor.
template <class Widget, class View> void InstallAccessible() {
    static const bool installed =
        (QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
             if (className == QLatin1String(Widget::staticMetaObject.className()) && object &&
                 object->isWidgetType())
                 return new View(static_cast<Widget*>(object));
             return nullptr;
         }),
         true);
    Q_UNUSED(installed)
}
