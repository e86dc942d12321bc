#pragma once
// Screen-reader views of our own widgets: the toolkit asks every installed factory
// for an interface, by class name, when it first meets a widget.
#include <QAccessible>
#include <QAccessibleWidget>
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

// A scroll area seen as a plain widget: its children are the viewport and the scroll
// bars' containers, counted whether the bars show or not. The toolkit's own view of
// a scroll area counts only the bars on screen and reads the child it is asked for
// without checking the index, so a reader that counted the children just before the
// area was hidden (its bar going with it) read past the end of the list and the
// program crashed. For `Widget`, a scroll area: InstallAccessible<Widget, PlainScrollView>().
class PlainScrollView final : public QAccessibleWidget {
public:
    explicit PlainScrollView(QWidget* scroll) : QAccessibleWidget(scroll, QAccessible::Client) {}
};
