// The media-player service on the session bus: two adaptors on one object, the
// root interface (identity, raise) and the player interface (status, metadata,
// position, transport requests). Property changes go out as
// org.freedesktop.DBus.Properties.PropertiesChanged, jumps as Seeked.
#include "platform/MediaSession.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <cmath>
#include <mutex>
#include <thread>

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kServiceName = QStringLiteral("org.mpris.MediaPlayer2.quorvel");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// Microseconds of the bus to whole seconds, to the nearest.
qint64 ToSeconds(qint64 microseconds) {
    return qint64(std::llround(double(microseconds) / 1e6));
}

QString StatusName(MediaSession::Status status) {
    switch (status) {
    case MediaSession::Status::Playing:
        return QStringLiteral("Playing");
    case MediaSession::Status::Paused:
        return QStringLiteral("Paused");
    case MediaSession::Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

} // namespace

// org.mpris.MediaPlayer2: who the player is and what it offers besides playback.
class MprisRoot final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    explicit MprisRoot(MediaSession* session) : QDBusAbstractAdaptor(session), session(session) {}

    bool CanQuit() const { return false; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Quorvel"); }
    QString DesktopEntry() const { return QStringLiteral("org.quorvel.Quorvel"); }
    QStringList SupportedUriSchemes() const { return {}; }
    QStringList SupportedMimeTypes() const { return {}; }

public slots:
    void Raise() { emit session->RaiseRequested(); }
    void Quit() {} // CanQuit is false: the window decides when the program ends

private:
    MediaSession* session;
};

// org.mpris.MediaPlayer2.Player: the transport and what plays.
class MprisPlayer final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(double MinimumRate READ MinimumRate)
    Q_PROPERTY(double MaximumRate READ MaximumRate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    explicit MprisPlayer(MediaSession* session) : QDBusAbstractAdaptor(session), session(session) {}

    QString PlaybackStatus() const { return StatusName(session->PlaybackStatus()); }
    double Rate() const { return session->Rate(); }
    void SetRate(double) {} // the speed is the window's own control
    double MinimumRate() const { return 0.5; }
    double MaximumRate() const { return 4.0; }
    QVariantMap Metadata() const { return session->Metadata(); }
    double Volume() const { return session->Volume(); }
    void SetVolume(double volume) {
        if (!std::isfinite(volume)) return;
        emit session->VolumeRequested(int(std::lround(qBound(0.0, volume, 1.0) * 100)));
    }
    qlonglong Position() const { return session->PositionMicroseconds(); }
    bool CanGoNext() const { return session->CanGoNext(); }
    bool CanGoPrevious() const { return session->CanGoPrevious(); }
    bool CanPlay() const { return session->HasItem(); }
    bool CanPause() const { return session->HasItem(); }
    bool CanSeek() const { return session->HasItem(); }
    bool CanControl() const { return true; }

public slots:
    void Next() {
        if (session->CanGoNext()) emit session->NextRequested();
    }
    void Previous() {
        if (session->CanGoPrevious()) emit session->PreviousRequested();
    }
    void Pause() {
        if (session->HasItem()) emit session->PauseRequested();
    }
    void PlayPause() {
        if (session->HasItem()) emit session->PlayPauseRequested();
    }
    void Stop() { emit session->StopRequested(); }
    void Play() {
        if (session->HasItem()) emit session->PlayRequested();
    }
    void Seek(qlonglong offset) {
        if (session->HasItem()) emit session->SeekRequested(ToSeconds(offset));
    }
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
        // A request for another item, or outside this one, is ignored.
        if (!session->HasItem() || trackId.path() != MediaSession::TrackPath(session->itemId)) return;
        if (position < 0 || (session->length > 0 && position > session->length * 1000000)) return;
        emit session->SetPositionRequested(ToSeconds(position));
    }
    void OpenUri(const QString&) {} // no addresses of its own are played

signals:
    void Seeked(qlonglong position);

private:
    MediaSession* session;
};

// What the main thread and the worker that reaches the bus share. `session` is
// cleared by the session's destructor; the worker touches the session only under
// the lock and only through calls that do not wait (registering the object,
// posting an event to it). No lock is held while the bus is waited for.
struct BusLink {
    std::mutex lock;
    MediaSession* session = nullptr;
};

namespace {

// Hands the outcome to the session on its thread (the caller holds the link's lock).
void Report(MediaSession* session, bool object, const QString& name) {
    if (session)
        QMetaObject::invokeMethod(session, "Took", Qt::QueuedConnection, Q_ARG(bool, object),
                                  Q_ARG(QString, name));
}

} // namespace

MediaSession::MediaSession(QObject* parent) : QObject(parent), link(std::make_shared<BusLink>()) {
    new MprisRoot(this);
    player = new MprisPlayer(this);
    link->session = this;
    Register();
}

void MediaSession::Register() {
    // Connecting may wait on the bus (or on its start through X11 autolaunch) for
    // as long as the bus takes, and taking a name is a call that waits for the
    // bus's answer: both happen on a thread of their own, which ends by itself.
    std::thread([link = link] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            std::lock_guard<std::mutex> guard(link->lock);
            return Report(link->session, false, QString());
        }
        {
            // The object first, so that whoever sees the name appear can call it.
            std::lock_guard<std::mutex> guard(link->lock);
            if (!link->session) return;
            if (!bus.registerObject(kObjectPath, link->session, QDBusConnection::ExportAdaptors))
                return Report(link->session, false, QString());
        }
        // Another instance holds the common name: a name of this instance's own,
        // as media players do when several run at once.
        QString taken;
        for (const QString& name : {kServiceName, kServiceName + QStringLiteral(".instance") +
                                                      QString::number(QCoreApplication::applicationPid())}) {
            if (bus.registerService(name)) {
                taken = name;
                break;
            }
        }
        {
            std::lock_guard<std::mutex> guard(link->lock);
            if (link->session) return Report(link->session, true, taken);
        }
        // The session went while the bus answered: give back the name it took (its
        // object left the bus with it).
        if (!taken.isEmpty()) bus.unregisterService(taken);
    }).detach();
}

void MediaSession::Took(bool object, const QString& name) {
    settled = true;
    registered = object;
    service = name;
    if (!name.isEmpty()) emit Registered(name);
}

MediaSession::~MediaSession() {
    {
        std::lock_guard<std::mutex> guard(link->lock);
        link->session = nullptr;
    }
    if (!registered) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(kObjectPath);
    if (!service.isEmpty()) bus.unregisterService(service);
}

QString MediaSession::TrackPath(const QByteArray& id) {
    return QStringLiteral("/org/quorvel/item/") + QString::fromLatin1(id.toHex());
}

QVariantMap MediaSession::Metadata() const {
    if (itemId.isEmpty()) return {};
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(TrackPath(itemId))));
    map.insert(QStringLiteral("xesam:title"), title);
    if (length > 0) map.insert(QStringLiteral("mpris:length"), qlonglong(length * 1000000));
    if (!album.isEmpty()) map.insert(QStringLiteral("xesam:album"), album);
    if (track > 0) map.insert(QStringLiteral("xesam:trackNumber"), track);
    if (!art.isEmpty()) map.insert(QStringLiteral("mpris:artUrl"), art);
    return map;
}

QVariantMap MediaSession::PlayerCapabilities() const {
    const bool open = HasItem();
    return {{QStringLiteral("CanPlay"), open},
            {QStringLiteral("CanPause"), open},
            {QStringLiteral("CanSeek"), open}};
}

void MediaSession::SetItem(const QByteArray& id, const QString& name, qint64 lengthSeconds,
                           const QString& albumName, int trackNumber, const QString& artUrl) {
    // Nothing open has neither name nor length, nor anything else.
    const bool none = id.isEmpty();
    const QString newTitle = none ? QString() : name;
    const qint64 newLength = none ? 0 : qMax<qint64>(0, lengthSeconds);
    const QString newAlbum = none ? QString() : albumName;
    const int newTrack = none ? 0 : qMax(0, trackNumber);
    const QString newArt = none ? QString() : artUrl;
    if (id == itemId && newTitle == title && newLength == length && newAlbum == album && newTrack == track &&
        newArt == art)
        return;
    const bool wasOpen = HasItem();
    const bool other = id != itemId;
    itemId = id;
    title = newTitle;
    length = newLength;
    album = newAlbum;
    track = newTrack;
    art = newArt;
    QVariantMap changed{{QStringLiteral("Metadata"), Metadata()}};
    if (wasOpen != HasItem()) changed.insert(PlayerCapabilities());
    if (other) SetPosition(0);
    if (id.isEmpty() && status != Status::Stopped) {
        RunOn();
        status = Status::Stopped;
        changed.insert(QStringLiteral("PlaybackStatus"), StatusName(status));
    }
    Changed(changed);
}

void MediaSession::SetSteps(bool previous, bool next) {
    QVariantMap changed;
    if (previous != canPrevious) changed.insert(QStringLiteral("CanGoPrevious"), previous);
    if (next != canNext) changed.insert(QStringLiteral("CanGoNext"), next);
    canPrevious = previous;
    canNext = next;
    if (!changed.isEmpty()) Changed(changed);
}

void MediaSession::SetStatus(Status value) {
    if (value == status) return;
    RunOn();
    status = value;
    Changed({{QStringLiteral("PlaybackStatus"), StatusName(status)}});
}

qint64 MediaSession::PositionMicroseconds() const {
    // From the second last reported on at the playback rate, never into the next
    // second before it is reported.
    qint64 ranMs = sinceMs;
    if (status == Status::Playing && since.isValid()) ranMs += qint64(double(since.elapsed()) * rate);
    qint64 microseconds = position * 1000000 + qBound<qint64>(0, ranMs, 999) * 1000;
    if (length > 0) microseconds = qMin(microseconds, length * 1000000);
    return microseconds;
}

void MediaSession::RunOn() {
    // What ran on so far is kept; the clock starts again (at a new status or rate).
    if (status == Status::Playing && since.isValid()) sinceMs += qint64(double(since.elapsed()) * rate);
    since.start();
}

void MediaSession::SetPosition(qint64 seconds) {
    position = qMax<qint64>(0, seconds);
    sinceMs = 0;
    since.start();
}

void MediaSession::Seeked(qint64 seconds) {
    SetPosition(seconds);
    if (registered) emit player->Seeked(PositionMicroseconds());
}

void MediaSession::SetVolume(int percent) {
    percent = qBound(0, percent, 100);
    if (percent == volume) return;
    volume = percent;
    Changed({{QStringLiteral("Volume"), Volume()}});
}

void MediaSession::SetRate(double value) {
    if (!std::isfinite(value) || value <= 0 || value == rate) return;
    RunOn();
    rate = value;
    Changed({{QStringLiteral("Rate"), rate}});
}

void MediaSession::Changed(const QVariantMap& properties) {
    if (!registered) return;
    QDBusMessage signal = QDBusMessage::createSignal(
        kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    signal << kPlayerInterface << properties << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

#include "MediaSession.moc"
