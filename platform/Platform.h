#pragma once
// The operating-system layer: what the program needs from the desktop, behind
// one interface. Platform::Get() returns the implementation for this system.
// Main thread only.
#include <QString>
#include <functional>

class QUrl;
class QWidget;

class Platform {
public:
    virtual ~Platform() = default;

    // The per-user local application-data folder of the running application
    // (its name must be set first); not created here.
    virtual QString AppDataFolder() const = 0;

    // Opens an address or a folder with the desktop's own handler.
    virtual bool ShellOpen(const QUrl& url) = 0;

    // Keeps the system and the display awake while `on` (playback running).
    // Tolerates a desktop without a screen-saver service.
    virtual void KeepAwake(bool on) = 0;

    // Puts the top-level window above all ordinary windows, or back among them,
    // without moving or resizing it.
    virtual void SetTopmost(QWidget* window, bool on) = 0;

    // Calls `pressed` on the GUI thread whenever the media play/pause key is
    // pressed anywhere on the desktop. False when the key cannot be taken.
    virtual bool RegisterMediaKey(std::function<void()> pressed) = 0;

    static Platform& Get();
};
