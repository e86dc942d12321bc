// The media-player service as the desktop's media controls use it: a private
// session bus, a client connection of its own (and dbus-send, as users'
// scripts do) reading the properties, calling the methods and watching the
// signals, while the test feeds the session as the window does.
#include "BusStandins.h"
#include "PrivateBus.h"
#include "platform/MediaSession.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

// The bus name expected while nobody else holds it; nameTaken covers the other case. It is also
// the service a Client talks to unless it is given another name.
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.quorvel");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Raw bytes, not text: the 12 bytes come back as 24 hex digits at the end of the item's track
// path.
const QByteArray kItem = QByteArray::fromHex("5f1a2b3c4d5e6f708192a3b4");

// Started by main() and shared by the tests. Its pid stays 0 when the daemon could not be started,
// which is what init() looks at.
PrivateBus sessionBus;

// A bus value as plain values: maps and lists arrive as marshalled arguments.
QVariant Plain(const QVariant& value) {
    // The answer to a property read is wrapped in a variant. It is unwrapped first and passed
    // through Plain again, because the content may itself still be marshalled, as the Metadata map
    // is.
    if (value.userType() == qMetaTypeId<QDBusVariant>()) return Plain(value.value<QDBusVariant>().variant());
    if (value.userType() != qMetaTypeId<QDBusArgument>()) return value;
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentSignature() == QLatin1String("a{sv}")) {
        QVariantMap map = qdbus_cast<QVariantMap>(argument);
        // The cast opens only the outer map; a value inside it can again be a variant or a
        // marshalled container, so each one goes through Plain as well.
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = Plain(it.value());
        return map;
    }
    if (argument.currentSignature() == QLatin1String("as")) return qdbus_cast<QStringList>(argument);
    // An argument with any other signature is handed back still marshalled and will not compare
    // equal to a plain value, so testing a property of a new container type needs a branch above.
    return value;
}

// The desktop's side: a connection of its own, calls answered asynchronously
// (the service answers on this same thread).
class Client : public QObject {
    Q_OBJECT
public:
    // Qt keeps bus connections by name and returns the existing one when the name is in use, so
    // two Clients alive at the same time would share a single connection. The tests create one at
    // a time.
    explicit Client(const QString& service = kService)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"))),
          service(service) {
        // The slot is looked up at run time from this text, so its parameter types have to match
        // the declaration of OnChanged exactly. A mismatch still compiles and shows only as a list
        // of changes that stays empty.
        bus.connect(service, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                    SLOT(OnChanged(QString, QVariantMap, QStringList)));
        bus.connect(service, kPath, kPlayer, QStringLiteral("Seeked"), this, SLOT(OnSeeked(qlonglong)));
    }
    // Gives the connection name free, so that the Client of the next test opens a new connection
    // with no subscriptions left over from this one.
    ~Client() override { QDBusConnection::disconnectFromBus(bus.name()); }

    // Returns the reply as it came, which may be an error message, so callers check its type.
    // Tests look at the signals they recorded right after this returns and so rely on the session
    // sending its request before the reply goes out.
    QDBusMessage Call(const QString& interface, const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, kPath, interface, method);
        call.setArguments(arguments);
        return CallAndWait(bus, call);
    }
    // An error reply turns into an invalid QVariant, which fails a comparison with a real value.
    // Converted with toLongLong() it becomes 0, however, so a numeric check through that
    // conversion needs a lower bound above 0 to notice a failed read.
    QVariant Get(const QString& interface, const QString& name) {
        const QDBusMessage reply = Call(kProperties, QStringLiteral("Get"), {interface, name});
        return reply.type() == QDBusMessage::ReplyMessage ? Plain(reply.arguments().value(0)) : QVariant();
    }
    // The standard Set method takes its value as a variant. Without the QDBusVariant wrapper a
    // volume would travel as a bare double and the call would not match the method's signature.
    QDBusMessage Set(const QString& interface, const QString& name, const QVariant& value) {
        return Call(kProperties, QStringLiteral("Set"),
                    {interface, name, QVariant::fromValue(QDBusVariant(value))});
    }

    QDBusConnection bus;
    QString service;
    // One entry for each signal received, however many properties it carries, so the size of the
    // list counts announcements rather than changed properties.
    QList<QVariantMap> changes; // of the player interface, in order
    // In microseconds, as the signal carries them.
    QList<qlonglong> seeks;

public slots:
    // Signals about other interfaces are dropped and do not count. The unnamed third parameter
    // lists properties announced as invalid without a value; it is ignored, so a property
    // announced only that way would not appear in the list.
    void OnChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
        if (interface != kPlayer) return;
        QVariantMap plain;
        for (auto it = changed.begin(); it != changed.end(); ++it)
            plain.insert(it.key(), Plain(it.value()));
        changes << plain;
    }
    void OnSeeked(qlonglong position) { seeks << position; }
};

// What a changes list says last about one property.
QVariant LastChange(const QList<QVariantMap>& changes, const QString& name) {
    // Goes from the newest entry back, so a later announcement hides earlier ones. A property that
    // was never announced gives an invalid QVariant, which lets QTRY_COMPARE go on waiting for it.
    for (int i = changes.size() - 1; i >= 0; --i)
        if (changes[i].contains(name)) return changes[i].value(name);
    return {};
}

// The service is registered off the main thread: waits (with the events running,
// which carry the outcome here) until it has a name.
bool OnBus(MediaSession& session) {
    // The 10 s limit turns a registration that never succeeds into a failed QVERIFY in the caller
    // instead of a test that hangs.
    QElapsedTimer timer;
    timer.start();
    while (session.ServiceName().isEmpty() && timer.elapsed() < 10000)
        QTest::qWait(5);
    return !session.ServiceName().isEmpty();
}

} // namespace

// Apart from withoutBus, a test builds its own MediaSession, waits in OnBus until it has a name,
// and only then lets a client call it. A slot ending in _data fills the rows for the test of the
// same name, which Qt runs once for each row with init() before it.
class TestMpris : public QObject {
    Q_OBJECT
private slots:
    void init();
    void identity();
    void requests_data();
    void requests();
    void followsTheFeeder();
    void propertiesChanged();
    void onlyChangesAnnounced_data();
    void onlyChangesAnnounced();
    void playPauseToggles();
    void seek_data();
    void seek();
    void seeked();
    void positionToTheMillisecond();
    void volumeAndRate();
    void dbusSend();
    void nameTaken();
    void withoutBus();
    void nextAndPrevious_data();
    void nextAndPrevious();
    void courseInMetadata();
};

// QSKIP in init() skips the test about to run, so a machine without dbus-daemon reports skipped
// tests and no failures. This includes withoutBus, although that one does not use the private bus.
void TestMpris::init() {
    if (!sessionBus.pid) QSKIP("no private session bus");
}

void TestMpris::identity() {
    MediaSession session;
    QVERIFY(OnBus(session));
    QCOMPARE(session.ServiceName(), kService);
    Client client;
    QCOMPARE(client.Get(kRoot, QStringLiteral("Identity")), QVariant(QStringLiteral("Quorvel")));
    // By the MPRIS convention this is the name of the application's desktop file without its
    // extension.
    QCOMPARE(client.Get(kRoot, QStringLiteral("DesktopEntry")),
             QVariant(QStringLiteral("org.quorvel.Quorvel")));
    QCOMPARE(client.Get(kRoot, QStringLiteral("CanQuit")), QVariant(false));
    QCOMPARE(client.Get(kRoot, QStringLiteral("CanRaise")), QVariant(true));
    QCOMPARE(client.Get(kRoot, QStringLiteral("HasTrackList")), QVariant(false));
    QCOMPARE(client.Get(kRoot, QStringLiteral("SupportedUriSchemes")), QVariant(QStringList()));
    QCOMPARE(client.Get(kRoot, QStringLiteral("SupportedMimeTypes")), QVariant(QStringList()));
    // The spy has to exist before the call, since it records only what is sent after its creation.
    // The count can be read without waiting because the request is expected before the reply.
    QSignalSpy raise(&session, &MediaSession::RaiseRequested);
    QCOMPARE(client.Call(kRoot, QStringLiteral("Raise")).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(raise.size(), 1);
    // CanQuit is false, yet the call is still answered with an ordinary reply and not with an
    // error.
    QCOMPARE(client.Call(kRoot, QStringLiteral("Quit")).type(), QDBusMessage::ReplyMessage); // does nothing
}

// A row with an empty expected column still demands an ordinary reply: a request that cannot be
// carried out is dropped silently.
void TestMpris::requests_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("itemOpen");
    QTest::addColumn<QString>("expected"); // the signal sent, or empty
    QTest::newRow("PlayPause") << "PlayPause" << true << "PlayPauseRequested";
    QTest::newRow("Play") << "Play" << true << "PlayRequested";
    QTest::newRow("Pause") << "Pause" << true << "PauseRequested";
    QTest::newRow("Stop") << "Stop" << true << "StopRequested";
    // Only while the window says there is a next or previous item (steps).
    QTest::newRow("Next, none") << "Next" << true << "";
    QTest::newRow("Previous, none") << "Previous" << true << "";
    QTest::newRow("PlayPause, nothing open") << "PlayPause" << false << "";
    QTest::newRow("Play, nothing open") << "Play" << false << "";
    QTest::newRow("Pause, nothing open") << "Pause" << false << "";
    // Of the rows with nothing open, this is the only one whose request is still passed on.
    QTest::newRow("Stop, nothing open") << "Stop" << false << "StopRequested";
}

void TestMpris::requests() {
    QFETCH(QString, method);
    QFETCH(bool, itemOpen);
    QFETCH(QString, expected);
    MediaSession session;
    QVERIFY(OnBus(session));
    // The item is opened before the signals are connected, so the list holds only what the
    // client's call brings about.
    if (itemOpen) session.SetItem(kItem, QStringLiteral("Lesson"), 60);
    QStringList sent;
    connect(&session, &MediaSession::PlayPauseRequested,
            [&] { sent << QStringLiteral("PlayPauseRequested"); });
    connect(&session, &MediaSession::PlayRequested, [&] { sent << QStringLiteral("PlayRequested"); });
    connect(&session, &MediaSession::PauseRequested, [&] { sent << QStringLiteral("PauseRequested"); });
    connect(&session, &MediaSession::StopRequested, [&] { sent << QStringLiteral("StopRequested"); });
    // No row expects a seek or a raise. They are recorded so that a method wired to the wrong
    // request shows up as an unexpected entry.
    connect(&session, &MediaSession::SeekRequested, [&] { sent << QStringLiteral("SeekRequested"); });
    connect(&session, &MediaSession::RaiseRequested, [&] { sent << QStringLiteral("RaiseRequested"); });
    Client client;
    QCOMPARE(client.Call(kPlayer, method).type(), QDBusMessage::ReplyMessage);
    // Comparing the whole list also catches a request sent twice or a second one sent along with
    // the right one.
    QCOMPARE(sent, expected.isEmpty() ? QStringList() : QStringList{expected});
}

// Every property read over the bus tells what the window last fed in.
void TestMpris::followsTheFeeder() {
    MediaSession session;
    QVERIFY(OnBus(session));
    Client client;
    QCOMPARE(client.Get(kPlayer, QStringLiteral("PlaybackStatus")), QVariant(QStringLiteral("Stopped")));
    QCOMPARE(client.Get(kPlayer, QStringLiteral("Metadata")), QVariant(QVariantMap()));
    QCOMPARE(client.Get(kPlayer, QStringLiteral("CanPlay")), QVariant(false));
    QCOMPARE(client.Get(kPlayer, QStringLiteral("CanSeek")), QVariant(false));
    // True even with nothing open, unlike CanPlay and CanSeek above.
    QCOMPARE(client.Get(kPlayer, QStringLiteral("CanControl")), QVariant(true));
    QCOMPARE(client.Get(kPlayer, QStringLiteral("CanGoNext")), QVariant(false));
    QCOMPARE(client.Get(kPlayer, QStringLiteral("CanGoPrevious")), QVariant(false));

    session.SetItem(kItem, QStringLiteral("Lesson 3: Vectors"), 125);
    session.SetStatus(MediaSession::Status::Playing);
    // Fed after the status, so the time played is counted on from second 42.
    session.SetPosition(42);
    QCOMPARE(client.Get(kPlayer, QStringLiteral("PlaybackStatus")), QVariant(QStringLiteral("Playing")));
    const QVariantMap metadata = client.Get(kPlayer, QStringLiteral("Metadata")).toMap();
    // The track id travels as a D-Bus object path and not as a string, so it has to be taken out
    // of the variant by that type.
    QCOMPARE(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
             QStringLiteral("/org/quorvel/item/5f1a2b3c4d5e6f708192a3b4"));
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")), QVariant(QStringLiteral("Lesson 3: Vectors")));
    // Seconds go in and microseconds come out: 125 becomes 125000000, as a 64-bit integer.
    QCOMPARE(metadata.value(QStringLiteral("mpris:length")), QVariant(qlonglong(125000000)));
    // Track id, title and length, and nothing else: details that were not fed in must not appear
    // as empty entries.
    QCOMPARE(metadata.size(), 3);
    // Playing: the position runs on from the second reported, within that second.
    const qlonglong playing = client.Get(kPlayer, QStringLiteral("Position")).toLongLong();
    // The upper bound holds however slow the round trips are, because the position is expected to
    // stop just short of second 43 until that second is reported.
    QVERIFY2(playing >= 42000000 && playing < 43000000, qPrintable(QString::number(playing)));
    for (const char* name : {"CanPlay", "CanPause", "CanSeek"})
        QCOMPARE(client.Get(kPlayer, QLatin1String(name)), QVariant(true));

    // Paused before the new position is fed, so no playing time is added and the value read can be
    // compared exactly. In the other order a few milliseconds could have been counted.
    session.SetStatus(MediaSession::Status::Paused);
    session.SetPosition(43);
    QCOMPARE(client.Get(kPlayer, QStringLiteral("PlaybackStatus")), QVariant(QStringLiteral("Paused")));
    QCOMPARE(client.Get(kPlayer, QStringLiteral("Position")), QVariant(qlonglong(43000000)));

    // Length not known yet: no length rather than a false one.
    session.SetItem(QByteArray::fromHex("00ff"), QStringLiteral("Quiz"), 0);
    const QVariantMap other = client.Get(kPlayer, QStringLiteral("Metadata")).toMap();
    // Every byte gives two digits, so the leading zero byte is kept and the path does not shrink
    // to "ff".
    QCOMPARE(other.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
             QStringLiteral("/org/quorvel/item/00ff"));
    QVERIFY(!other.contains(QStringLiteral("mpris:length")));
    QCOMPARE(client.Get(kPlayer, QStringLiteral("Position")),
             QVariant(qlonglong(0))); // another item starts at 0

    // The status fed last was Paused, and no Stopped is fed here: closing the item must by itself
    // reset the status, the metadata and the position.
    session.ClearItem();
    QCOMPARE(client.Get(kPlayer, QStringLiteral("PlaybackStatus")), QVariant(QStringLiteral("Stopped")));
    QCOMPARE(client.Get(kPlayer, QStringLiteral("Metadata")), QVariant(QVariantMap()));
    QCOMPARE(client.Get(kPlayer, QStringLiteral("CanPlay")), QVariant(false));
    QCOMPARE(client.Get(kPlayer, QStringLiteral("Position")), QVariant(qlonglong(0)));
}

// Changes are announced as they happen, once each; the position is not.
void TestMpris::propertiesChanged() {
    MediaSession session;
    QVERIFY(OnBus(session));
    Client client;
    // The client's subscriptions went out earlier on this same connection, so once this call is
    // answered they are in force. Without the round trip the first announcement could be sent
    // before the bus knows who wants it, and the counts below would be wrong.
    QCOMPARE(client.Get(kRoot, QStringLiteral("Identity")), QVariant(QStringLiteral("Quorvel"))); // connected
    session.SetItem(kItem, QStringLiteral("Lesson"), 90);
    // One signal carries everything that opening an item changes. The three checks that follow
    // find the metadata and both flags although only a single entry has arrived.
    QTRY_COMPARE(client.changes.size(), 1);
    QCOMPARE(
        LastChange(client.changes, QStringLiteral("Metadata")).toMap().value(QStringLiteral("xesam:title")),
        QVariant(QStringLiteral("Lesson")));
    QCOMPARE(LastChange(client.changes, QStringLiteral("CanPlay")), QVariant(true));
    QCOMPARE(LastChange(client.changes, QStringLiteral("CanSeek")), QVariant(true));

    session.SetStatus(MediaSession::Status::Playing);
    QTRY_COMPARE(client.changes.size(), 2);
    // The whole map is compared, so a property that did not change must not travel along with the
    // status.
    QCOMPARE(client.changes.last(),
             (QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")}}));
    // Three feeds that must stay silent, followed by a real change. If one of them were announced,
    // it would take the third place in the list and the comparison with Paused would fail.
    session.SetStatus(MediaSession::Status::Playing); // no change
    session.SetPosition(10);
    session.SetItem(kItem, QStringLiteral("Lesson"), 90); // the same item
    session.SetStatus(MediaSession::Status::Paused);
    QTRY_COMPARE(client.changes.size(), 3);
    QCOMPARE(client.changes.last(),
             (QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")}}));

    session.ClearItem();
    // The reset of the status, the metadata and the flags arrives together, as the fourth entry,
    // not as one signal for each property.
    QTRY_COMPARE(client.changes.size(), 4);
    QCOMPARE(client.changes.last().value(QStringLiteral("PlaybackStatus")),
             QVariant(QStringLiteral("Stopped")));
    QCOMPARE(client.changes.last().value(QStringLiteral("Metadata")), QVariant(QVariantMap()));
    QCOMPARE(client.changes.last().value(QStringLiteral("CanPause")), QVariant(false));
    // QTRY_COMPARE stops at the first match, so a surplus signal could still be on its way. The
    // pause gives it time to arrive before the count is checked again.
    QTest::qWait(100);
    QCOMPARE(client.changes.size(), 4);
}

// Feeding what the session holds already sends nothing; the real changes among
// them go out once each. Steps: "item NAME LENGTH", "none NAME LENGTH" (no id),
// "clear", "status NAME", "volume PERCENT", "rate FACTOR".
void TestMpris::onlyChangesAnnounced_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("announced");
    QTest::newRow("the same item again") << QStringList{"item Lesson 90", "item Lesson 90"} << 1;
    // The first step opens the item and counts. The second must be recognised as the same even
    // though -5 is not a usable length.
    QTest::newRow("a negative length again") << QStringList{"item Lesson -5", "item Lesson -5"} << 1;
    // A negative length and 0 both mean that the length is not known, so going from one to the
    // other changes nothing a client could see.
    QTest::newRow("a negative length, then none") << QStringList{"item Lesson -5", "item Lesson 0"} << 1;
    QTest::newRow("the name changes") << QStringList{"item Lesson 90", "item Lesson2 90"} << 2;
    QTest::newRow("the length becomes known") << QStringList{"item Lesson 0", "item Lesson 90"} << 2;
    QTest::newRow("nothing open, cleared") << QStringList{"clear"} << 0;
    // An item without an id counts as no item. With nothing open before it, there is nothing to
    // announce.
    QTest::newRow("nothing open, a name without an id") << QStringList{"none Lesson 90"} << 0;
    // Opening counts as one and the first clear as the second. The repeated clear and the item
    // without an id find the session already closed, which leaves 2.
    QTest::newRow("closed twice") << QStringList{"item Lesson 90", "clear", "clear", "none Lesson 90"} << 2;
    QTest::newRow("stopped at the start") << QStringList{"status Stopped"} << 0;
    QTest::newRow("playing twice") << QStringList{"status Playing", "status Playing"} << 1;
    QTest::newRow("volume as it is") << QStringList{"volume 100"} << 0;
    // 150 is cut to 100, the volume a new session already has, so the result is no change.
    QTest::newRow("volume above the top") << QStringList{"volume 150"} << 0;
    QTest::newRow("volume twice") << QStringList{"volume 40", "volume 40"} << 1;
    QTest::newRow("rate as it is") << QStringList{"rate 1"} << 0;
    // Rates that cannot be played are ignored. The step "nan" is read as a real not-a-number,
    // which is unequal even to itself, so a plain test for a changed value would let it through.
    QTest::newRow("no rate") << QStringList{"rate 0", "rate -1", "rate nan"} << 0;
    QTest::newRow("rate twice") << QStringList{"rate 1.5", "rate 1.5"} << 1;
}

void TestMpris::onlyChangesAnnounced() {
    QFETCH(QStringList, steps);
    QFETCH(int, announced);
    MediaSession session;
    QVERIFY(OnBus(session));
    Client client;
    QCOMPARE(client.Get(kRoot, QStringLiteral("Identity")), QVariant(QStringLiteral("Quorvel"))); // connected
    // A name missing from this map would silently give the enum's zero value, so a new status word
    // in the rows needs an entry here.
    const QMap<QString, MediaSession::Status> statuses{
        {QStringLiteral("Stopped"), MediaSession::Status::Stopped},
        {QStringLiteral("Paused"), MediaSession::Status::Paused},
        {QStringLiteral("Playing"), MediaSession::Status::Playing}};
    for (const QString& step : steps) {
        // Steps are cut at every space, so an item name in the rows has to be a single word.
        const QStringList word = step.split(QLatin1Char(' '));
        if (word[0] == QLatin1String("item"))
            session.SetItem(kItem, word[1], word[2].toLongLong());
        else if (word[0] == QLatin1String("none"))
            session.SetItem({}, word[1], word[2].toLongLong());
        else if (word[0] == QLatin1String("clear"))
            session.ClearItem();
        else if (word[0] == QLatin1String("status"))
            session.SetStatus(statuses.value(word[1]));
        else if (word[0] == QLatin1String("volume"))
            session.SetVolume(word[1].toInt());
        else if (word[0] == QLatin1String("rate"))
            session.SetRate(word[1].toDouble());
        else
            QFAIL(qPrintable(step));
    }
    QCOMPARE(client.Get(kRoot, QStringLiteral("Identity")),
             QVariant(QStringLiteral("Quorvel"))); // signals out
    // In the rows that expect 0 this passes at once. There the round trip before it and the pause
    // after it are what give a wrong announcement the chance to show up.
    QTRY_COMPARE(client.changes.size(), announced);
    QTest::qWait(100); // nothing further arrives
    QCOMPARE(client.changes.size(), announced);
}

// The desktop's play/pause button against a feeder that does what the window
// does with the request: the status read back follows each press.
void TestMpris::playPauseToggles() {
    MediaSession session;
    QVERIFY(OnBus(session));
    session.SetItem(kItem, QStringLiteral("Lesson"), 90);
    session.SetStatus(MediaSession::Status::Paused);
    bool playing = false;
    // Stands in for the window. The session only forwards the press; the status changes because
    // this handler feeds the new one back.
    connect(&session, &MediaSession::PlayPauseRequested, [&] {
        playing = !playing;
        session.SetStatus(playing ? MediaSession::Status::Playing : MediaSession::Status::Paused);
    });
    Client client;
    for (const char* expected : {"Playing", "Paused", "Playing"}) {
        QCOMPARE(client.Call(kPlayer, QStringLiteral("PlayPause")).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(client.Get(kPlayer, QStringLiteral("PlaybackStatus")), QVariant(QLatin1String(expected)));
        // Each expected status differs from the one before, so an older announcement cannot
        // satisfy the wait.
        QTRY_COMPARE(LastChange(client.changes, QStringLiteral("PlaybackStatus")),
                     QVariant(QLatin1String(expected)));
    }
}

// Seek carries an offset and SetPosition an absolute position, both in microseconds, while the
// window is asked in whole seconds. The session under test has a 90 s item open, which the limits
// in the rows refer to.
void TestMpris::seek_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("track"); // SetPosition's track id; empty: the open item's
    QTest::addColumn<qlonglong>("microseconds");
    QTest::addColumn<QString>("expected"); // "seek N", "position N" or empty
    QTest::newRow("forward 10 s") << "Seek"
                                  << "" << qlonglong(10000000) << "seek 10";
    QTest::newRow("back 10 s") << "Seek"
                               << "" << qlonglong(-10000000) << "seek -10";
    // Offsets go to the nearest second: 2.6 s is passed on as 3, and -2.4 s in the next row as -2.
    QTest::newRow("rounded up") << "Seek"
                                << "" << qlonglong(2600000) << "seek 3";
    QTest::newRow("rounded down") << "Seek"
                                  << "" << qlonglong(-2400000) << "seek -2";
    QTest::newRow("to 30 s") << "SetPosition"
                             << "" << qlonglong(30000000) << "position 30";
    QTest::newRow("to the start") << "SetPosition"
                                  << "" << qlonglong(0) << "position 0";
    // A position equal to the length is still accepted.
    QTest::newRow("to the end") << "SetPosition"
                                << "" << qlonglong(90000000) << "position 90";
    // A single microsecond past the end is refused although it would round to 90, so the range has
    // to be checked before rounding. The next row shows the same at the start, where -1 would
    // round to 0.
    QTest::newRow("past the end") << "SetPosition"
                                  << "" << qlonglong(90000001) << "";
    QTest::newRow("before the start") << "SetPosition"
                                      << "" << qlonglong(-1) << "";
    // A request that names an item other than the open one is dropped. It may come from a client
    // that has not yet noticed a change of item.
    QTest::newRow("another item") << "SetPosition"
                                  << "/org/quorvel/item/00ff" << qlonglong(30000000) << "";
    // The path that MPRIS reserves for "no track"; it matches no item either.
    QTest::newRow("no track") << "SetPosition"
                              << "/org/mpris/MediaPlayer2/TrackList/NoTrack" << qlonglong(30000000) << "";
}

void TestMpris::seek() {
    QFETCH(QString, method);
    QFETCH(QString, track);
    QFETCH(qlonglong, microseconds);
    QFETCH(QString, expected);
    MediaSession session;
    QVERIFY(OnBus(session));
    session.SetItem(kItem, QStringLiteral("Lesson"), 90);
    // The offset is passed on as it is and not added to the current second: with 40 fed in, a 10 s
    // step must give "seek 10" and not 50.
    session.SetPosition(40);
    QStringList sent;
    connect(&session, &MediaSession::SeekRequested,
            [&](qint64 offset) { sent << QStringLiteral("seek %1").arg(offset); });
    connect(&session, &MediaSession::SetPositionRequested,
            [&](qint64 second) { sent << QStringLiteral("position %1").arg(second); });
    Client client;
    // Seek takes just the 64-bit number; for SetPosition the track path goes in front of it. The
    // number has to stay a qlonglong, since its type decides the signature of the call.
    QVariantList arguments{microseconds};
    if (method == QLatin1String("SetPosition"))
        arguments.prepend(
            QVariant::fromValue(QDBusObjectPath(track.isEmpty() ? MediaSession::TrackPath(kItem) : track)));
    // Refused positions are answered like accepted ones; only the list of requests tells them
    // apart.
    const QDBusMessage reply = client.Call(kPlayer, method, arguments);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(sent, expected.isEmpty() ? QStringList() : QStringList{expected});

    // Nothing open: no seek goes anywhere.
    session.ClearItem();
    sent.clear();
    // Repeats the same arguments, which for SetPosition may still name the item just closed.
    client.Call(kPlayer, method, arguments);
    QCOMPARE(sent, QStringList());
}

void TestMpris::seeked() {
    MediaSession session;
    QVERIFY(OnBus(session));
    session.SetItem(kItem, QStringLiteral("Lesson"), 90);
    Client client;
    QCOMPARE(client.Get(kRoot, QStringLiteral("Identity")), QVariant(QStringLiteral("Quorvel"))); // connected
    // Nothing is playing in this test, so no time is added and the announced values are exact:
    // second 77 gives 77000000.
    session.Seeked(77);
    QTRY_COMPARE(client.seeks, QList<qlonglong>{77000000});
    // A jump also moves the position that clients read; no separate SetPosition is needed.
    QCOMPARE(client.Get(kPlayer, QStringLiteral("Position")), QVariant(qlonglong(77000000)));
    session.SetPosition(78); // the ordinary advance sends nothing
    session.Seeked(5);
    // The full list is compared, so a signal caused by the ordinary advance would stand between
    // the two jumps and the comparison would fail.
    QTRY_COMPARE(client.seeks, (QList<qlonglong>{77000000, 5000000}));
}

// The position read while playing is the second last reported and the time played
// since, at the playback rate, to the millisecond; it never runs into a second that
// has not been reported; paused, it stands.
void TestMpris::positionToTheMillisecond() {
    MediaSession session;
    QVERIFY(OnBus(session));
    Client client;
    auto position = [&] { return client.Get(kPlayer, QStringLiteral("Position")).toLongLong(); };
    session.SetItem(kItem, QStringLiteral("Lesson"), 90);
    // Playing is set before the position, so the second fed next is the start from which the time
    // played is counted.
    session.SetStatus(MediaSession::Status::Playing);
    session.SetPosition(7);
    QTest::qWait(300);
    const qlonglong on = position();
    // At least 300 ms were waited after second 7, hence the lower bound. The upper one needs no
    // allowance for a slow machine, since the position may not enter second 8.
    QVERIFY2(on >= 7300000 && on < 8000000, qPrintable(QString::number(on)));
    QCOMPARE(on % 1000, 0); // whole milliseconds
    QTest::qWait(1000);
    // More than 1.3 s have passed by now, so simply adding the time would give over 8.3 s. The
    // value is held one millisecond below the second that has not been reported.
    QCOMPARE(position(), qlonglong(7999000)); // the next second is not reported yet
    session.SetPosition(8);
    session.SetStatus(MediaSession::Status::Paused);
    const qlonglong paused = position();
    // The clock runs between feeding second 8 and pausing, so a small fraction may have been
    // added; 100 ms are allowed for it.
    QVERIFY(paused >= 8000000 && paused < 8100000);
    QTest::qWait(300);
    // Pausing keeps the fraction already played instead of falling back to the full second, and it
    // no longer grows.
    QCOMPARE(position(), paused);
    // Twice the speed: twice the time played.
    session.SetRate(2.0);
    session.SetPosition(20);
    session.SetStatus(MediaSession::Status::Playing);
    QTest::qWait(200);
    const qlonglong fast = position();
    // 200 ms at double speed are 400 ms of the item, so the position is at least 20.4 s and, as
    // before, stays below the next second.
    QVERIFY2(fast >= 20400000 && fast < 21000000, qPrintable(QString::number(fast)));
    // A jump is announced where it landed.
    session.Seeked(3);
    QTRY_COMPARE(client.seeks.size(), 1);
    // Still playing at double speed, so the announced position may already lie slightly past
    // second 3.
    QVERIFY2(client.seeks[0] >= 3000000 && client.seeks[0] < 3100000,
             qPrintable(QString::number(client.seeks[0])));
}

void TestMpris::volumeAndRate() {
    MediaSession session;
    QVERIFY(OnBus(session));
    Client client;
    session.SetVolume(50);
    // The window feeds a percentage and the bus shows a fraction, so 50 is read as 0.5.
    QCOMPARE(client.Get(kPlayer, QStringLiteral("Volume")), QVariant(0.5));
    QTRY_COMPARE(LastChange(client.changes, QStringLiteral("Volume")), QVariant(0.5));
    QCOMPARE(client.Get(kPlayer, QStringLiteral("Rate")), QVariant(1.0));
    session.SetRate(1.5);
    QCOMPARE(client.Get(kPlayer, QStringLiteral("Rate")), QVariant(1.5));
    QCOMPARE(client.Get(kPlayer, QStringLiteral("MinimumRate")), QVariant(0.5));
    QCOMPARE(client.Get(kPlayer, QStringLiteral("MaximumRate")), QVariant(4.0));
    // The desktop's volume control: a request for the window, kept within 0..100.
    QSignalSpy volume(&session, &MediaSession::VolumeRequested);
    QCOMPARE(client.Set(kPlayer, QStringLiteral("Volume"), 0.25).type(), QDBusMessage::ReplyMessage);
    // Values outside the range are limited and still passed on: 1.7 asks the window for 100, and
    // -0.3 in the next line asks for 0. Neither is answered with an error.
    QCOMPARE(client.Set(kPlayer, QStringLiteral("Volume"), 1.7).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(client.Set(kPlayer, QStringLiteral("Volume"), -0.3).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(volume.size(), 3);
    QCOMPARE(volume[0][0].toInt(), 25);
    QCOMPARE(volume[1][0].toInt(), 100);
    QCOMPARE(volume[2][0].toInt(), 0);
    QCOMPARE(client.Get(kPlayer, QStringLiteral("Volume")), QVariant(0.5)); // until the window feeds it back
}

// What a user's script sees, through the bus's own command-line client.
void TestMpris::dbusSend() {
    MediaSession session;
    QVERIFY(OnBus(session));
    session.SetItem(kItem, QStringLiteral("Lesson"), 90);
    session.SetStatus(MediaSession::Status::Playing);
    int toggles = 0;
    connect(&session, &MediaSession::PlayPauseRequested, [&] { ++toggles; });
    // Gives the text the tool printed, or a null string when it ended with an error. The tool
    // finds the private bus through the address that main() put into the environment.
    auto run = [](const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("dbus-send"),
                      QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                  QStringLiteral("--dest=") + kService, kPath} +
                          arguments);
        // The service answers on this thread: wait while the events run.
        QElapsedTimer timer;
        timer.start();
        while (process.state() != QProcess::NotRunning && timer.elapsed() < 10000)
            QTest::qWait(10);
        return process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
    };
    const QString status =
        run({QStringLiteral("org.freedesktop.DBus.Properties.Get"), QStringLiteral("string:") + kPlayer,
             QStringLiteral("string:PlaybackStatus")});
    // The match includes the spacing with which dbus-send prints a string inside a variant.
    QVERIFY2(status.contains(QStringLiteral("variant       string \"Playing\"")), qPrintable(status));
    const QString metadata = run({QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                  QStringLiteral("string:") + kPlayer, QStringLiteral("string:Metadata")});
    QVERIFY2(metadata.contains(QStringLiteral("object path \"/org/quorvel/item/5f1a2b3c4d5e6f708192a3b4\"")),
             qPrintable(metadata));
    // The 90 s length in microseconds, printed together with its type, so a length sent as another
    // integer type fails too.
    QVERIFY2(metadata.contains(QStringLiteral("int64 90000000")), qPrintable(metadata));
    // dbus-send takes the interface and the method as one dotted word. The method returns no
    // values, so the check is only that the string is not null, meaning that the call was
    // answered.
    QVERIFY(!run({kPlayer + QStringLiteral(".PlayPause")}).isNull());
    QCOMPARE(toggles, 1);
}

// Another instance holds the common name: this one takes a name of its own.
void TestMpris::nameTaken() {
    // This connection takes the name before the session exists, so the session finds it in use at
    // its first attempt.
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
    QVERIFY(other.registerService(kService));
    {
        // The inner block ends the session and its client before the common name is given back, so
        // the name stays taken for the session's whole life.
        MediaSession session;
        QVERIFY(OnBus(session));
        QVERIFY(OnBus(session));
        // The process number keeps the names of several instances apart; process 4711 would get a
        // name ending in ".quorvel.instance4711".
        const QString own =
            kService + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
        QCOMPARE(session.ServiceName(), own);
        // Without the argument the client would address the common name, whose holder here exports
        // no object.
        Client client(own);
        QCOMPARE(client.Get(kRoot, QStringLiteral("Identity")), QVariant(QStringLiteral("Quorvel")));
    }
    // The following tests run in this same process and their clients expect the session under the
    // common name again.
    other.unregisterService(kService);
    QDBusConnection::disconnectFromBus(other.name());
}

// No session bus: nothing is offered, feeding is harmless.
void TestMpris::withoutBus() {
    // The variable sends main() of the new process into its probe branch. 0 means that its checks
    // held, 1 that one failed, and -1 that the process crashed or did not end in time.
    QCOMPARE(RunWithoutBuses(QStringLiteral("QUORVEL_MPRIS_PROBE"), QStringLiteral("1")), 0);
}

// Next and Previous reach the window only while it says there is such an item;
// CanGoNext and CanGoPrevious say so, and their changes are announced.
void TestMpris::nextAndPrevious_data() {
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    // Feeds the values a new session already has, so this row expects no announcement.
    QTest::newRow("neither") << false << false;
    QTest::newRow("next only") << false << true;
    QTest::newRow("previous only") << true << false;
    QTest::newRow("both") << true << true;
}

void TestMpris::nextAndPrevious() {
    QFETCH(bool, previous);
    QFETCH(bool, next);
    MediaSession session;
    QVERIFY(OnBus(session));
    Client client;
    QCOMPARE(client.Get(kRoot, QStringLiteral("Identity")), QVariant(QStringLiteral("Quorvel"))); // connected
    session.SetItem(kItem, QStringLiteral("Lesson"), 60);
    // The announcement of the item has to be in before the steps are set, so that the counts below
    // start from 1.
    QTRY_COMPARE(client.changes.size(), 1);
    session.SetSteps(previous, next);
    session.SetSteps(previous, next); // no change
    QCOMPARE(client.Get(kPlayer, QStringLiteral("CanGoNext")), QVariant(next));
    QCOMPARE(client.Get(kPlayer, QStringLiteral("CanGoPrevious")), QVariant(previous));
    // Both flags travel in one signal, so the row "both" also adds 1 and not 2.
    const int announced = (previous || next) ? 1 : 0;
    QTRY_COMPARE(client.changes.size(), 1 + announced);
    if (announced) {
        // Only flags that changed may be present: "next only" expects CanGoNext alone, without a
        // CanGoPrevious that stayed false.
        QVariantMap expected;
        if (previous) expected.insert(QStringLiteral("CanGoPrevious"), true);
        if (next) expected.insert(QStringLiteral("CanGoNext"), true);
        QCOMPARE(client.changes.last(), expected);
    }
    QSignalSpy nexts(&session, &MediaSession::NextRequested);
    QSignalSpy previouses(&session, &MediaSession::PreviousRequested);
    // The method is answered normally even when there is no such item; the spies show whether the
    // request went further.
    QCOMPARE(client.Call(kPlayer, QStringLiteral("Next")).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(client.Call(kPlayer, QStringLiteral("Previous")).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(nexts.size(), next ? 1 : 0);
    QCOMPARE(previouses.size(), previous ? 1 : 0);

    // Back to none: announced as false.
    session.SetSteps(false, false);
    if (announced) {
        // The item, the steps and their reset make three signals. In the row "neither" the reset
        // changes nothing, so there is nothing to wait for.
        QTRY_COMPARE(client.changes.size(), 2 + announced);
        if (next) QCOMPARE(client.changes.last().value(QStringLiteral("CanGoNext")), QVariant(false));
        if (previous) QCOMPARE(client.changes.last().value(QStringLiteral("CanGoPrevious")), QVariant(false));
    }
    QCOMPARE(client.Get(kPlayer, QStringLiteral("CanGoNext")), QVariant(false));
}

// The course's name, the item's number and the picture's file URL go with the
// item; an item without them has none of these keys, and closing drops them.
void TestMpris::courseInMetadata() {
    MediaSession session;
    QVERIFY(OnBus(session));
    Client client;
    QCOMPARE(client.Get(kRoot, QStringLiteral("Identity")), QVariant(QStringLiteral("Quorvel"))); // connected
    // The last three arguments are the course, the item's number in it and the picture; calls that
    // leave them out describe an item without these details.
    session.SetItem(kItem, QStringLiteral("Vectors"), 60, QStringLiteral("Linear Algebra"), 3,
                    QStringLiteral("file:///data/course.png"));
    QVariantMap metadata = client.Get(kPlayer, QStringLiteral("Metadata")).toMap();
    QCOMPARE(metadata.value(QStringLiteral("xesam:album")), QVariant(QStringLiteral("Linear Algebra")));
    QCOMPARE(metadata.value(QStringLiteral("xesam:trackNumber")).toInt(), 3);
    QCOMPARE(metadata.value(QStringLiteral("mpris:artUrl")),
             QVariant(QStringLiteral("file:///data/course.png")));
    // The track id, title and length that any item of known length has, and the three course
    // entries.
    QCOMPARE(metadata.size(), 6);
    // The picture arriving later is a change of the same item, announced.
    session.SetItem(kItem, QStringLiteral("Vectors"), 60, QStringLiteral("Linear Algebra"), 3,
                    QStringLiteral("file:///data/other.png"));
    // The first SetItem was announced as well, so the wait looks for the newest metadata until it
    // shows the second picture.
    QTRY_COMPARE(
        LastChange(client.changes, QStringLiteral("Metadata")).toMap().value(QStringLiteral("mpris:artUrl")),
        QVariant(QStringLiteral("file:///data/other.png")));
    // The same id fed without course details: the old entries must go and not linger from the
    // previous feed.
    session.SetItem(kItem, QStringLiteral("Vectors"), 60);
    metadata = client.Get(kPlayer, QStringLiteral("Metadata")).toMap();
    for (const char* key : {"xesam:album", "xesam:trackNumber", "mpris:artUrl"})
        QVERIFY2(!metadata.contains(QLatin1String(key)), key);
    session.ClearItem();
    QCOMPARE(client.Get(kPlayer, QStringLiteral("Metadata")), QVariant(QVariantMap()));
}

int main(int argc, char** argv) {
    // Checked before the private bus is started, because starting it would replace the unreachable
    // session address this process was given. Only the presence of the variable matters, not its
    // value.
    if (qEnvironmentVariableIsSet("QUORVEL_MPRIS_PROBE")) {
        QCoreApplication app(argc, argv);
        MediaSession session;
        // The attempt to reach the bus ends (here at once: there is none).
        QElapsedTimer timer;
        // The 30 s limit is shorter than the 60 s the parent waits, so a session that never
        // settles is reported as a failed check and not as a process that did not end.
        timer.start();
        while (!session.BusSettled() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Runs through the feeding calls with no service behind them; reaching the return at all
        // is part of the test.
        session.SetItem(kItem, QStringLiteral("Lesson"), 90);
        session.SetStatus(MediaSession::Status::Playing);
        session.Seeked(3);
        session.SetVolume(20);
        session.ClearItem();
        // The status has to be Stopped because ClearItem came after Playing, which shows that the
        // session keeps its state correctly even without a bus.
        return session.BusSettled() && session.ServiceName().isEmpty() &&
                       session.PlaybackStatus() == MediaSession::Status::Stopped
                   ? 0
                   : 1;
    }
    // A failed start is only a warning here, since init() then skips the tests one by one.
    if (!sessionBus.Start("DBUS_SESSION_BUS_ADDRESS")) qWarning("dbus-daemon did not start");
    QCoreApplication app(argc, argv);
    TestMpris test;
    // The exit status is the number of failures, so a run in which everything was skipped ends
    // with 0.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mpris.moc"
