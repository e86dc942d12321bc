// Linux desktop: XDG folders, the desktop's URL handler, the freedesktop
// screen-saver service and logind's inhibitors for keeping awake, the window
// manager's "above" state for topmost, an X key grab for the media key.
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrl>
#include <QVector>
#include <QWidget>
#include <QWindow>
#include <array>
#include <cstring>
#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

Platform::Awake AwakeFor(bool playing, bool mediaOpen, bool audioOnly) {
    if (!playing || !mediaOpen) return Platform::Awake::None;
    return audioOnly ? Platform::Awake::System : Platform::Awake::Display;
}

namespace {

constexpr xcb_keysym_t kAudioPlayKeysym = 0x1008ff14; // XF86AudioPlay

// A connection of our own to the X server (the toolkit's is not reachable from
// here): the grab of the media key and its presses, and the window manager's
// requests on the program's windows. Nothing else is selected on it, so what
// arrives besides the presses are the errors of requests on windows that went
// away meanwhile; they are dropped.
class XConnection {
public:
    XConnection() = default;
    ~XConnection() {
        notifier.reset();
        if (!connection) return;
        if (keycode) {
            for (uint16_t mods : kModifiers)
                xcb_ungrab_key(connection, keycode, root, mods);
            xcb_flush(connection);
        }
        xcb_disconnect(connection);
    }
    Q_DISABLE_COPY_MOVE(XConnection)

    // Connects at the first call; false when there is no usable X server.
    bool Open() {
        if (connection) return !xcb_connection_has_error(connection);
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) return false;
        const xcb_setup_t* setup = xcb_get_setup(connection);
        root = xcb_setup_roots_iterator(setup).data->root;
        playKeycode = FindKeycode(setup, kAudioPlayKeysym);
        netWmState = Atom("_NET_WM_STATE");
        above = Atom("_NET_WM_STATE_ABOVE");
        wmState = Atom("WM_STATE");
        activeWindow = Atom("_NET_ACTIVE_WINDOW");
        notifier =
            std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { Drain(); });
        return true;
    }

    // The play/pause key on the root window, whatever the lock state; `onPress`
    // runs for each press. False when another program holds the key.
    bool GrabMediaKey(std::function<void()> onPress) {
        if (keycode || !playKeycode) return false;
        bool grabbed = true;
        for (uint16_t mods : kModifiers) {
            xcb_generic_error_t* error =
                xcb_request_check(connection, xcb_grab_key_checked(connection, 1, root, mods, playKeycode,
                                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            if (error) {
                grabbed = false; // another program holds the key
                free(error);
            }
        }
        if (!grabbed) {
            for (uint16_t mods : kModifiers)
                xcb_ungrab_key(connection, playKeycode, root, mods);
            Flush();
            return false;
        }
        keycode = playKeycode;
        pressed = std::move(onPress);
        Drain(); // events read while the grabs were checked
        return true;
    }

    // EWMH: a window the window manager manages (WM_STATE Normal or Iconic) is
    // changed by a client message to the root window; a withdrawn or unmanaged
    // window carries the property itself, which a window manager reads when it
    // takes the window on. A mapped window without a manager's mark gets both, in
    // case a manager is taking it on just now.
    void SetAbove(xcb_window_t window, bool on) {
        const bool managed = Managed(window);
        if (!managed) WriteAbove(window, on);
        if (managed || Viewable(window)) {
            // Action: 1 add, 0 remove; source 1: a normal application.
            Message(window, netWmState, {on ? 1u : 0u, above, 0u, 1u, 0u});
        }
        Flush();
    }

    // Activation as a direct user action (the media key, the desktop's media
    // controls): source 2, so a focus-stealing guard lets it through.
    void RequestActive(xcb_window_t window) {
        Message(window, activeWindow, {2u, XCB_CURRENT_TIME, 0u, 0u, 0u});
        Flush();
    }

private:
    // Plain, Caps Lock, Num Lock (Mod2) and both: the key works whatever the lock state.
    static constexpr uint16_t kModifiers[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                              XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

    xcb_keycode_t FindKeycode(const xcb_setup_t* setup, xcb_keysym_t keysym) {
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
        if (!reply) return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int perCode = reply->keysyms_per_keycode;
        xcb_keycode_t found = 0;
        for (int i = 0; i < count * perCode && !found; ++i)
            if (syms[i] == keysym) found = xcb_keycode_t(setup->min_keycode + i / perCode);
        free(reply);
        return found;
    }

    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    bool Managed(xcb_window_t window) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 2),
            nullptr);
        bool managed = false;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
            const uint32_t state = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
            managed = state == 1 || state == 3; // NormalState, IconicState
        }
        free(reply);
        return managed;
    }

    bool Viewable(xcb_window_t window) {
        xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr);
        const bool viewable = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
        free(reply);
        return viewable;
    }

    void WriteAbove(xcb_window_t window, bool on) {
        QVector<xcb_atom_t> atoms;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, netWmState, XCB_ATOM_ATOM, 0, 1024), nullptr);
        if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                atoms.append(data[i]);
        }
        free(reply);
        atoms.removeAll(above);
        if (on) atoms.append(above);
        if (atoms.isEmpty())
            xcb_delete_property(connection, window, netWmState);
        else
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32,
                                uint32_t(atoms.size()), atoms.constData());
    }

    void Message(xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 5> data) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        for (size_t i = 0; i < data.size(); ++i)
            event.data.data32[i] = data[i];
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }

    // The requests go out; what the replies waited for brought in meanwhile is
    // handled now, since the socket that the notifier watches has been read.
    void Flush() {
        xcb_flush(connection);
        Drain();
    }

    void Drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool press = keycode && (event->response_type & 0x7f) == XCB_KEY_PRESS &&
                               reinterpret_cast<xcb_key_press_event_t*>(event)->detail == keycode;
            free(event);
            if (press) pressed();
        }
    }

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_keycode_t playKeycode = 0; // of XF86AudioPlay on this server
    xcb_keycode_t keycode = 0;     // grabbed
    std::function<void()> pressed;
    xcb_atom_t netWmState = 0, above = 0, wmState = 0, activeWindow = 0;
    std::unique_ptr<QSocketNotifier> notifier;
};

// The toolkit writes the window's state list anew each time it shows a
// withdrawn window; while the window is kept above, the above state is put back
// at the first exposure after each showing.
class AboveKeeper final : public QObject {
public:
    AboveKeeper(QWindow* window, std::function<void()> apply) : QObject(window), apply(std::move(apply)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            shown = true;
        } else if (event->type() == QEvent::Expose && shown) {
            shown = false;
            apply();
        }
        return false;
    }

private:
    std::function<void()> apply;
    bool shown = false;
};

// One inhibition held through a bus service: asked for when wanted, released
// when no longer wanted; an answer that arrives after the want has gone is
// released at once. A missing service or bus is no error: nothing is held.
class Inhibition {
public:
    virtual ~Inhibition() = default;

    void Want(bool on) {
        want = on;
        if (pending) return; // the answer decides
        if (want && !held) {
            Ask();
        } else if (!want && held) {
            held = false;
            Release();
        }
    }

    // The program ends: what is still held is given back, nothing more is asked.
    void Close() {
        want = false;
        watchers.reset();
        pending = false;
        if (held) {
            held = false;
            Release();
        }
    }

protected:
    virtual QDBusConnection Bus() const = 0;
    virtual QDBusMessage Call() const = 0;
    // Keeps what the reply grants; false when it grants nothing usable.
    virtual bool Take(const QDBusMessage& reply) = 0;
    virtual void Release() = 0;

private:
    void Ask() {
        QDBusConnection bus = Bus();
        if (!bus.isConnected()) return;
        if (!watchers) watchers = std::make_unique<QObject>();
        pending = true;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(Call()), watchers.get());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [this](QDBusPendingCallWatcher* w) {
            pending = false;
            const QDBusMessage reply = w->reply();
            w->deleteLater();
            if (reply.type() == QDBusMessage::ReplyMessage && Take(reply)) held = true;
            if (held && !want) {
                held = false;
                Release();
            }
        });
    }

    std::unique_ptr<QObject> watchers; // parent of the calls under way
    bool want = false;
    bool pending = false;
    bool held = false;
};

// The desktop's screen saver: a cookie from Inhibit, given back with UnInhibit.
class ScreenSaverInhibition final : public Inhibition {
protected:
    QDBusConnection Bus() const override { return QDBusConnection::sessionBus(); }
    QDBusMessage Call() const override {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Inhibit"));
        call << QCoreApplication::applicationName() << QStringLiteral("Playing video");
        return call;
    }
    bool Take(const QDBusMessage& reply) override {
        const QVariant value = reply.arguments().value(0);
        if (!value.canConvert<uint>()) return false;
        cookie = value.toUInt();
        return true;
    }
    void Release() override {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("UnInhibit"));
        call << cookie;
        Bus().send(call);
    }

private:
    static inline const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
    uint cookie = 0;
};

// logind on the system bus: an "idle:sleep" block inhibitor is a file
// descriptor; it holds while the descriptor is open.
class SleepInhibition final : public Inhibition {
public:
    ~SleepInhibition() override { Release(); }

protected:
    QDBusConnection Bus() const override { return QDBusConnection::systemBus(); }
    QDBusMessage Call() const override {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        call << QStringLiteral("idle:sleep") << QCoreApplication::applicationName()
             << QStringLiteral("Playing audio") << QStringLiteral("block");
        return call;
    }
    bool Take(const QDBusMessage& reply) override {
        const auto descriptor = reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
        if (!descriptor.isValid()) return false;
        // A copy of our own, closed on exec so that a restarted program does not
        // inherit the inhibitor.
        fd = fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
        return fd >= 0;
    }
    void Release() override {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

private:
    int fd = -1;
};

class LinuxPlatform final : public Platform {
public:
    QString AppDataFolder() const override;

    bool ShellOpen(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    void SetAwake(Awake state) override {
        if (state == awake) return;
        awake = state;
        screenSaver.Want(state == Awake::Display);
        sleep.Want(state == Awake::System);
    }

    void SetTopmost(QWidget* window, bool on) override;

    // The key is grabbed on the X server even when the toolkit draws elsewhere.
    bool RegisterMediaKey(std::function<void()> pressed) override {
        return Connection() && x->GrabMediaKey(std::move(pressed));
    }

    void Activate(QWidget* window) override;

    bool RestartDetached() override {
        return QProcess::startDetached(QCoreApplication::applicationFilePath(), QStringList());
    }

    // Before the application object goes: the key, the X connection and the
    // inhibitions are given back while the toolkit still runs.
    void Shutdown() {
        x.reset();
        screenSaver.Close();
        sleep.Close();
        awake = Awake::None;
    }

private:
    // Our X connection, made at the first need; null without an X server.
    XConnection* Connection() {
        if (!x) x = std::make_unique<XConnection>();
        return x->Open() ? x.get() : nullptr;
    }
    // The same, for requests on the program's windows: only when the toolkit
    // itself draws on the X server.
    XConnection* WindowManager() {
        return QGuiApplication::platformName() == QLatin1String("xcb") ? Connection() : nullptr;
    }

    std::unique_ptr<XConnection> x;
    ScreenSaverInhibition screenSaver;
    SleepInhibition sleep;
    Awake awake = Awake::None;
};

// The folder holds the database with the access segments of the courses: its
// owner alone may enter it. Its parents are made as usual.
QString LinuxPlatform::AppDataFolder() const {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(QFileInfo(folder).absolutePath())) return {};
    const QByteArray path = QFile::encodeName(folder);
    const bool made = ::mkdir(path.constData(), 0700) == 0;
    if (!made && errno != EEXIST) return {};
    struct stat status {};
    if (::stat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) return {};
    // New: exactly 0700 whatever the umask. Found: no access for group and others.
    const mode_t mode = made ? 0700 : (status.st_mode & 07700);
    if ((status.st_mode & 07777) != mode && ::chmod(path.constData(), mode) != 0) return {};
    return folder;
}

void LinuxPlatform::SetTopmost(QWidget* widget, bool on) {
    if (!widget || !widget->isWindow()) return;
    XConnection* x = WindowManager();
    if (!x) return;
    const auto id = xcb_window_t(widget->winId()); // the native window, made if not made yet
    QWindow* window = widget->windowHandle();
    if (!window) return;
    QGuiApplication::sync(); // the toolkit's own requests reach the server first
    x->SetAbove(id, on);
    auto* keeper = window->findChild<AboveKeeper*>(QString(), Qt::FindDirectChildrenOnly);
    if (on && !keeper) {
        new AboveKeeper(window, [this, window] {
            if (XConnection* x = WindowManager()) {
                QGuiApplication::sync();
                x->SetAbove(xcb_window_t(window->winId()), true);
            }
        });
    } else if (!on && keeper) {
        delete keeper;
    }
}

void LinuxPlatform::Activate(QWidget* widget) {
    if (!widget) return;
    widget = widget->window();
    if (widget->isMinimized()) widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
    widget->raise();
    widget->activateWindow();
    if (widget->isVisible()) {
        if (XConnection* x = WindowManager()) {
            QGuiApplication::sync();
            x->RequestActive(xcb_window_t(widget->winId()));
        }
    }
}

} // namespace

Platform& Platform::Get() {
    static LinuxPlatform platform;
    static const bool once = [] {
        qAddPostRoutine([] { platform.Shutdown(); });
        return true;
    }();
    Q_UNUSED(once)
    return platform;
}
