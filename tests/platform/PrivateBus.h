#pragma once
// A private D-Bus daemon for one test process: started before the application
// object (the toolkit reads the bus address once), its address put into the
// environment variable the client library reads, stopped with the process.
#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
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

// This very test program run again with neither bus reachable, the variable
// `probe` set to `value` so that its main() runs that probe instead of the tests
// (a process of its own, since the toolkit connects to each bus once per
// process). Its exit status, or -1 when it did not end by itself within 60 s.
inline int RunWithoutBuses(const QString& probe, const QString& value) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(probe, value);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/bus"));
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/bus"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), {});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return -1;
    return process.exitCode();
}
