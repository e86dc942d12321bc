#pragma once
// The player as the desktop's media controls see it: the media-player service
// on the session bus ("org.mpris.MediaPlayer2.quorvel", object
// /org/mpris/MediaPlayer2). The window feeds it what plays; the requests of
// the desktop (its media controls, playerctl, users' scripts) come back as
// signals for the window to carry out. Main thread only. Without a session
// bus it does nothing and the feeding calls are still accepted.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>

class MprisPlayer;

class MediaSession final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MediaSession)
public:
    enum class Status { Stopped, Paused, Playing };

    // Takes the bus name; when another instance holds it, a name of its own
    // ("org.mpris.MediaPlayer2.quorvel.instance<pid>").
    explicit MediaSession(QObject* parent = nullptr);
    ~MediaSession() override;

    // The bus name taken, or empty when there is no session bus.
    QString ServiceName() const { return service; }

    // The open item: its raw id, its name and its length in seconds (0 when
    // not known yet; call again when it is). An empty id means nothing is open:
    // the position returns to 0 and the status to Stopped.
    void SetItem(const QByteArray& id, const QString& title, qint64 lengthSeconds);
    void ClearItem() { SetItem({}, {}, 0); }
    void SetStatus(Status status);
    // The playback position as it advances (clients read it when they need it;
    // no signal is sent for it).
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
    QVariantMap Metadata() const;
    qint64 PositionMicroseconds() const { return position * 1000000; }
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
    // Volume 0..100 set from the desktop.
    void VolumeRequested(int percent);
    // Bring the window to the front (Platform::Activate).
    void RaiseRequested();

private:
    friend class MprisRoot;
    friend class MprisPlayer;
    // PropertiesChanged of the player interface.
    void Changed(const QVariantMap& properties);
    QVariantMap PlayerCapabilities() const;

    MprisPlayer* player = nullptr; // the player interface's adaptor, a child
    QString service;
    QByteArray itemId;
    QString title;
    qint64 length = 0;   // seconds
    qint64 position = 0; // seconds
    Status status = Status::Stopped;
    int volume = 100;
    double rate = 1.0;
    bool registered = false;
};
