#pragma once
// The player as the desktop's media controls see it: the media-player service
// on the session bus ("org.mpris.MediaPlayer2.quorvel", object
// /org/mpris/MediaPlayer2). The window feeds it what plays; the requests of
// the desktop (its media controls, playerctl, users' scripts) come back as
// signals for the window to carry out. Main thread only, except the bus
// connection: the service is registered from a worker thread, so that a session
// bus that is slow or never answers holds neither the window's start nor its
// event loop. Until the bus answers (and without one) it does nothing on the bus
// and the feeding calls are still accepted; what they set is what the bus reads
// once the service is up.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>

class MprisPlayer;
struct BusLink;

class MediaSession final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MediaSession)
public:
    enum class Status { Stopped, Paused, Playing };

    // Starts taking the bus name in the background; when another instance holds
    // it, a name of its own ("org.mpris.MediaPlayer2.quorvel.instance<pid>").
    // Registered is emitted when the name is taken.
    explicit MediaSession(QObject* parent = nullptr);
    ~MediaSession() override;

    // The bus name taken, or empty while the bus has not answered (or there is none).
    QString ServiceName() const { return service; }
    // The attempt to reach the bus has ended, with or without a bus.
    bool BusSettled() const { return settled; }

    // The open item: its raw id, its name and its length in seconds (0 when
    // not known yet; call again when it is). An empty id means nothing is open:
    // the position returns to 0 and the status to Stopped.
    // With it, where it belongs: the course's name (album), the item's number in
    // the course (track, 0 for none) and a file URL of a picture for it (art).
    void SetItem(const QByteArray& id, const QString& title, qint64 lengthSeconds, const QString& album = {},
                 int track = 0, const QString& artUrl = {});
    void ClearItem() { SetItem({}, {}, 0); }
    // Whether the desktop may go to a next or a previous item (CanGoNext,
    // CanGoPrevious); a change is announced.
    void SetSteps(bool previous, bool next);
    void SetStatus(Status status);
    // The playback position as it advances (clients read it when they need it;
    // no signal is sent for it). Reported in whole seconds as the second begins;
    // while playing, the position read runs on from there at the playback rate,
    // to the millisecond, up to the end of that second.
    void SetPosition(qint64 seconds);
    // The position jumped (a seek was carried out): the position is taken and
    // the Seeked signal is sent.
    void Seeked(qint64 seconds);
    // Volume 0..100 (the volume slider's value) and speed factor (1.0 normal).
    void SetVolume(int percent);
    void SetRate(double rate);

    // As the bus reads them.
    Status PlaybackStatus() const { return status; }
    bool HasItem() const { return !itemId.isEmpty(); }
    bool CanGoNext() const { return canNext; }
    bool CanGoPrevious() const { return canPrevious; }
    QVariantMap Metadata() const;
    qint64 PositionMicroseconds() const;
    double Volume() const { return volume / 100.0; }
    double Rate() const { return rate; }

    // The object path that names an item on the bus: "/org/quorvel/item/<hex id>".
    static QString TrackPath(const QByteArray& id);

signals:
    // Requests from the desktop. Play, pause, play/pause and the seeks arrive only
    // while an item is open; the seeks in whole seconds (rounded).
    void PlayPauseRequested();
    void PlayRequested();
    void PauseRequested();
    void StopRequested();
    // Move by this many seconds from the current position (may be negative).
    void SeekRequested(qint64 offsetSeconds);
    // Go to this second of the open item (the track id of the request matched it
    // and the second lies within the item).
    void SetPositionRequested(qint64 seconds);
    // Next and Previous, only while CanGoNext and CanGoPrevious say there is one.
    void NextRequested();
    void PreviousRequested();
    // Volume 0..100 set from the desktop.
    void VolumeRequested(int percent);
    // Bring the window to the front (Platform::Activate).
    void RaiseRequested();
    // The service is on the bus under this name.
    void Registered(const QString& name);

private:
    friend class MprisRoot;
    friend class MprisPlayer;
    // PropertiesChanged of the player interface.
    void Changed(const QVariantMap& properties);
    QVariantMap PlayerCapabilities() const;
    void Register();
    void RunOn();
    // On this thread, from the worker: whether the object is on the bus and the
    // name taken (empty when none was).
    Q_INVOKABLE void Took(bool object, const QString& name);

    MprisPlayer* player = nullptr; // the player interface's adaptor, a child
    QString service;
    QByteArray itemId;
    QString title;
    qint64 length = 0;   // seconds
    QString album;
    int track = 0;
    QString art;
    bool canNext = false;
    bool canPrevious = false;
    qint64 position = 0; // seconds, as last reported
    QElapsedTimer since; // since that report or the last change of status or rate
    qint64 sinceMs = 0;  // milliseconds already run on from `position` before `since`
    Status status = Status::Stopped;
    int volume = 100;
    double rate = 1.0;
    bool registered = false;
    bool settled = false;
    // Shared with the worker that reaches the bus; it outlives whichever ends last.
    std::shared_ptr<BusLink> link;
};
