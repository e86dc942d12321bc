#include "platform/AccessBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QPointer>
#include <cstring>

// Why the guard is needed. When the accessibility bus service ("org.a11y.Bus"
// on the session bus) is already running as the program starts, which is how
// every desktop runs it, Qt 5.15's bridge (as built here) does this when it is
// created:
//   1. its bus connection finds the service registered, counts accessibility
//      as enabled at once and asks the service for the bus address without
//      waiting for the answer;
//   2. the bridge queues a call to itself "if enabled, set up";
//   3. that queued call runs first: accessibility counts as enabled, so the
//      bridge publishes its objects and registers the application on the
//      connection it has then, which is not connected yet ("Not connected to
//      D-Bus server"); the application never reaches the registry;
//   4. the address arrives, the connection is made and "enabled" is signalled
//      again, but the bridge is set up already and does nothing more.
// A program started before the bus only passes through 4 and works, which is why
// only a program joining a running bus (a desktop's normal case, and every
// instance started by a restart) stayed invisible to screen readers.
//
// The guard drops the bridge's queued call of step 3 while the accessibility
// connection (Qt names it "a11y") does not exist yet; step 4 then sets the bridge
// up on the live connection. When the connection exists already (its address
// came from the X server's root window), the call passes as Qt meant it.
namespace {

class BridgeGuard : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::MetaCall || !receiver) return false;
        if (std::strcmp(receiver->metaObject()->className(), "QSpiAccessibleBridge") != 0) return false;
        const bool connected = QDBusConnection(QStringLiteral("a11y")).isConnected();
        // The bridge's first queued call is the one of step 2; later ones are its own.
        QCoreApplication::instance()->removeEventFilter(this);
        deleteLater();
        return !connected;
    }
};

QPointer<BridgeGuard> guard;

} // namespace

void GuardAccessibilityBusJoin(QCoreApplication& app) {
    if (guard) return;
    guard = new BridgeGuard(&app);
    app.installEventFilter(guard);
}
