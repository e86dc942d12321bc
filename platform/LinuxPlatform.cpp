// Linux desktop: XDG folders, the desktop's URL handler, the freedesktop
// screen-saver service for keeping awake, window-manager hints for topmost.
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

namespace {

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

    bool awake = false;
    bool haveCookie = false;
    uint cookie = 0;
};

} // namespace

Platform& Platform::Get() {
    static LinuxPlatform platform;
    return platform;
}

bool LinuxPlatform::RegisterMediaKey(std::function<void()>) {
    // TODO: the global play/pause key is not taken on Linux yet.
    return false;
}
