// The Linux desktop layer against real services: the XDG folder on disk, a
// private session bus with a screen-saver service, a second private bus in the
// place of the system bus with a logind service, the X server the tests run
// (windows of the xcb platform, xdotool pressing keys, a small window manager
// of the test's own for the managed case), and a restart of this very program.
#include "BusStandins.h"
#include "PrivateBus.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

Q_DECLARE_METATYPE(Platform::Awake)

namespace {

PrivateBus sessionBus, systemBus;

// Probes: this program started again by a test, doing one small thing and ending.
int RunProbe(const QByteArray& probe, int argc, char** argv) {
    if (probe == "restart") {
        // Started by RestartDetached: report the process and its arguments.
        QFile file(QString::fromLocal8Bit(qgetenv("QUORVEL_PLATFORM_PROBE_FILE")));
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write(QByteArray::number(qint64(::getpid())) + ' ' + QByteArray::number(argc - 1));
        return 0;
    }
    if (probe == "awake") {
        // No bus at all: every state is asked for and given back without a fault.
        QCoreApplication app(argc, argv);
        Platform& platform = Platform::Get();
        for (auto state : {Platform::Awake::Display, Platform::Awake::System, Platform::Awake::None,
                           Platform::Awake::System, Platform::Awake::Display}) {
            platform.SetAwake(state);
            QTest::qWait(20);
        }
        return 0;
    }
    return 2;
}

// The X side of the window tests: properties read back and, for the managed
// case, the root window's redirection as a window manager holds it.
class X11 {
public:
    X11() {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) return;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        netWmState = Atom("_NET_WM_STATE");
        above = Atom("_NET_WM_STATE_ABOVE");
        sticky = Atom("_NET_WM_STATE_STICKY");
        wmState = Atom("WM_STATE");
    }
    ~X11() { xcb_disconnect(connection); }
    bool Ok() const { return !xcb_connection_has_error(connection) && netWmState && above; }

    xcb_atom_t Atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : 0;
        free(reply);
        return atom;
    }

    xcb_keycode_t Keycode(xcb_keysym_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* reply = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
        xcb_keycode_t found = 0;
        if (reply) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
            for (int i = 0; i < count * reply->keysyms_per_keycode && !found; ++i)
                if (syms[i] == keysym)
                    found = xcb_keycode_t(setup->min_keycode + i / reply->keysyms_per_keycode);
        }
        free(reply);
        return found;
    }

    QList<xcb_atom_t> States(xcb_window_t window) {
        QList<xcb_atom_t> atoms;
        auto* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, netWmState, XCB_ATOM_ATOM, 0, 64), nullptr);
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                atoms << data[i];
        }
        free(reply);
        return atoms;
    }
    bool Above(xcb_window_t window) { return States(window).contains(above); }

    void SetStates(xcb_window_t window, const QVector<xcb_atom_t>& atoms) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.constData());
        xcb_flush(connection);
    }

    // WM_STATE as a window manager sets it on a window it manages.
    void SetManaged(xcb_window_t window, bool managed) {
        if (managed) {
            const uint32_t state[2] = {1, 0}; // NormalState, no icon window
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, state);
        } else {
            xcb_delete_property(connection, window, wmState);
        }
        xcb_flush(connection);
    }

    // Holds the root window's substructure redirection, as only a window manager may.
    bool Redirect(bool on) {
        const uint32_t mask =
            on ? uint32_t(XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY) : 0u;
        xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));
        free(error);
        return !error;
    }

    // The client messages the root window received, as (window, type, data[0..3]).
    QList<QList<uint32_t>> Messages() {
        QList<QList<uint32_t>> messages;
        xcb_flush(connection);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                messages << QList<uint32_t>{message->window,         message->type,
                                            message->data.data32[0], message->data.data32[1],
                                            message->data.data32[2], message->data.data32[3]};
            }
            free(event);
        }
        return messages;
    }

    xcb_connection_t* connection;
    xcb_window_t root = 0;
    xcb_atom_t netWmState = 0, above = 0, sticky = 0, wmState = 0;
};

mode_t Mode(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

bool PressKey(const QString& key) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
}

} // namespace

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void awakeFor_data();
    void awakeFor();
    void appDataFolder_data();
    void appDataFolder();
    void appDataFolderBlocked();
    void keepAwake_data();
    void keepAwake();
    void keepAwakeWithoutServices();
    void keepAwakeWithoutBus();
    void topmost();
    void topmostHidden();
    void topmostManaged();
    void activate();
    void restart();
    void mediaKeyHeldElsewhere();
    void mediaKey();
};

// A case that failed half-way leaves nothing held for the next.
void TestPlatform::cleanup() {
    Platform::Get().SetAwake(Platform::Awake::None);
}

void TestPlatform::awakeFor_data() {
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("mediaOpen");
    QTest::addColumn<bool>("audioOnly");
    QTest::addColumn<Platform::Awake>("expected");
    QTest::newRow("video playing") << true << true << false << Platform::Awake::Display;
    QTest::newRow("audio playing") << true << true << true << Platform::Awake::System;
    QTest::newRow("video paused") << false << true << false << Platform::Awake::None;
    QTest::newRow("audio paused") << false << true << true << Platform::Awake::None;
    QTest::newRow("nothing open") << true << false << false << Platform::Awake::None;
    QTest::newRow("nothing open, idle") << false << false << false << Platform::Awake::None;
}

void TestPlatform::awakeFor() {
    QFETCH(bool, playing);
    QFETCH(bool, mediaOpen);
    QFETCH(bool, audioOnly);
    QFETCH(Platform::Awake, expected);
    QCOMPARE(AwakeFor(playing, mediaOpen, audioOnly), expected);
}

void TestPlatform::appDataFolder_data() {
    QTest::addColumn<QString>("dataHome"); // below a scratch folder
    QTest::addColumn<int>("existingMode"); // of the folder before the call; 0: absent
    QTest::addColumn<int>("expectedMode");
    QTest::newRow("absent") << "xdg" << 0 << 0700;
    QTest::newRow("absent, parents missing") << "xdg/deeper/still" << 0 << 0700;
    QTest::newRow("open to all") << "xdg" << 0777 << 0700;
    QTest::newRow("readable by others") << "xdg" << 0755 << 0700;
    QTest::newRow("group only") << "xdg" << 0750 << 0700;
    QTest::newRow("already private") << "xdg" << 0700 << 0700;
}

void TestPlatform::appDataFolder() {
    QFETCH(QString, dataHome);
    QFETCH(int, existingMode);
    QFETCH(int, expectedMode);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString home = scratch.filePath(dataHome);
    const QString expected = home + QStringLiteral("/Quorvel");
    if (existingMode) {
        QVERIFY(QDir().mkpath(expected));
        QVERIFY(::chmod(QFile::encodeName(expected).constData(), mode_t(existingMode)) == 0);
        QFile file(expected + QStringLiteral("/kv5.db"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    const mode_t mask = ::umask(0022); // the usual one, whatever the test runs with
    qputenv("XDG_DATA_HOME", home.toLocal8Bit());
    const QString folder = Platform::Get().AppDataFolder();
    qputenv("XDG_DATA_HOME", saved);
    ::umask(mask);
    QCOMPARE(folder, expected);
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(int(Mode(folder)), expectedMode);
    if (existingMode) QVERIFY(QFile::exists(folder + QStringLiteral("/kv5.db"))); // contents untouched
}

// A file where the folder should be: no folder is given out, the file stays.
void TestPlatform::appDataFolderBlocked() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QFile file(scratch.filePath(QStringLiteral("Quorvel")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("x"), qint64(1));
    file.close();
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.path()));
    const QString folder = Platform::Get().AppDataFolder();
    qputenv("XDG_DATA_HOME", saved);
    QVERIFY2(folder.isEmpty(), qPrintable(folder));
    QCOMPARE(QFileInfo(file.fileName()).size(), qint64(1));
}

void TestPlatform::keepAwake_data() {
    QTest::addColumn<QList<int>>("states");   // Platform::Awake values, in order
    QTest::addColumn<bool>("settle");         // wait for each state to be reached before the next
    QTest::addColumn<int>("screenSaverHeld"); // at the end
    QTest::addColumn<int>("sleepHeld");
    QTest::addColumn<int>("inhibitCalls"); // screen saver and logind together
    const int none = int(Platform::Awake::None), display = int(Platform::Awake::Display),
              system = int(Platform::Awake::System);
    QTest::newRow("video plays") << QList<int>{display} << true << 1 << 0 << 1;
    QTest::newRow("audio plays") << QList<int>{system} << true << 0 << 1 << 1;
    QTest::newRow("video paused") << QList<int>{display, none} << true << 0 << 0 << 1;
    QTest::newRow("audio paused") << QList<int>{system, none} << true << 0 << 0 << 1;
    QTest::newRow("video, then audio") << QList<int>{display, system} << true << 0 << 1 << 2;
    QTest::newRow("audio, then video") << QList<int>{system, display} << true << 1 << 0 << 2;
    QTest::newRow("video asked twice") << QList<int>{display, display} << true << 1 << 0 << 1;
    QTest::newRow("paused before the answer") << QList<int>{display, none} << false << 0 << 0 << 1;
    QTest::newRow("audio paused before the answer") << QList<int>{system, none} << false << 0 << 0 << 1;
    QTest::newRow("paused and played again before the answer")
        << QList<int>{display, none, display} << false << 1 << 0 << 1;
    QTest::newRow("video to audio before the answer") << QList<int>{display, system} << false << 0 << 1 << 2;
}

void TestPlatform::keepAwake() {
    if (!sessionBus.pid || !systemBus.pid) QSKIP("no private buses");
    QFETCH(QList<int>, states);
    QFETCH(bool, settle);
    QFETCH(int, screenSaverHeld);
    QFETCH(int, sleepHeld);
    QFETCH(int, inhibitCalls);
    Standing<ScreenSaver> saver;
    Standing<Login> login;
    QVERIFY(saver.ok);
    QVERIFY(login.ok);
    Platform& platform = Platform::Get();
    for (int value : states) {
        const auto state = Platform::Awake(value);
        platform.SetAwake(state);
        if (!settle) continue;
        QTRY_COMPARE(saver.service.held.size(), state == Platform::Awake::Display ? 1 : 0);
        QTRY_COMPARE(login.service.Held(), state == Platform::Awake::System ? 1 : 0);
    }
    QTRY_COMPARE(saver.service.held.size(), screenSaverHeld);
    QTRY_COMPARE(login.service.Held(), sleepHeld);
    QTest::qWait(100); // nothing further arrives
    QCOMPARE(saver.service.held.size(), screenSaverHeld);
    QCOMPARE(login.service.Held(), sleepHeld);
    const QStringList asked = saver.service.calls.filter(QRegularExpression(QStringLiteral("^Inhibit ")));
    QCOMPARE(asked.size() + login.service.calls.size(), inhibitCalls);
    for (const QString& call : asked)
        QCOMPARE(call, QStringLiteral("Inhibit Quorvel Playing video"));
    for (const QString& call : login.service.calls)
        QCOMPARE(call, QStringLiteral("idle:sleep Quorvel Playing audio block"));
    // Everything is given back when nothing plays.
    platform.SetAwake(Platform::Awake::None);
    QTRY_COMPARE(saver.service.held.size(), 0);
    QTRY_COMPARE(login.service.Held(), 0);
}

// Neither service on its bus: the unknown services are tolerated, and services
// that come later are asked as usual.
void TestPlatform::keepAwakeWithoutServices() {
    if (!sessionBus.pid || !systemBus.pid) QSKIP("no private buses");
    Platform& platform = Platform::Get();
    for (auto state : {Platform::Awake::Display, Platform::Awake::System, Platform::Awake::None}) {
        platform.SetAwake(state);
        QTest::qWait(100);
    }
    Standing<ScreenSaver> saver;
    Standing<Login> login;
    QVERIFY(saver.ok);
    QVERIFY(login.ok);
    QTest::qWait(50);
    QVERIFY(saver.service.calls.isEmpty()); // nothing was held, nothing to give back
    QVERIFY(login.service.calls.isEmpty());
    platform.SetAwake(Platform::Awake::Display);
    QTRY_COMPARE(saver.service.held.size(), 1);
    platform.SetAwake(Platform::Awake::System);
    QTRY_COMPARE(login.service.Held(), 1);
    QTRY_COMPARE(saver.service.held.size(), 0);
    platform.SetAwake(Platform::Awake::None);
    QTRY_COMPARE(login.service.Held(), 0);
}

// No bus at all (a desktop without D-Bus): a process of its own, since the
// toolkit connects to each bus once per process.
void TestPlatform::keepAwakeWithoutBus() {
    QCOMPARE(RunWithoutBuses(QStringLiteral("QUORVEL_PLATFORM_PROBE"), QStringLiteral("awake")), 0);
}

// No window manager on the test server: the window carries the state itself.
// The window keeps its place, size and native window; other states in the
// list stay.
void TestPlatform::topmost() {
    X11 x;
    QVERIFY(x.Ok());
    QWidget window;
    window.setWindowFlags(window.windowFlags() | Qt::FramelessWindowHint);
    window.setGeometry(120, 80, 500, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const WId id = window.winId();
    const Qt::WindowFlags flags = window.windowFlags();
    x.SetStates(xcb_window_t(id), {x.sticky});
    Platform::Get().SetTopmost(&window, true);
    QTRY_VERIFY(x.Above(xcb_window_t(id)));
    QVERIFY(x.States(xcb_window_t(id)).contains(x.sticky));
    QCOMPARE(window.winId(), id);
    QCOMPARE(window.windowFlags(), flags);
    QVERIFY(window.isVisible());
    QCOMPARE(window.geometry(), QRect(120, 80, 500, 300));
    Platform::Get().SetTopmost(&window, true); // twice: listed once
    QTRY_COMPARE(x.States(xcb_window_t(id)).count(x.above), 1);
    Platform::Get().SetTopmost(&window, false);
    QTRY_VERIFY(!x.Above(xcb_window_t(id)));
    QCOMPARE(x.States(xcb_window_t(id)), QList<xcb_atom_t>{x.sticky});
    QCOMPARE(window.winId(), id);
    QVERIFY(window.isVisible());
    QCOMPARE(window.geometry(), QRect(120, 80, 500, 300));
}

// A window kept above while hidden carries the state when it is shown, and
// after being hidden and shown again; given up, it stays given up.
void TestPlatform::topmostHidden() {
    X11 x;
    QVERIFY(x.Ok());
    QWidget window;
    window.setWindowFlags(window.windowFlags() | Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 320, 200);
    Platform::Get().SetTopmost(&window, true);
    QVERIFY(!window.isVisible());
    const auto id = xcb_window_t(window.winId());
    QTRY_VERIFY(x.Above(id)); // on the withdrawn window
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(x.Above(id));
    window.hide();
    QTRY_VERIFY(!window.windowHandle()->isExposed());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(x.Above(id));
    QCOMPARE(xcb_window_t(window.winId()), id);
    QCOMPARE(window.geometry(), QRect(100, 100, 320, 200));
    Platform::Get().SetTopmost(&window, false);
    QTRY_VERIFY(!x.Above(id));
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(100);
    QVERIFY(!x.Above(id));
}

// A managed window (WM_STATE set): the request goes to the window manager as
// the client message EWMH names, and the window's own property is left to it.
void TestPlatform::topmostManaged() {
    X11 x;
    QVERIFY(x.Ok());
    QWidget window;
    window.setWindowFlags(window.windowFlags() | Qt::FramelessWindowHint);
    window.setGeometry(60, 40, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto id = xcb_window_t(window.winId());
    x.SetManaged(id, true);
    QVERIFY(x.Redirect(true));
    Platform::Get().SetTopmost(&window, true);
    QList<QList<uint32_t>> messages;
    QTRY_VERIFY((messages += x.Messages(), !messages.isEmpty()));
    // window, type, action (1 add), first state, second state (none), source (1 application)
    QCOMPARE(messages.first(), (QList<uint32_t>{id, x.netWmState, 1, x.above, 0, 1}));
    QVERIFY(!x.Above(id));
    Platform::Get().SetTopmost(&window, false);
    messages.clear();
    QTRY_VERIFY((messages += x.Messages(), !messages.isEmpty()));
    QCOMPARE(messages.first(), (QList<uint32_t>{id, x.netWmState, 0, x.above, 0, 1}));
    QVERIFY(x.Redirect(false));
    x.SetManaged(id, false);
    QCOMPARE(window.geometry(), QRect(60, 40, 300, 200));
}

void TestPlatform::activate() {
    QWidget first, second;
    first.setGeometry(50, 50, 200, 150);
    second.setGeometry(300, 50, 200, 150);
    first.show();
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    Platform::Get().Activate(&second);
    QTRY_VERIFY(second.isActiveWindow());
    Platform::Get().Activate(&first);
    QTRY_VERIFY(first.isActiveWindow());
    QVERIFY(!second.isActiveWindow());
    // A minimized window comes back first. Activating a child widget
    // activates its window.
    first.showMinimized();
    QTRY_VERIFY(first.isMinimized());
    auto* child = new QWidget(&first);
    Platform::Get().Activate(child);
    QTRY_VERIFY(!first.isMinimized());
    QTRY_VERIFY(first.isActiveWindow());
}

// This program, started again: without arguments, as a process of its own.
void TestPlatform::restart() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString report = scratch.filePath(QStringLiteral("restarted"));
    qputenv("QUORVEL_PLATFORM_PROBE", "restart");
    qputenv("QUORVEL_PLATFORM_PROBE_FILE", QFile::encodeName(report));
    const bool started = Platform::Get().RestartDetached();
    qunsetenv("QUORVEL_PLATFORM_PROBE");
    qunsetenv("QUORVEL_PLATFORM_PROBE_FILE");
    QVERIFY(started);
    QFile file(report);
    QTRY_VERIFY_WITH_TIMEOUT(file.exists() && file.size() > 0, 30000);
    QTest::qWait(50); // written in one call; let it end
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> fields = file.readAll().split(' ');
    QCOMPARE(fields.size(), 2);
    QVERIFY(fields[0].toLongLong() > 0);
    QVERIFY(fields[0].toLongLong() != qint64(::getpid()));
    QCOMPARE(fields[1], QByteArray("0")); // no arguments
}

// Another program holds the key: not taken, nothing reported; the key can be
// taken once it is free.
void TestPlatform::mediaKeyHeldElsewhere() {
    X11 x;
    QVERIFY(x.Ok());
    const xcb_keycode_t keycode = x.Keycode(0x1008ff14); // XF86AudioPlay
    QVERIFY(keycode);
    xcb_generic_error_t* error =
        xcb_request_check(x.connection, xcb_grab_key_checked(x.connection, 1, x.root, 0, keycode,
                                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    QVERIFY(!error);
    int presses = 0;
    QVERIFY(!Platform::Get().RegisterMediaKey([&presses] { ++presses; }));
    xcb_ungrab_key(x.connection, keycode, x.root, 0);
    xcb_flush(x.connection);
    QVERIFY(PressKey(QStringLiteral("XF86AudioPlay")));
    QTest::qWait(200);
    QCOMPARE(presses, 0);
}

void TestPlatform::mediaKey() {
    int presses = 0;
    QVERIFY(Platform::Get().RegisterMediaKey([&presses] { ++presses; }));
    QVERIFY(!Platform::Get().RegisterMediaKey([] {})); // taken once
    QVERIFY(PressKey(QStringLiteral("XF86AudioPlay")));
    QTRY_COMPARE(presses, 1);
    QVERIFY(PressKey(QStringLiteral("XF86AudioPlay")));
    QTRY_COMPARE(presses, 2);
    // Other keys are not taken.
    QVERIFY(PressKey(QStringLiteral("XF86AudioStop")));
    QTest::qWait(200);
    QCOMPARE(presses, 2);
}

int main(int argc, char** argv) {
    const QByteArray probe = qgetenv("QUORVEL_PLATFORM_PROBE");
    if (!probe.isEmpty()) return RunProbe(probe, argc, argv);
    const bool buses =
        sessionBus.Start("DBUS_SESSION_BUS_ADDRESS") && systemBus.Start("DBUS_SYSTEM_BUS_ADDRESS");
    if (!buses) qWarning("dbus-daemon did not start; the keep-awake cases are skipped");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    TestPlatform test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform.moc"
