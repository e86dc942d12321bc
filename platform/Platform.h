#pragma once
// The operating-system layer: what the program needs from the desktop, behind
// one interface. Platform::Get() returns the implementation for this system.
// Main thread only. The desktop's media controls are the MediaSession object
// (MediaSession.h).
#include <QString>
#include <functional>

class QUrl;
class QWidget;

class Platform {
public:
    // What playback asks of the power management: nothing, the display kept on
    // (and the screen saver held off), or only the system kept from sleeping.
    enum class Awake { None, Display, System };

    virtual ~Platform() = default;

    // The per-user local application-data folder of the running application
    // (its name must be set first). Created with missing parents when absent;
    // the folder itself is readable by its owner only (mode 0700) and is
    // tightened to that when found wider. Empty when it cannot be made.
    virtual QString AppDataFolder() const = 0;

    // Opens an address or a folder with the desktop's own handler.
    virtual bool ShellOpen(const QUrl& url) = 0;

    // Display: the screen saver is inhibited. System: the system is kept from
    // idling into sleep, the screen may still blank. None: everything held is
    // released. Asks again only when the state changes; a desktop without
    // either service is tolerated silently.
    virtual void SetAwake(Awake state) = 0;

    // Puts the top-level window above all ordinary windows, or back among them,
    // through the window manager's "above" state. The window is not moved,
    // resized, hidden or re-created; a hidden window keeps the state for its
    // next showing.
    virtual void SetTopmost(QWidget* window, bool on) = 0;

    // Calls `pressed` on the GUI thread whenever the media play/pause key is
    // pressed anywhere on the desktop. False when the key cannot be taken
    // (no X server, another program holds it, or it is taken already).
    virtual bool RegisterMediaKey(std::function<void()> pressed) = 0;

    // Brings the top-level window to the front and gives it the focus; a
    // minimized window is restored first.
    virtual void Activate(QWidget* window) = 0;

    // Starts a new, detached instance of the program's own executable without
    // arguments. The caller quits afterwards. False when it could not start.
    virtual bool RestartDetached() = 0;

    static Platform& Get();
};

// The keep-awake rule of playback: a playing video keeps the display on, a
// playing audio item only keeps the system awake; paused, stopped or nothing
// open asks for nothing.
Platform::Awake AwakeFor(bool playing, bool mediaOpen, bool audioOnly);
