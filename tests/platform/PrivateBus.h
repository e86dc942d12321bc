#pragma once
// A private D-Bus daemon for one test process: started before the application
// object (the toolkit reads the bus address once), its address put into the
// environment variable the client library reads, stopped with the process.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <csignal>

class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus() {
        if (pid > 0) ::kill(pid_t(pid), SIGTERM);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // variable: "DBUS_SESSION_BUS_ADDRESS" or "DBUS_SYSTEM_BUS_ADDRESS". The
    // daemon runs with the session configuration either way: for the tests a
    // "system" bus is only a second bus.
    bool Start(const char* variable) {
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--fork"),
                      QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1"),
                      QStringLiteral("--nosyslog")});
        if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0) return false;
        const QList<QByteArray> lines = daemon.readAllStandardOutput().trimmed().split('\n');
        if (lines.size() < 2) return false;
        pid = lines[1].trimmed().toLongLong();
        address = lines[0].trimmed();
        qputenv(variable, address);
        return pid > 0;
    }

    qint64 pid = 0;
    QByteArray address;
};
