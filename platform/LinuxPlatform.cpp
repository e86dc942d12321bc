// Linux desktop: XDG folders, the desktop's URL handler, the freedesktop
// screen-saver service for keeping awake, window-manager hints for topmost.
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#include <memory>

#include <xcb/xcb.h>

namespace {

constexpr xcb_keysym_t kAudioPlayKeysym = 0x1008ff14; // XF86AudioPlay

class MediaKey {
public:
    explicit MediaKey(std::function<void()> pressed) : pressed(std::move(pressed)) {}
    ~MediaKey() {
        notifier.reset();
        if (!connection) return;
        if (keycode) {
            for (uint16_t mods : kModifiers)
                xcb_ungrab_key(connection, keycode, root, mods);
            xcb_flush(connection);
        }
        xcb_disconnect(connection);
    }
    Q_DISABLE_COPY_MOVE(MediaKey)

    bool Grab() {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) return false;
        const xcb_setup_t* setup = xcb_get_setup(connection);
        root = xcb_setup_roots_iterator(setup).data->root;
        keycode = FindKeycode(setup);
        if (!keycode) return false;
        bool grabbed = true;
        for (uint16_t mods : kModifiers) {
            xcb_generic_error_t* error =
                xcb_request_check(connection, xcb_grab_key_checked(connection, 1, root, mods, keycode,
                                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            if (error) {
                grabbed = false; // another program holds the key
                free(error);
            }
        }
        if (!grabbed) {
            for (uint16_t mods : kModifiers)
                xcb_ungrab_key(connection, keycode, root, mods);
            keycode = 0;
            return false;
        }
        notifier =
            std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { Drain(); });
        Drain(); // events read while the grabs were checked
        return true;
    }

private:
    // Plain, Caps Lock, Num Lock (Mod2) and both: the key works whatever the lock state.
    static constexpr uint16_t kModifiers[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                              XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

    xcb_keycode_t FindKeycode(const xcb_setup_t* setup) {
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
        if (!reply) return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int perCode = reply->keysyms_per_keycode;
        xcb_keycode_t found = 0;
        for (int i = 0; i < count * perCode && !found; ++i)
            if (syms[i] == kAudioPlayKeysym) found = xcb_keycode_t(setup->min_keycode + i / perCode);
        free(reply);
        return found;
    }

    void Drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool press = (event->response_type & 0x7f) == XCB_KEY_PRESS &&
                               reinterpret_cast<xcb_key_press_event_t*>(event)->detail == keycode;
            free(event);
            if (press && pressed) pressed();
        }
    }

    std::function<void()> pressed;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_keycode_t keycode = 0;
    std::unique_ptr<QSocketNotifier> notifier;
};

class LinuxPlatform final : public Platform {
public:
    QString AppDataFolder() const override {
        return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    }

    bool ShellOpen(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    void KeepAwake(bool on) override {
        if (on == awake) return;
        awake = on;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        if (on) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Inhibit"));
            call << QCoreApplication::applicationName() << QStringLiteral("Playing");
            // Asynchronous: a desktop without the service answers ServiceUnknown, which is ignored.
            auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [this](QDBusPendingCallWatcher* w) {
                QDBusPendingReply<uint> reply = *w;
                w->deleteLater();
                if (reply.isError()) return;
                cookie = reply.value();
                haveCookie = true;
                // Playback stopped before the answer came: release at once.
                if (!awake) Release();
            });
        } else {
            Release();
        }
    }

    void SetTopmost(QWidget* window, bool on) override {
        if (!window) return;
        const QRect geometry = window->geometry();
        const bool visible = window->isVisible();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, on); // hides the window
        window->setGeometry(geometry);
        if (visible) window->show();
    }

    bool RegisterMediaKey(std::function<void()> pressed) override;

private:
    void Release() {
        if (!haveCookie) return;
        haveCookie = false;
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("UnInhibit"));
        call << cookie;
        QDBusConnection::sessionBus().asyncCall(call);
    }

    static inline const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

    std::unique_ptr<MediaKey> mediaKey;
    bool awake = false;
    bool haveCookie = false;
    uint cookie = 0;
};

} // namespace

Platform& Platform::Get() {
    static LinuxPlatform platform;
    return platform;
}

// The play/pause key is taken on the X server through a connection of our own:
// a passive grab of its key code on the root window (with and without the lock
// modifiers), and a socket notifier that reads the key presses the grab delivers.
bool LinuxPlatform::RegisterMediaKey(std::function<void()> pressed) {
    if (mediaKey) return false;
    auto key = std::make_unique<MediaKey>(std::move(pressed));
    if (!key->Grab()) return false;
    mediaKey = std::move(key);
    return true;
}
