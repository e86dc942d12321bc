// The download scheduler and its page against the stand-in hosts on loopback:
// the night window with an injected clock, the request sequence (plain HTTP on
// even attempts, HTTPS on odd ones, redirects, restarts, retries), the failures a
// row shows, the hand-over with playback, removal while a file is fetched, and
// the page's notes, buttons and screen-reader view. A real SQLite file holds the
// list; the stand-in's own authority is trusted through SSL_CERT_FILE.
#include "../library/LibraryFixture.h"
#include "../stream/Standin.h"
#include "app/Config.h"
#include "controls/BButton.h"
#include "controls/WLoad.h"
#include "downloads/DownloadRules.h"
#include "downloads/DownloadStore.h"
#include "downloads/SDownloads.h"
#include "downloads/WDownload.h"
#include "engine/media/MediaFile.h"
#include "window/TlsTrust.h"

#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Runs the real page and its worker against local hosts and judges them by what they leave behind:
// the bytes on disk, the requests the hosts logged, the rows and the stored list. A typical case
// writes a source file under `root`, starts the hosts, builds a page with a settable clock and
// short waits, adds a row and opens the window. Since the window is off before each case,
// SetWindow is what lets fetching begin. The folders and the clock are renewed for each case and
// data row, while the library and certificates last for the whole run. Hosts are created before
// the page, so the page is destroyed first.
const QByteArray kLid = QByteArray::fromHex("0a0b0c0d0e0f101112131415");
const QByteArray kCid = QByteArray::fromHex("1a1b1c1d1e1f202122232425");
// Together with the two ids above it forms the folder part of a path, id/access/id. Remote builds
// it on disk and Page in the address, and the two must agree or the hosts find no file.
const QString kAccess = QStringLiteral("3f2e");

// Twelve bytes that differ only in the last one, which is n modulo 16 as two hex digits: Mid(10)
// ends in "aa0a". Numbers 16 apart give the same id, so Mid(99) equals Mid(3), and rows of one
// case need distinct remainders.
QByteArray Mid(int n) {
    return QByteArray::fromHex(QByteArray("a0a1a2a3a4a5a6a7a8a9aa") +
                               QByteArray::number(n % 16, 16).rightJustified(2, '0'));
}

// "host scheme r f bytes" of each logged request, in the order they arrived.
QStringList Sequence(QList<QJsonObject> requests) {
    // The list is a copy, so sorting it leaves the caller's untouched. The `seq` field decides the
    // order, not the place in the log.
    std::sort(requests.begin(), requests.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value("seq").toInt() < b.value("seq").toInt();
    });
    QStringList lines;
    // A second attempt from byte 50000 reads "0 https r1 f3 @50000". The text fields go in through
    // one multi-argument arg(), so a percent sign in a value cannot be taken for a placeholder.
    for (const QJsonObject& r : requests)
        lines << QStringLiteral("%1 %2 r%3 f%4 @%5")
                     .arg(r.value("host").toInt())
                     .arg(r.value("scheme").toString(), QueryField(r, "r"), QueryField(r, "f"),
                          QueryField(r, "bytes"));
    return lines;
}

// Text that is not valid JSON gives an empty rule list, so a typing error here shows up as hosts
// without faults and not as a parse error.
QJsonObject Faults(const char* rules) {
    return QJsonObject{{"rules", QJsonDocument::fromJson(rules).array()}};
}

// Keeps the event loop turning for a fixed time. It serves checks that something does not happen:
// without the turning loop the page's timers and replies could not act, and an unchanged request
// count would prove nothing.
bool ProcessFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return true;
}

// While it lives, no file of this process may grow past `bytes` (0: no change);
// a write beyond fails instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Returns with `set` still false, so the destructor leaves the limits alone.
        if (bytes == 0) return;
        getrlimit(RLIMIT_FSIZE, &old);
        // Ignored before the limit is lowered, because the signal's default action ends the
        // process. With it ignored, the write reports an error that the downloader can show.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old;
        // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
        // limit again without privileges.
        limit.rlim_cur = bytes;
        set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        if (set) setrlimit(RLIMIT_FSIZE, &old);
    }
    // A copy would put the old limit back when it dies, while the first object still relies on the
    // lower one.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old{};
    bool set = false;
};

} // namespace

// Qt Test creates one object for all cases, so state in the members carries over unless init()
// renews it.
class TestScheduler : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowEdges_data();
    void windowEdges();
    void windowOffAndClamped();
    void requestSequence_data();
    void requestSequence();
    void rowFailures_data();
    void rowFailures();
    void noProgressWaitsThenFails_data();
    void noProgressWaitsThenFails();
    void retryEveryFifteenSeconds();
    void pauseDuringRetryWaitEndsTheRow();
    void completeFiles_data();
    void completeFiles();
    void playbackHoldsTheFile();
    void learnerPauseOutlivesPlayback();
    void removeWhileFetching();
    void shutLetsGo();
    void pageNotesButtonsAndRows();

private:
    // A source file served by the hosts; returns its bytes.
    QByteArray Serve(const QByteArray& mid, int mediaSize, quint32 seed);
    // `faults` holds the rules for misbehaving replies, and `extra` adds arguments such as a rate
    // limit.
    std::unique_ptr<Standin> Hosts(const QJsonObject& faults = {}, const QStringList& extra = {});
    SDownloads::Options Quick();
    std::unique_ptr<SDownloads> Page(const Standin& hosts, SDownloads::Options options,
                                     bool courseKnown = true);
    // Where the page is expected to write. The `false` matches the one passed to Add, so both
    // speak of the same variant of the item.
    QString Local(const QByteArray& mid) const { return QDir(course).filePath(MediaFileName(mid, false)); }
    QString Remote(const QByteArray& mid) const {
        return QDir(root).filePath(QString::fromLatin1(kLid.toHex()) + "/" + kAccess + "/" +
                                   QString::fromLatin1(kCid.toHex()) + "/" + MediaFileName(mid, false));
    }

    // Filled in initTestCase and not in the constructor, so that a failure to set it up is
    // reported as a failed check.
    std::unique_ptr<LibraryFixture> library;
    EnglishCatalogue english;
    QString certs;
    QString root;   // what the hosts serve
    QString course; // the course's storage folder
    QDateTime now;  // the page's clock
};

// The order matters: the certificates must exist before the variable names their authority file,
// and the variable must be set before the trust is installed. A failed check here makes Qt Test
// skip the cases that follow.
void TestScheduler::initTestCase() {
    library = std::make_unique<LibraryFixture>();
    QVERIFY(library->Ok());
    QVERIFY(english.Install());
    certs = ScratchFolder(QStringLiteral("certs"));
    QVERIFY(Standin::MakeCertificates(certs));
    qputenv("SSL_CERT_FILE", QFile::encodeName(certs + QStringLiteral("/ca.pem")));
    QCOMPARE(InstallTlsTrust(), 1);
}

// Runs before each data row as well, so one row's files and list entries cannot make the next one
// look complete.
void TestScheduler::init() {
    QVERIFY(LibraryFixture::Exec(QStringLiteral("DELETE FROM downloads")));
    root = ScratchFolder(QStringLiteral("served"));
    course = ScratchFolder(QStringLiteral("course"));
    // Three in the morning lies inside the window of 1 to 7 that the cases open, so SetWindow(1,
    // 7) starts work without moving the clock.
    now = QDateTime(QDate(2026, 12, 16), QTime(3, 0));
    // Config is shared by the whole process and one case writes to it. A page takes its first
    // window from here, so it must read as off again.
    Config::Get().dlfrom = -1;
    Config::Get().dltill = 0;
}

// Runs after a failed case too. The pages and hosts are locals of the case and are gone by now, so
// nothing still writes to the folders.
void TestScheduler::cleanup() {
    QDir(root).removeRecursively();
    QDir(course).removeRecursively();
}

// The file is longer than `mediaSize`: it has 184 bytes more, so 150000 gives 150184 on disk.
// Cases pass the media size to Add but compare against all the returned bytes.
QByteArray TestScheduler::Serve(const QByteArray& mid, int mediaSize, quint32 seed) {
    const QByteArray bytes = MakeMediaFile(mid, mediaSize, seed);
    QDir().mkpath(QFileInfo(Remote(mid)).path());
    QFile file(Remote(mid));
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return bytes;
}

// Hosts 0 to 3 are up, so a 302, which names host 2, leads to a host that answers.
std::unique_ptr<Standin> TestScheduler::Hosts(const QJsonObject& faults, const QStringList& extra) {
    return std::make_unique<Standin>(
        root, faults,
        QStringList{"--hosts", "0-3", "--cert", certs + "/server.pem", "--key", certs + "/server.key"} +
            extra);
}

SDownloads::Options TestScheduler::Quick() {
    SDownloads::Options options;
    // Reads the member at each call, so assigning to `now` moves the page's clock. The page
    // notices at its next look, which the cases force with Schedule().
    options.clock = [this] { return now; };
    // Short waits keep the cases quick, but their relation counts: a stall must last longer than
    // the 1500 ms time-out to be cut off, and the fixed waits for "nothing more is asked" must
    // outlast the retry and idle waits.
    options.timing.retryMs = 200;
    options.timing.transferTimeoutMs = 1500;
    options.idleWaitMs = 300;
    return options;
}

std::unique_ptr<SDownloads> TestScheduler::Page(const Standin& hosts, SDownloads::Options options,
                                                bool courseKnown) {
    // Copied to a local so that the lookup holds the value and not a reference to the member.
    const QString folder = course;
    const QString prefix = hosts.Domain() + QString::fromLatin1(kLid.toHex()) + "/" + kAccess + "/" +
                           QString::fromLatin1(kCid.toHex()) + "/";
    SDownloads::CourseLookup lookup = [=](const QByteArray& lid,
                                          const QByteArray& cid) -> std::optional<DownloadSite> {
        // Any other pair of ids, or a case with `courseKnown` false, gets the answer of a course
        // that has been removed.
        if (!courseKnown || lid != kLid || cid != kCid) return std::nullopt;
        return DownloadSite{folder, QStringLiteral("127.0."), prefix};
    };
    // The page has no parent widget, so the unique_ptr is its only owner.
    return std::make_unique<SDownloads>(nullptr, lookup, options);
}

// ---- the night window ----

void TestScheduler::windowEdges_data() {
    QTest::addColumn<QTime>("at");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("till");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<QDateTime>("edge");
    const QDate today(2026, 12, 16);
    QTest::newRow("00:30 waits for 01:00:01")
        << QTime(0, 30) << 1 << 7 << false << QDateTime(today, QTime(1, 0, 1));
    QTest::newRow("03:00 inside until 07:00:01")
        << QTime(3, 0) << 1 << 7 << true << QDateTime(today, QTime(7, 0, 1));
    QTest::newRow("08:00 waits for tomorrow")
        << QTime(8, 0) << 1 << 7 << false << QDateTime(today.addDays(1), QTime(1, 0, 1));
    QTest::newRow("till 24 ends at midnight")
        << QTime(23, 0) << 20 << 24 << true << QDateTime(today.addDays(1), QTime(0, 0, 1));
}

void TestScheduler::windowEdges() {
    QFETCH(QTime, at);
    QFETCH(int, from);
    QFETCH(int, till);
    QFETCH(bool, inside);
    QFETCH(QDateTime, edge);
    const QByteArray source = Serve(Mid(1), 300000, 1);
    auto hosts = Hosts();
    QVERIFY(hosts->Running());
    now = QDateTime(QDate(2026, 12, 16), at);
    auto page = Page(*hosts, Quick());
    // Added while the window is still off, so the request count below starts from a page that has
    // had no chance to ask.
    QVERIFY(page->Add(kLid, kCid, Mid(1), false, 300000, QStringLiteral("one")));
    page->SetWindow(from, till);
    QCOMPARE(page->InWindow(), inside);
    QCOMPARE(page->NextEdge(), edge);
    // The timer looks again within a minute, never later than the edge.
    QVERIFY(page->TimerDelay() > 0 && page->TimerDelay() <= kWindowCheckMs);
    QCOMPARE(page->PauseIcon(),
             inside ? QStringLiteral(":/img/pause_on.svg") : QStringLiteral(":/img/pause.svg"));
    // The row outside the window must stay untouched first; the rows that start inside skip this
    // and go straight to the download.
    if (!inside) {
        ProcessFor(500);
        QCOMPARE(hosts->MediaRequests().size(), 0);
        // The clock reaches the edge: the timer's look opens the window.
        now = edge.addSecs(-1);
        page->Schedule();
        QVERIFY(page->InWindow());
    }
    QTRY_VERIFY_WITH_TIMEOUT(page->Rows().isEmpty(), 20000);
    QCOMPARE(FileDigest(Local(Mid(1))), QCryptographicHash::hash(source, QCryptographicHash::Sha256).toHex());
    // At the end of the window the scheduler stops and waits for the next start.
    now = page->NextEdge();
    page->Schedule();
    QVERIFY(!page->InWindow());
}

void TestScheduler::windowOffAndClamped() {
    Serve(Mid(1), 100000, 1);
    auto hosts = Hosts();
    // Stored hours beyond the day are clamped, and the window is set at start.
    Config::Get().dlfrom = 30;
    Config::Get().dltill = 50;
    auto page = Page(*hosts, Quick());
    // 30 is cut to 23 and 50 to 24. The inner parentheses keep the macro from splitting the braces
    // at the comma.
    QCOMPARE(page->Window(), (NightWindow{23, 24}));
    QVERIFY(page->NextEdge().isValid());
    QVERIFY(page->OffNote()->isHidden());
    QVERIFY(!page->PauseButton()->isHidden());

    page->SetWindow(-1, 0);
    QVERIFY(!page->OffNote()->isHidden());
    QVERIFY(page->PauseButton()->isHidden());
    QVERIFY(!page->InWindow());
    // With the window off there is no edge to wait for, and the delay reads -1.
    QCOMPARE(page->TimerDelay(), -1);
    // Adding still works while downloads are off: the row is listed and no request goes out.
    QVERIFY(page->Add(kLid, kCid, Mid(1), false, 100000, QStringLiteral("one")));
    ProcessFor(500);
    QCOMPARE(hosts->MediaRequests().size(), 0);
    QCOMPARE(page->Rows().size(), 1);
}

// ---- the request sequence ----

void TestScheduler::requestSequence_data() {
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QStringList>("sequence");
    QTest::newRow("first request: host 0, plain HTTP") << QByteArray("[]") << QStringList{"0 http r0 f3 @0"};
    QTest::newRow("302 names host 2, attempt 0")
        << QByteArray(R"([{"host": 0, "action": "status", "status": 302, "times": 1}])")
        << QStringList{"0 http r0 f3 @0", "2 http r0 f3 @0"};
    // `after` counts the bytes of one reply, not the position in the file. The first drop leaves
    // 50000 bytes, the second adds as many and leaves 100000, and the third attempt brings the
    // rest.
    QTest::newRow("failures: HTTPS on odd attempts, HTTP on even")
        << QByteArray(R"([{"host": 0, "action": "drop", "after": 50000, "times": 2}])")
        << QStringList{"0 http r0 f3 @0", "0 https r1 f3 @50000", "0 http r2 f3 @100000"};
    // The restart drops the 50000 bytes already fetched, so the offset returns to 0 and `r` to 0
    // while `f` changes from 3 to 0.
    QTest::newRow("400 truncates and restarts at host 0 with version 0")
        << QByteArray(R"([{"attempt": 0, "action": "drop", "after": 50000, "times": 1},
                         {"attempt": 1, "action": "status", "status": 400, "times": 1}])")
        << QStringList{"0 http r0 f3 @0", "0 https r1 f3 @50000", "0 http r0 f0 @0"};
    // The host stalls for four seconds, longer than the 1.5 second time-out, so the retry comes
    // from the time-out and not from the end of the reply.
    QTest::newRow("a stall times out and is retried")
        << QByteArray(R"([{"attempt": 0, "action": "stall", "after": 70000, "seconds": 4, "times": 1}])")
        << QStringList{"0 http r0 f3 @0", "0 https r1 f3 @70000"};
    QTest::newRow("a longer copy is cut at the full size")
        << QByteArray(R"([{"action": "longer", "extra": 65536}])") << QStringList{"0 http r0 f3 @0"};
    // Appending bytes from position 0 at position 50000 would spoil the file. The reply is
    // dropped, the 50000 bytes stay, and the row is later started afresh, which is why `r` is 0
    // again and not 2.
    QTest::newRow("a resume answered from byte 0 is refused")
        << QByteArray(R"([{"attempt": 0, "action": "drop", "after": 50000, "times": 1},
                         {"attempt": 1, "action": "from_start", "times": 1}])")
        << QStringList{"0 http r0 f3 @0", "0 https r1 f3 @50000", "0 http r0 f3 @50000"};
    // A clean end is no network failure, so it does not count as an attempt: the next request is
    // r0 at the new size.
    QTest::newRow("a short clean reply is asked again from its end")
        << QByteArray(R"([{"attempt": 0, "action": "short", "after": 40000, "times": 1}])")
        << QStringList{"0 http r0 f3 @0", "0 http r0 f3 @40000"};
}

void TestScheduler::requestSequence() {
    QFETCH(QByteArray, rules);
    QFETCH(QStringList, sequence);
    const QByteArray source = Serve(Mid(2), 400000, 2);
    auto hosts = Hosts(Faults(rules.constData()));
    QVERIFY(hosts->Running());
    auto page = Page(*hosts, Quick());
    page->SetWindow(1, 7);
    QVERIFY(page->Add(kLid, kCid, Mid(2), false, 400000, QStringLiteral("two")));
    // A row leaves the list once its file is complete, so an empty list is the sign that the
    // download has ended.
    QTRY_VERIFY_WITH_TIMEOUT(page->Rows().isEmpty(), 30000);
    // The file is whole and nothing lies beyond it.
    QCOMPARE(FileDigest(Local(Mid(2))), QCryptographicHash::hash(source, QCryptographicHash::Sha256).toHex());
    // The wait is for the hosts' log, which may lag behind the page. A missing request then fails
    // on the comparison and not by chance.
    QCOMPARE(Sequence(hosts->WaitMedia(sequence.size(), 10000)), sequence);
    QCOMPARE(LibraryFixture::Value(QStringLiteral("SELECT COUNT(*) FROM downloads")).toInt(), 0);
}

// ---- failures a row shows ----

void TestScheduler::rowFailures_data() {
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<int>("requests");
    const QByteArray none("[]");
    QTest::newRow("404: the status, icon only")
        << QByteArray(R"([{"action": "status", "status": 404}])") << "" << 404 << "" << 1;
    // The redirect that reaches the bound ends the row, so the number of requests is exactly
    // kMaxRedirects.
    QTest::newRow("redirects without end fail after a bound")
        << QByteArray(R"([{"action": "status", "status": 301}])") << "" << 301 << "" << kMaxRedirects;
    QTest::newRow("400 again and again fails with 400")
        << QByteArray(R"([{"action": "status", "status": 400}])") << "" << 400 << "" << kMaxRestarts;
    QTest::newRow("not enough free space")
        << none << "space" << 1 << "There was not enough disk space to save the file." << 0;
    QTest::newRow("the file cannot be opened")
        << none << "open" << 2 << "Error 5 occurred while opening the file." << 0;
    QTest::newRow("a write fails: no retry")
        << none << "write" << 3 << "Error 2 occurred while writing the file." << 1;
    QTest::newRow("the course is gone") << none << "nocourse" << kCourseMissing
                                        << "The course of this file is no longer in the library." << 0;
}

void TestScheduler::rowFailures() {
    QFETCH(QByteArray, rules);
    QFETCH(QString, setup);
    QFETCH(int, state);
    QFETCH(QString, tooltip);
    QFETCH(int, requests);
    // Both sources are written before the size limit below is set; the first is 300184 bytes and
    // could not be written under it.
    Serve(Mid(3), 300000, 3);
    const QByteArray good = Serve(Mid(4), 50000, 4);
    // The faults concern the failing file only.
    QJsonArray faults = QJsonDocument::fromJson(rules).array();
    for (QJsonValueRef rule : faults) {
        QJsonObject o = rule.toObject();
        // Ties each rule to the id of the failing file, so the good file added later is served
        // normally by the same hosts.
        o.insert("path", QString::fromLatin1(Mid(3).toHex()));
        // toObject() returned a copy, so the changed object has to be stored back into the array.
        rule = o;
    }
    auto hosts = Hosts(QJsonObject{{"rules", faults}});
    SDownloads::Options options = Quick();
    if (setup == "space")
        options.freeSpace = [](const QString& path) -> int64_t { return path.contains("aa03") ? 1000 : -1; };
    // A folder with the file's name stands in the way, so opening it for writing fails.
    if (setup == "open") QVERIFY(QDir().mkpath(Local(Mid(3))));
    // Files of this process may not grow past 100,000 bytes: the write that crosses it fails.
    FileSizeLimit limit(setup == "write" ? 100000 : 0);
    auto page = Page(*hosts, options, setup != "nocourse");
    page->SetWindow(1, 7);
    QVERIFY(page->Add(kLid, kCid, Mid(3), false, 300000, QStringLiteral("bad")));
    WDownload* row = page->Rows().first();
    QTRY_COMPARE_WITH_TIMEOUT(row->State(), state, 20000);
    // The worker must have let go of the failed row: it is either idle or busy with another.
    QVERIFY(!page->Worker().Busy() || page->Current() != row);
    QVERIFY(row->ErrorIcon());
    QVERIFY(!row->ErrorIcon()->isHidden());
    if (!tooltip.isEmpty()) QCOMPARE(row->ErrorIcon()->toolTip(), tooltip);
    QVERIFY(!page->ResetButton()->isHidden());
    QVERIFY(row->Spinner() && !row->Spinner()->Spinning());
    // A failed row stays put and is not asked again until Reset Errors.
    ProcessFor(800);
    QCOMPARE(hosts->MediaRequests().size(), requests);
    QCOMPARE(row->State(), state);
    QCOMPARE(page->Rows().size(), 1);
    // A screen reader hears the row's name and what went wrong.
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(row);
    QVERIFY(view);
    QCOMPARE(view->text(QAccessible::Name), QStringLiteral("bad"));
    QCOMPARE(view->text(QAccessible::Value), tooltip.isEmpty() ? QString::number(state) : tooltip);

    // A later row is not held up by the failed one.
    QVERIFY(page->Add(kLid, kCid, Mid(4), false, 50000, QStringLiteral("good")));
    // Without the course the good row cannot find its folder either, so only the other setups
    // expect it to finish. At 50184 bytes it also fits under the size limit of the write case.
    if (setup != "nocourse") {
        QTRY_COMPARE_WITH_TIMEOUT(page->Rows().size(), 1, 20000);
        QCOMPARE(FileDigest(Local(Mid(4))),
                 QCryptographicHash::hash(good, QCryptographicHash::Sha256).toHex());
    }
    // Reset Errors: every row waits again and the icon goes.
    page->SetPaused(true);
    page->ResetErrors();
    QCOMPARE(row->State(), 0);
    QVERIFY(row->ErrorIcon()->isHidden());
    QVERIFY(page->ResetButton()->isHidden());
}

// Both rows make the hosts answer without bringing the file forward. `rule` is only the inner part
// of a JSON object, and the case adds the path to it.
void TestScheduler::noProgressWaitsThenFails_data() {
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<int>("onDisk"); // bytes of the first file already in the course folder
    QTest::newRow("every reply ends cleanly without a byte") << QByteArray(R"("action": "short", "after": 0)")
                                                             << 0;
    // Its replies are refused (they would corrupt the file): they count the same.
    QTest::newRow("the host ignores the resume offset") << QByteArray(R"("action": "from_start")") << 50000;
}

void TestScheduler::noProgressWaitsThenFails() {
    QFETCH(QByteArray, rule);
    QFETCH(int, onDisk);
    const QByteArray first = Serve(Mid(5), 200000, 5);
    const QByteArray later = Serve(Mid(6), 100000, 6);
    if (onDisk > 0) {
        QFile local(Local(Mid(5)));
        QVERIFY(local.open(QIODevice::WriteOnly));
        QCOMPARE(local.write(first.left(onDisk)), qint64(onDisk));
    }
    // The hosts never bring the first file any further.
    auto hosts = Hosts(Faults(("[{\"path\": \"a0a1a2a3a4a5a6a7a8a9aa05\", " + rule + "}]").constData()));
    SDownloads::Options options = Quick();
    // Raised from 300 ms, so the waits stand out clearly against delays in the hosts' log and
    // leave the later row time to finish.
    options.idleWaitMs = 1000;
    auto page = Page(*hosts, options);
    page->SetWindow(1, 7);
    QVERIFY(page->Add(kLid, kCid, Mid(5), false, 200000, QStringLiteral("empty")));
    QVERIFY(page->Add(kLid, kCid, Mid(6), false, 100000, QStringLiteral("later")));
    WDownload* row = page->Rows().first();
    // The later row gets its turn while the first one waits.
    QTRY_COMPARE_WITH_TIMEOUT(page->Rows().size(), 1, 20000);
    QCOMPARE(page->Rows().first(), row);
    QCOMPARE(FileDigest(Local(Mid(6))), QCryptographicHash::hash(later, QCryptographicHash::Sha256).toHex());
    QTRY_COMPARE_WITH_TIMEOUT(row->State(), kNoProgress, 20000);
    QCOMPARE(row->ErrorIcon()->toolTip(),
             QStringLiteral("The download hosts did not send the rest of the file."));
    // Requests for the other file are left out, so that the count and the gaps concern the stuck
    // row only.
    QList<QJsonObject> asked;
    for (const QJsonObject& r : hosts->MediaRequests())
        if (r.value("path").toString().contains("a0a1a2a3a4a5a6a7a8a9aa05")) asked << r;
    // Each fruitless reply counts once, and the one that reaches kMaxIdleEnds turns the row into a
    // failure.
    QCOMPARE(asked.size(), kMaxIdleEnds);
    // Each end without progress waited before the row was asked again (the hosts
    // note arrivals a little late under load, never early).
    std::sort(asked.begin(), asked.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value("seq").toInt() < b.value("seq").toInt();
    });
    for (int i = 1; i < asked.size(); ++i)
        QVERIFY2(
            asked[i].value("arrived").toDouble() - asked[i - 1].value("arrived").toDouble() >= 0.8,
            qPrintable(QString::number(i) + " " + Sequence(hosts->MediaRequests()).join(", ") + " " +
                       QJsonDocument(QJsonArray{asked[i - 1], asked[i]}).toJson(QJsonDocument::Compact)));
    // What was on disk is kept as it was.
    QCOMPARE(FileDigest(Local(Mid(5))),
             QCryptographicHash::hash(first.left(onDisk), QCryptographicHash::Sha256).toHex());
}

void TestScheduler::retryEveryFifteenSeconds() {
    const QByteArray source = Serve(Mid(7), 200000, 7);
    auto hosts = Hosts(Faults(R"([{"attempt": 0, "action": "drop", "after": 30000, "times": 1}])"));
    SDownloads::Options options = Quick();
    // Brings back the default retry wait and time-out, while the clock and the short idle wait
    // from Quick() stay.
    options.timing = SDownloader::Timing(); // the program's own waits
    auto page = Page(*hosts, options);
    page->SetWindow(1, 7);
    QVERIFY(page->Add(kLid, kCid, Mid(7), false, 200000, QStringLiteral("seven")));
    QTRY_VERIFY_WITH_TIMEOUT(page->Rows().isEmpty(), 25000);
    QList<QJsonObject> requests = hosts->WaitMedia(2);
    QCOMPARE(Sequence(requests), (QStringList{"0 http r0 f3 @0", "0 https r1 f3 @30000"}));
    std::sort(requests.begin(), requests.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value("seq").toInt() < b.value("seq").toInt();
    });
    const double gap = requests[1].value("arrived").toDouble() - requests[0].value("arrived").toDouble();
    // The gap contains the time for the first 30000 bytes as well as the wait, so the upper bound
    // is looser than the lower one.
    QVERIFY2(gap >= 14.9 && gap < 17.0, qPrintable(QString::number(gap)));
    QCOMPARE(FileDigest(Local(Mid(7))), QCryptographicHash::hash(source, QCryptographicHash::Sha256).toHex());
}

void TestScheduler::pauseDuringRetryWaitEndsTheRow() {
    const QByteArray source = Serve(Mid(8), 200000, 8);
    auto hosts = Hosts(Faults(R"([{"attempt": 0, "action": "drop", "after": 30000, "times": 1}])"));
    SDownloads::Options options = Quick();
    // Far longer than the 2 second limits below, so the row can end in time only if the pause
    // breaks off the wait.
    options.timing.retryMs = 15000;
    auto page = Page(*hosts, options);
    page->SetWindow(1, 7);
    QVERIFY(page->Add(kLid, kCid, Mid(8), false, 200000, QStringLiteral("eight")));
    WDownload* row = page->Rows().first();
    QTRY_COMPARE_WITH_TIMEOUT(hosts->MediaRequests().size(), 1, 10000);
    // Once the 30000 bytes are on disk the first reply has been cut, and what follows is the wait
    // for the retry.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(Local(Mid(8))).size(), qint64(30000), 5000);
    ProcessFor(300); // inside the wait
    // A row that waits for its retry still occupies the worker, and that is why the pause has to
    // reach it.
    QVERIFY(page->Worker().Busy());
    QElapsedTimer clock;
    clock.start();
    page->SetPaused(true);
    // The row ends at once: the file is closed, the worker idle, the row no longer spins.
    QTRY_VERIFY_WITH_TIMEOUT(!page->Worker().Busy(), 2000);
    // -1 is the state of a row that ended without an error to show.
    QTRY_COMPARE_WITH_TIMEOUT(row->State(), -1, 2000);
    QVERIFY(clock.elapsed() < 3000);
    QVERIFY(!row->Spinner()->Spinning());
    QCOMPARE(page->PauseIcon(), QStringLiteral(":/img/play_on.svg"));
    // A later pause request does not wait for anything either.
    page->Hold(Mid(8));
    page->Release();
    QCOMPARE(Sequence(hosts->MediaRequests()), QStringList{"0 http r0 f3 @0"});
    // Download again: from the file's size.
    page->SetPaused(false);
    QTRY_VERIFY_WITH_TIMEOUT(page->Rows().isEmpty(), 10000);
    // The second request is r0 over plain HTTP and not r1 over HTTPS: the pause ended the run, so
    // counting starts anew, with the offset taken from the file.
    QCOMPARE(Sequence(hosts->WaitMedia(2)), (QStringList{"0 http r0 f3 @0", "0 http r0 f3 @30000"}));
    QCOMPARE(FileDigest(Local(Mid(8))), QCryptographicHash::hash(source, QCryptographicHash::Sha256).toHex());
}

// ---- complete files ----

void TestScheduler::completeFiles_data() {
    QTest::addColumn<int>("onDisk"); // bytes of the source already in the course folder
    QTest::addColumn<QStringList>("sequence");
    // The file on disk has 184 bytes more than the media size given to Add. With all 150184 there
    // the row goes without a request; with 150000 the last 184 are still fetched.
    QTest::newRow("complete: removed at once, nothing asked") << 184 + 150000 << QStringList();
    QTest::newRow("media size alone is not complete") << 150000 << QStringList{"0 http r0 f3 @150000"};
}

void TestScheduler::completeFiles() {
    QFETCH(int, onDisk);
    QFETCH(QStringList, sequence);
    const QByteArray source = Serve(Mid(9), 150000, 9);
    {
        // The inner block closes the file, so its bytes are written out before a page looks at its
        // size.
        QFile local(Local(Mid(9)));
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.write(source.left(onDisk));
    }
    auto hosts = Hosts();
    auto page = Page(*hosts, Quick());
    page->SetWindow(1, 7);
    QVERIFY(page->Add(kLid, kCid, Mid(9), false, 150000, QStringLiteral("nine")));
    QTRY_VERIFY_WITH_TIMEOUT(page->Rows().isEmpty(), 10000);
    QVERIFY(!page->EmptyNote()->isHidden());
    // Gives a stray request time to show up after the row has gone.
    ProcessFor(300);
    QCOMPARE(Sequence(hosts->MediaRequests()), sequence);
    QCOMPARE(FileDigest(Local(Mid(9))), QCryptographicHash::hash(source, QCryptographicHash::Sha256).toHex());
}

// ---- playback and the learner ----

void TestScheduler::playbackHoldsTheFile() {
    const QByteArray played = Serve(Mid(10), 1000000, 10);
    const QByteArray other = Serve(Mid(11), 100000, 11);
    // The hosts send slowly, so the first file is still incomplete when Hold comes.
    auto hosts = Hosts({}, {"--rate", "400000"});
    auto page = Page(*hosts, Quick());
    page->SetWindow(1, 7);
    QVERIFY(page->Add(kLid, kCid, Mid(10), false, 1000000, QStringLiteral("played")));
    QVERIFY(page->Add(kLid, kCid, Mid(11), false, 100000, QStringLiteral("other")));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(Local(Mid(10))).size() > 200000, 10000);

    // The item is selected: Hold returns once the worker has let go of its file.
    page->Hold(Mid(10));
    // Checked with no event loop turn after Hold, because the player may open the file as soon as
    // Hold returns.
    QVERIFY(!page->Worker().Busy());
    const qint64 held = QFileInfo(Local(Mid(10))).size();
    QVERIFY(held < 184 + 1000000);
    // The learner asks for downloading while the item plays: other files come,
    // never the one the item holds.
    page->SetPaused(false);
    QTRY_COMPARE_WITH_TIMEOUT(page->Rows().size(), 1, 10000);
    QCOMPARE(FileDigest(Local(Mid(11))), QCryptographicHash::hash(other, QCryptographicHash::Sha256).toHex());
    ProcessFor(300);
    QCOMPARE(QFileInfo(Local(Mid(10))).size(), held);
    QVERIFY(!page->Worker().Busy());

    // The player's streaming source appends to the file meanwhile.
    {
        QFile local(Local(Mid(10)));
        QVERIFY(local.open(QIODevice::Append));
        // Continues exactly at `held`, so the file stays a correct beginning of the source, only
        // 100000 bytes longer.
        local.write(played.mid(held, 100000));
    }
    // The item closes; its file is free only a little later.
    QElapsedTimer clock;
    clock.start();
    // The function tells the page when the file is free; here that is after 200 ms. The check
    // after 100 ms shows that the worker does not start before it says so.
    page->Release([&clock] { return clock.elapsed() > 200; });
    ProcessFor(100);
    QVERIFY(!page->Worker().Busy());
    QTRY_VERIFY_WITH_TIMEOUT(page->Rows().isEmpty(), 20000);
    QCOMPARE(FileDigest(Local(Mid(10))),
             QCryptographicHash::hash(played, QCryptographicHash::Sha256).toHex());
    const QStringList sequence = Sequence(hosts->WaitMedia(3));
    // The offset includes the player's 100000 bytes, so the size is read afresh at the resume and
    // not remembered from before the hold.
    QCOMPARE(sequence.last(), QStringLiteral("0 http r0 f3 @%1").arg(held + 100000));
}

void TestScheduler::learnerPauseOutlivesPlayback() {
    Serve(Mid(12), 100000, 12);
    auto hosts = Hosts();
    auto page = Page(*hosts, Quick());
    page->SetWindow(1, 7);
    page->SetPaused(true);
    QVERIFY(page->Add(kLid, kCid, Mid(12), false, 100000, QStringLiteral("twelve")));
    // The held id belongs to no row here. What counts is that the Release after it ends only the
    // playback hold and leaves the learner's pause in force.
    page->Hold(Mid(99));
    page->Release();
    ProcessFor(500);
    QVERIFY(page->LearnerPaused());
    QCOMPARE(hosts->MediaRequests().size(), 0);
    QCOMPARE(page->PauseIcon(), QStringLiteral(":/img/play_on.svg"));
    // The same row now downloads, so it was the pause that kept it back and not the hosts.
    page->TogglePaused();
    QTRY_VERIFY_WITH_TIMEOUT(page->Rows().isEmpty(), 10000);
}

void TestScheduler::removeWhileFetching() {
    Serve(Mid(13), 1000000, 13);
    const QByteArray next = Serve(Mid(14), 100000, 14);
    auto hosts = Hosts({}, {"--rate", "300000"});
    auto page = Page(*hosts, Quick());
    page->SetWindow(1, 7);
    QVERIFY(page->Add(kLid, kCid, Mid(13), false, 1000000, QStringLiteral("removed")));
    QVERIFY(page->Add(kLid, kCid, Mid(14), false, 100000, QStringLiteral("next")));
    WDownload* first = page->Rows().first();
    WDownload* second = page->Rows().last();
    // The percentage is cut, so leaving "0%" means that at least one hundredth of the file has
    // arrived and the removal hits a running transfer.
    QTRY_VERIFY_WITH_TIMEOUT(!first->Progress().isEmpty() && first->Progress() != "0%", 10000);
    // The row may be destroyed by this click, so `first` is not used after it.
    first->DeleteButton()->click();
    QCOMPARE(page->Rows(), QList<WDownload*>{second});
    // The entry leaves the database together with the row; the one that remains belongs to the
    // second file.
    QCOMPARE(LibraryFixture::Value(QStringLiteral("SELECT COUNT(*) FROM downloads")).toInt(), 1);
    // The reports of the removed row that are still on their way touch no other row.
    QTRY_VERIFY_WITH_TIMEOUT(page->Rows().isEmpty(), 10000);
    QCOMPARE(FileDigest(Local(Mid(14))), QCryptographicHash::hash(next, QCryptographicHash::Sha256).toHex());
    QVERIFY(!page->EmptyNote()->isHidden());
}

// The program closes: the worker lets go of the file at once, nothing more is asked
// of the hosts, the row stays listed, and the next page goes on from the file's size.
void TestScheduler::shutLetsGo() {
    const QByteArray bytes = Serve(Mid(15), 1000000, 15);
    auto hosts = Hosts({}, {"--rate", "300000"});
    {
        auto page = Page(*hosts, Quick());
        page->SetWindow(1, 7);
        QVERIFY(page->Add(kLid, kCid, Mid(15), false, 1000000, QStringLiteral("closing")));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(Local(Mid(15))).size() > 100000, 10000);
        // The worker is idle when Shut returns, without a turn of the event loop, so the size read
        // next is final.
        page->Shut();
        QVERIFY(page->IsShut());
        QVERIFY(!page->Worker().Busy());
        const qint64 kept = QFileInfo(Local(Mid(15))).size();
        // Called on purpose after Shut: neither may start the row that is still listed.
        page->Next();
        page->Schedule();
        // The cut reply is logged once the host notices; nothing is asked after it.
        QTest::qWait(500);
        // Counted after half a second, once the cut reply has reached the log. A further second
        // then has to leave both the count and the file as they are.
        const int asked = hosts->Requests().size();
        QTest::qWait(1000);
        QCOMPARE(QFileInfo(Local(Mid(15))).size(), kept);
        QCOMPARE(hosts->Requests().size(), asked);
        QCOMPARE(page->Rows().size(), 1);
    }
    // The first page is gone at the end of its block, and its row must still be in the database.
    QCOMPARE(LibraryFixture::Value(QStringLiteral("SELECT COUNT(*) FROM downloads")).toInt(), 1);
    const qint64 kept = QFileInfo(Local(Mid(15))).size();
    // No Add here: this page gets its row from the stored list alone.
    auto page = Page(*hosts, Quick());
    page->SetWindow(1, 7);
    QTRY_VERIFY_WITH_TIMEOUT(page->Rows().isEmpty(), 20000);
    QCOMPARE(FileDigest(Local(Mid(15))), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    bool resumed = false;
    for (const QJsonObject& r : hosts->Requests())
        if (QueryField(r, "bytes").toLongLong() == kept) resumed = true;
    QVERIFY(resumed);
}

// ---- the page ----

void TestScheduler::pageNotesButtonsAndRows() {
    auto hosts = Hosts();
    // Stored before the page exists, so the row below shows that a page loads its list when it is
    // built. The id of 0 is a placeholder, and Add returns the real one.
    QVERIFY(DownloadStore::Add(
                DownloadEntry{0, kLid, kCid, Mid(15), true, 5000,
                              QStringLiteral("A rather long lesson name that cannot fit in the row")}) > 0);
    auto page = Page(*hosts, Quick());
    QCOMPARE(page->Rows().size(), 1);
    QVERIFY(page->EmptyNote()->isHidden());
    QVERIFY(!page->OffNote()->isHidden()); // night download is off
    QVERIFY(page->ResetButton()->isHidden());
    QCOMPARE(page->ResetButton()->accessibleName(), QStringLiteral("Reset Errors"));
    QCOMPARE(page->PauseButton()->accessibleName(), QStringLiteral("Pause/Download"));
    QCOMPARE(page->HelpButton()->accessibleName(), QStringLiteral("Download Help"));
    WDownload* row = page->Rows().first();
    QVERIFY(row->Entry().low);
    QCOMPARE(row->NameLabel()->toolTip(),
             QStringLiteral("A rather long lesson name that cannot fit in the row"));
    // The shown name is shortened with an ellipsis to fit 200 pixels, and the full name remains in
    // the tooltip.
    QVERIFY(row->NameLabel()->text().endsWith(QChar(0x2026)));
    QVERIFY(row->NameLabel()->fontMetrics().horizontalAdvance(row->NameLabel()->text()) <= 200);
    QCOMPARE(row->DeleteButton()->accessibleName(), QStringLiteral("Download Delete"));
    // The same item and variant cannot be listed twice.
    QVERIFY(!page->Add(kLid, kCid, Mid(15), true, 5000, QStringLiteral("again")));
    QCOMPARE(page->Rows().size(), 1);
    // Icons of the pause button outside and inside the window.
    now = QDateTime(QDate(2026, 12, 16), QTime(12, 0));
    page->SetWindow(1, 7);
    QCOMPARE(page->PauseIcon(), QStringLiteral(":/img/pause.svg"));
    // The icon carries two facts: pause or play for the learner's choice, and the "_on" form for
    // being inside the window. The pause also keeps the page from asking for this row once the
    // clock reaches 02:00, as no file is served for it.
    page->SetPaused(true);
    QCOMPARE(page->PauseIcon(), QStringLiteral(":/img/play.svg"));
    now = QDateTime(QDate(2026, 12, 16), QTime(2, 0));
    page->Schedule();
    QCOMPARE(page->PauseIcon(), QStringLiteral(":/img/play_on.svg"));
    // A type 2 failure with file error 5.
    row->ShowError(2, 5);
    QCOMPARE(row->ErrorIcon()->toolTip(), QStringLiteral("Error 5 occurred while opening the file."));
    // A status has no text of its own, so the tooltip of the earlier failure stays.
    row->ShowError(404, 0);
    QCOMPARE(row->ErrorIcon()->toolTip(), QStringLiteral("Error 5 occurred while opening the file."));
    row->DeleteButton()->click();
    QVERIFY(page->Rows().isEmpty());
    QVERIFY(!page->EmptyNote()->isHidden());
    QCOMPARE(LibraryFixture::Value(QStringLiteral("SELECT COUNT(*) FROM downloads")).toInt(), 0);
}

// The page is made of widgets and works through timers and replies, so a full application object
// with an event loop is needed.
QTEST_MAIN(TestScheduler)
#include "tst_scheduler.moc"
