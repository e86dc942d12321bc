#pragma once
// The program's only top-level window: a frameless frame with the player area and
// the side panel, the owner of the decoder, and the hub through which the pages,
// the chrome, the desktop and the engine reach one another. GUI thread only; the
// decoder's signals arrive queued from its threads.
//
// Spread over files by concern: Win.cpp builds and wires the window and closes it,
// WinEvents.cpp answers keys, mouse, window states and the timer, WinPlayback.cpp
// carries play/pause, speed, volume and the decoder's reports; the pure rules are
// in WinRules.h.
#include "engine/playback/MediaItem.h"
#include "window/WinRules.h"

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QVector>
#include <memory>
#include <optional>

class Decoder;
class MediaSession;
class QGridLayout;
class QNetworkAccessManager;
class QSizeGrip;
class QSqlError;
class WMain;
class WSide;

class Win final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Win)
public:
    // Builds, shows and wires the window; the decoder thread starts here.
    Win();
    // Ends the decoder thread (and waits for it) before the pages go.
    ~Win() override;

    // Shows the database error dialog over the window when the error is an
    // error; its "Reset APP" button resets the database and restarts the
    // program. True when the dialog was shown (the caller abandons its operation).
    bool DbError(const QSqlError& error);

    // 1 plays, 0 pauses, -1 toggles; the result is whether playback now runs.
    // Also the play icon, the desktop's keep-awake state and media controls.
    bool PlayPause(int mode);

    // The side panel beside the player (wide) or below it (650 pixels or less).
    void UpdateLayout();

    // True, with the "Exam Active." dialog, while the exam row the window keeps
    // the user on is running; false otherwise.
    bool ExamActive();

    // The main area's idle page (the logo).
    void ShowIdle();

    // The exam row the user is kept on while it runs: any object whose "active"
    // property tells whether its exam is in progress (the exam rows of the
    // contents tree). Item selection sets it; a deleted row counts as none.
    void SetExam(QObject* row) { exam = row; }

    // What the window holds, for the parts that drive it and for its checks.
    WMain* Player() const { return player; }
    WSide* Side() const { return side; }
    Decoder* MediaDecoder() const { return decoder.get(); }
    MediaSession* Session() const { return session; }
    QNetworkAccessManager* Manager() const { return manager; }
    QSizeGrip* Grip() const { return grip; }
    // -1 before the first layout, 0 wide, 1 narrow.
    int Narrow() const { return narrow; }
    bool Pinned() const { return pinned; }
    bool Playing() const { return playing; }
    bool Dragging() const { return dragging; }
    // The second the decoder reported last.
    int Position() const { return position; }
    // The watched stretches of the open item so far.
    const QVector<Stretch>& Segments() const { return segments; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Win.cpp
    void ConnectDecoder();
    void ConnectChrome();
    void ConnectDesktop();
    void TogglePin();
    void ToggleSide();
    void Close();

    // WinEvents.cpp
    bool Act(WinAction action);
    void ShowAsState(ShowAs state);
    bool PlayerMouse(QEvent* event);
    void MediaKey();

    // WinPlayback.cpp
    void AnnouncePlaying();
    void Seek(const SeekStep& step);
    void Rate(int value);
    void ApplyRate(int value);
    void Gain(int value);
    void Started(const MediaItem& item, int width, int height);
    void PlayingAt(int second, bool seeked);
    void DecoderError(int code, int detail, const QString& text);
    // Closes the item the decoder has open: pauses, lets the player area show the
    // course picture unless keepPage, and stops the decoder (with wait: ends its
    // thread and waits for it). Opening a course and selecting its items add the
    // resume record and the watched-stretch upload here.
    void CloseMedia(bool keepPage, bool wait);
    // The error page's buttons: open the item again, fetch it anew, go to the
    // refusing exam. Nothing to select until the contents tree can select items.
    void Retry();
    void Redownload();
    void GoToExam();

    bool built = false;      // the constructor has finished
    bool closeLater = false; // a close came before it had
    bool pinned = false;
    bool dragging = false;
    bool playing = false;
    int position = 0;
    int segmentStart = 0;
    int narrow = -1;
    QPoint dragOrigin;
    int timer = 0;
    QNetworkAccessManager* manager = nullptr;
    std::unique_ptr<Decoder> decoder;
    std::optional<MediaItem> openItem; // the item the decoder started last, until it closes
    QPointer<QObject> exam;
    QSizeGrip* grip = nullptr;
    QGridLayout* grid = nullptr;
    WMain* player = nullptr;
    WSide* side = nullptr;
    MediaSession* session = nullptr;
    QVector<Stretch> segments;
};
