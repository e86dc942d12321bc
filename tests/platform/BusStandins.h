#pragma once
// Test fixture: the desktop's services that the program asks to keep awake, as
// small stand-ins on a test bus (a private daemon started with PrivateBus), and
// a client's call that goes out without blocking the thread that answers it.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

// The screen-saver service as the desktop offers it on the session bus: one
// cookie per Inhibit, held until UnInhibit gives it back.
class ScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    static constexpr QDBusConnection::BusType kBus = QDBusConnection::SessionBus;
    static constexpr const char* kName = "org.freedesktop.ScreenSaver";
    static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

    QStringList calls; // "Inhibit APPLICATION REASON", "UnInhibit COOKIE"
    QList<uint> held;

public slots:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);

private:
    uint last = 4240; // cookies are never 0
};

// logind's manager on the system bus as far as inhibitors go: each inhibitor is
// the write end of a pipe handed to the caller; it holds until every copy of that
// end is closed, which the read end kept here sees as the end of the pipe.
class Login : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    static constexpr QDBusConnection::BusType kBus = QDBusConnection::SystemBus;
    static constexpr const char* kName = "org.freedesktop.login1";
    static constexpr const char* kPath = "/org/freedesktop/login1";

    ~Login() override;
    // The inhibitors whose every copy is still open.
    int Held() const;

    QStringList calls; // "WHAT WHO WHY MODE"

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode);

private:
    std::vector<int> readEnds;
};

// A service on a bus connection of its own, under the name and path the desktop
// gives it, so that the calls of the code under test cross the bus. ok:
// connected, exported and named.
template <class Service> class Standing {
public:
    Standing()
        : name(QLatin1String(Service::kName)),
          connection(QDBusConnection::connectToBus(Service::kBus, QStringLiteral("standin-") + name)) {
        ok = connection.isConnected() &&
             connection.registerObject(QLatin1String(Service::kPath), &service,
                                       QDBusConnection::ExportAllSlots) &&
             connection.registerService(name);
    }
    ~Standing() {
        connection.unregisterService(name);
        QDBusConnection::disconnectFromBus(connection.name());
    }
    Standing(const Standing&) = delete;
    Standing& operator=(const Standing&) = delete;

    Service service;
    QString name;
    QDBusConnection connection;
    bool ok = false;
};

// Sends a method call and waits up to 6 s for its answer while this thread's
// events run, since the service that answers may live on this same thread. The
// reply, or an error message when none came.
QDBusMessage CallAndWait(const QDBusConnection& bus, const QDBusMessage& call);
