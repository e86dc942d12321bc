// The Linux desktop layer against real services: the XDG folder, a private
// session bus with a screen-saver service, window hints, and the media key on
// the X server the tests run (xdotool presses it there).
#include "platform/Platform.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <csignal>

namespace {

// The screen-saver service as the desktop offers it, counting what it is asked.
class ScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        calls << QStringLiteral("Inhibit %1 %2").arg(application, reason);
        return 4242;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

qint64 busPid = 0;

// A private session bus for this process, started before the application object.
bool StartSessionBus() {
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--fork"), QStringLiteral("--print-address=1"),
               QStringLiteral("--print-pid=1"), QStringLiteral("--nosyslog")});
    if (!bus.waitForFinished(10000) || bus.exitCode() != 0) return false;
    const QList<QByteArray> lines = bus.readAllStandardOutput().trimmed().split('\n');
    if (lines.size() < 2) return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", lines[0].trimmed());
    busPid = lines[1].trimmed().toLongLong();
    return busPid > 0;
}

} // namespace

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void appDataFolder_data();
    void appDataFolder();
    void keepAwake();
    void keepAwakeWithoutService();
    void topmost();
    void mediaKey();
};

void TestPlatform::appDataFolder_data() {
    QTest::addColumn<QString>("dataHome");
    QTest::newRow("scratch") << "/tmp/quorvel-xdg-a";
    QTest::newRow("nested") << "/tmp/quorvel-xdg-b/deeper";
}

void TestPlatform::appDataFolder() {
    QFETCH(QString, dataHome);
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
    const QString folder = Platform::Get().AppDataFolder();
    qputenv("XDG_DATA_HOME", saved);
    QCOMPARE(folder, dataHome + QStringLiteral("/Quorvel"));
    QVERIFY(!QDir(folder).exists()); // found, not created
}

void TestPlatform::keepAwake() {
    if (!busPid) QSKIP("no private session bus");
    ScreenSaver saver;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                               QDBusConnection::ExportAllSlots));
    Platform& platform = Platform::Get();
    platform.SetAwake(Platform::Awake::Display);
    platform.SetAwake(Platform::Awake::Display); // already awake: asks nothing more
    QTRY_COMPARE(saver.calls, QStringList{QStringLiteral("Inhibit Quorvel Playing")});
    platform.SetAwake(Platform::Awake::None);
    QTRY_COMPARE(saver.calls.size(), 2);
    QCOMPARE(saver.calls[1], QStringLiteral("UnInhibit 4242"));
    // Stopped before the answer arrives: released as soon as it does.
    platform.SetAwake(Platform::Awake::Display);
    platform.SetAwake(Platform::Awake::None);
    QTRY_COMPARE(saver.calls.size(), 4);
    QCOMPARE(saver.calls[3], QStringLiteral("UnInhibit 4242"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    QVERIFY(bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver")));
}

// No screen-saver service on the bus: the unknown service is tolerated and a
// later service is asked normally.
void TestPlatform::keepAwakeWithoutService() {
    if (!busPid) QSKIP("no private session bus");
    Platform& platform = Platform::Get();
    platform.SetAwake(Platform::Awake::Display);
    QTest::qWait(100);
    platform.SetAwake(Platform::Awake::None);
    ScreenSaver saver;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                               QDBusConnection::ExportAllSlots));
    QTest::qWait(50);
    QVERIFY(saver.calls.isEmpty()); // nothing was held, nothing to release
    platform.SetAwake(Platform::Awake::Display);
    QTRY_COMPARE(saver.calls.size(), 1);
    platform.SetAwake(Platform::Awake::None);
    QTRY_COMPARE(saver.calls.size(), 2);
    bus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
}

void TestPlatform::topmost() {
    QWidget window;
    window.setWindowFlags(window.windowFlags() | Qt::FramelessWindowHint);
    window.setGeometry(120, 80, 500, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Platform::Get().SetTopmost(&window, true);
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window.isVisible());
    QCOMPARE(window.geometry(), QRect(120, 80, 500, 300));
    Platform::Get().SetTopmost(&window, false);
    QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(window.isVisible());
    QCOMPARE(window.geometry(), QRect(120, 80, 500, 300));
    // A hidden window stays hidden.
    window.hide();
    Platform::Get().SetTopmost(&window, true);
    QVERIFY(!window.isVisible());
}

void TestPlatform::mediaKey() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("no X server");
    int presses = 0;
    QVERIFY(Platform::Get().RegisterMediaKey([&presses] { ++presses; }));
    QVERIFY(!Platform::Get().RegisterMediaKey([] {})); // taken once
    auto press = [](const QString& key) {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
        return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
    };
    QVERIFY(press(QStringLiteral("XF86AudioPlay")));
    QTRY_COMPARE(presses, 1);
    QVERIFY(press(QStringLiteral("XF86AudioPlay")));
    QTRY_COMPARE(presses, 2);
    // Other keys are not taken.
    QVERIFY(press(QStringLiteral("XF86AudioStop")));
    QTest::qWait(200);
    QCOMPARE(presses, 2);
}

int main(int argc, char** argv) {
    const bool bus = StartSessionBus();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    if (!bus) qWarning("dbus-daemon did not start; the keep-awake cases are skipped");
    TestPlatform test;
    const int result = QTest::qExec(&test, argc, argv);
    if (busPid > 0) ::kill(pid_t(busPid), SIGTERM);
    return result;
}

#include "tst_platform.moc"
