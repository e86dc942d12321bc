#include "BusStandins.h"

#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

uint ScreenSaver::Inhibit(const QString& application, const QString& reason) {
    calls << QStringLiteral("Inhibit %1 %2").arg(application, reason);
    held << ++last;
    return last;
}

void ScreenSaver::UnInhibit(uint cookie) {
    calls << QStringLiteral("UnInhibit %1").arg(cookie);
    held.removeAll(cookie);
}

Login::~Login() {
    for (int fd : readEnds)
        ::close(fd);
}

int Login::Held() const {
    int held = 0;
    for (int fd : readEnds) {
        pollfd p{fd, POLLIN, 0};
        // poll reports a hang-up even when only POLLIN is asked for, so 0 means that a write end
        // is still open.
        if (::poll(&p, 1, 0) == 0) ++held; // no end of pipe yet
    }
    return held;
}

QDBusUnixFileDescriptor Login::Inhibit(const QString& what, const QString& who, const QString& why,
                                       const QString& mode) {
    calls << QStringList{what, who, why, mode}.join(QLatin1Char(' '));
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    readEnds.push_back(ends[0]);
    // The constructor duplicates the descriptor, so the original has to be closed or the pipe
    // would never end.
    QDBusUnixFileDescriptor descriptor(ends[1]); // a copy
    ::close(ends[1]);
    return descriptor;
}

QDBusMessage CallAndWait(const QDBusConnection& bus, const QDBusMessage& call) {
    // The call's own 5 s limit normally ends the loop before the 6 s one does.
    QDBusPendingCall pending = bus.asyncCall(call, 5000);
    QElapsedTimer timer;
    timer.start();
    while (!pending.isFinished() && timer.elapsed() < 6000)
        QTest::qWait(5);
    return pending.reply();
}
