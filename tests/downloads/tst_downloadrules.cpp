// The download scheduler's pure rules: the night window's hours and edges, the
// request addresses, the progress text and what the end of a reply leads to.
#include "downloads/DownloadRules.h"

#include <QTest>

// Tables drive the checks: a `_data` slot fills the rows, and Qt Test runs the slot of the same
// name once per row, which fetches the columns by name and compares the rule's result with the
// wanted one. Time, counters and the outcome of a reply all come in as arguments, so no clock,
// network or file takes part. The column names and types must agree between the two slots of a
// pair, because QFETCH looks them up at run time. The window rows pass through ClampWindow before
// WindowAt, so the two are also tested together.
class TestDownloadRules : public QObject {
    Q_OBJECT
private slots:
    void clampWindow_data();
    void clampWindow();
    void windowAt_data();
    void windowAt();
    void checkDelay_data();
    void checkDelay();
    void urls_data();
    void urls();
    void progress_data();
    void progress();
    void afterReply_data();
    void afterReply();
};

// A negative start becomes -1, which means off. A start past the day is cut to 23, and the end is
// held between one hour after the start and 24: 5 to 3 gives 5 to 6, and 30 to 40 gives 23 to 24.
// With the window off the end is still raised to at least 1, while a usable end such as 5 is kept.
void TestDownloadRules::clampWindow_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("till");
    QTest::addColumn<int>("wantFrom");
    QTest::addColumn<int>("wantTill");
    QTest::newRow("off") << -1 << 0 << -1 << 1;
    QTest::newRow("any negative is off") << -7 << 5 << -1 << 5;
    QTest::newRow("plain") << 1 << 7 << 1 << 7;
    QTest::newRow("till 24") << 1 << 24 << 1 << 24;
    QTest::newRow("from 23 till 24") << 23 << 24 << 23 << 24;
    QTest::newRow("from beyond the day") << 30 << 40 << 23 << 24;
    QTest::newRow("till before from") << 5 << 3 << 5 << 6;
    QTest::newRow("till equal to from") << 5 << 5 << 5 << 6;
    QTest::newRow("till beyond midnight") << 2 << 99 << 2 << 24;
    QTest::newRow("stored till 0 with a from") << 0 << 0 << 0 << 1;
}

void TestDownloadRules::clampWindow() {
    QFETCH(int, from);
    QFETCH(int, till);
    QFETCH(int, wantFrom);
    QFETCH(int, wantTill);
    const NightWindow w = ClampWindow(from, till);
    QCOMPARE(w.from, wantFrom);
    QCOMPARE(w.till, wantTill);
    // Off must follow from the start alone, whatever end is stored beside it.
    QCOMPARE(w.Off(), wantFrom < 0);
}

// The start hour belongs to the window and the end hour does not: with 1 to 7, 01:00:00 is inside
// and 07:00:00 is outside. The edge is the next change plus one second, so a look at the edge
// itself already lies past the change.
void TestDownloadRules::windowAt_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("till");
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<QString>("edge");
    const QString day = QStringLiteral("2026-12-16T");
    QTest::newRow("before the start") << 1 << 7 << day + "00:30:00" << false << day + "01:00:01";
    QTest::newRow("inside") << 1 << 7 << day + "03:00:00" << true << day + "07:00:01";
    QTest::newRow("after the end") << 1 << 7 << day + "08:00:00" << false << "2026-12-17T01:00:01";
    QTest::newRow("at the start") << 1 << 7 << day + "01:00:00" << true << day + "07:00:01";
    // Here `now` equals the edge of the start that has just passed. The answer must be the end of
    // the window, or a timer set from it would find no time left to wait.
    QTest::newRow("one second after the start") << 1 << 7 << day + "01:00:01" << true << day + "07:00:01";
    QTest::newRow("at the end") << 1 << 7 << day + "07:00:00" << false << "2026-12-17T01:00:01";
    QTest::newRow("at the end's edge") << 1 << 7 << day + "07:00:01" << false << "2026-12-17T01:00:01";
    QTest::newRow("till 24 late") << 22 << 24 << day + "23:59:59" << true << "2026-12-17T00:00:01";
    QTest::newRow("till 24 at midnight")
        << 22 << 24 << "2026-12-17T00:00:00" << false << "2026-12-17T22:00:01";
    // A window of 0 to 24 has no outside hours, yet it still gets an edge just after midnight.
    QTest::newRow("whole day") << 0 << 24 << day + "12:00:00" << true << "2026-12-17T00:00:01";
    QTest::newRow("last day of the year")
        << 1 << 7 << "2026-12-31T09:00:00" << false << "2027-01-01T01:00:01";
}

void TestDownloadRules::windowAt() {
    QFETCH(int, from);
    QFETCH(int, till);
    QFETCH(QString, now);
    QFETCH(bool, inside);
    QFETCH(QString, edge);
    // The texts carry no zone, so Qt reads both `now` and the wanted edge as local time.
    const WindowTiming t = WindowAt(QDateTime::fromString(now, Qt::ISODate), ClampWindow(from, till));
    QCOMPARE(t.inside, inside);
    QCOMPARE(t.edge, QDateTime::fromString(edge, Qt::ISODate));
}

// The delay is the time to the edge in milliseconds, held between 0 and one minute. From 00:30:00
// to 01:00:01 there are 1,801 seconds, so 60000 is returned; an edge four seconds in the past
// gives 0 and not a negative delay.
void TestDownloadRules::checkDelay_data() {
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<int>("delay");
    QTest::newRow("edge far ahead: a minute") << "2026-12-16T00:30:00"
                                              << "2026-12-16T01:00:01" << 60000;
    QTest::newRow("edge within the minute") << "2026-12-16T01:00:00"
                                            << "2026-12-16T01:00:01" << 1000;
    QTest::newRow("edge passed") << "2026-12-16T01:00:05"
                                 << "2026-12-16T01:00:01" << 0;
}

void TestDownloadRules::checkDelay() {
    QFETCH(QString, now);
    QFETCH(QString, edge);
    QFETCH(int, delay);
    QCOMPARE(
        WindowCheckDelay(QDateTime::fromString(now, Qt::ISODate), QDateTime::fromString(edge, Qt::ISODate)),
        delay);
}

// The attempt's parity picks the scheme, and its number goes into `r`. The version goes into `f`
// and the offset into `bytes`, while `v=33` is the same in all rows.
void TestDownloadRules::urls_data() {
    QTest::addColumn<int>("host");
    QTest::addColumn<int>("attempt");
    QTest::addColumn<int>("version");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QString>("url");
    const QString path = QStringLiteral(".1:4000/0a0b/3f/0c0d/0102L.mova");
    QTest::newRow("first request: host 0, plain")
        << 0 << 0 << 3 << qint64(0) << "http://127.0.0" + path + "?r=0&f=3&v=33&bytes=0";
    QTest::newRow("odd attempt: HTTPS")
        << 0 << 1 << 3 << qint64(5000) << "https://127.0.0" + path + "?r=1&f=3&v=33&bytes=5000";
    QTest::newRow("even attempt: plain")
        << 0 << 2 << 1 << qint64(5000) << "http://127.0.0" + path + "?r=2&f=1&v=33&bytes=5000";
    QTest::newRow("redirected host") << 2 << 0 << 3 << qint64(184)
                                     << "http://127.0.2" + path + "?r=0&f=3&v=33&bytes=184";
    // 5,000,000,000 does not fit in 32 bits, which is why the offset is a qint64 all the way.
    QTest::newRow("large offset") << 11 << 3 << 0 << qint64(5000000000)
                                  << "https://127.0.11" + path + "?r=3&f=0&v=33&bytes=5000000000";
}

void TestDownloadRules::urls() {
    QFETCH(int, host);
    QFETCH(int, attempt);
    QFETCH(int, version);
    QFETCH(qint64, offset);
    QFETCH(QString, url);
    const QString base = DownloadUrlBase(QStringLiteral("127.0."), QStringLiteral(".1:4000/0a0b/3f/0c0d/"),
                                         QStringLiteral("0102L.mova"));
    // The base keeps two open places: %1 takes the "s" of HTTPS or nothing, and %2 the host
    // number. One base therefore serves every host and attempt of a file.
    QCOMPARE(base, QStringLiteral("http%1://127.0.%2.1:4000/0a0b/3f/0c0d/0102L.mova"));
    QCOMPARE(ScheduledUrl(base, host, attempt, version, offset), url);
}

// The percentage is cut, not rounded, so 100% appears only for a whole file: 0.99999 gives 99%.
// Negative fractions are raised to 0.
void TestDownloadRules::progress_data() {
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0%";
    QTest::newRow("truncated, not rounded") << 0.379 << "37%";
    QTest::newRow("just below whole") << 0.99999 << "99%";
    QTest::newRow("whole") << 1.0 << "100%";
    QTest::newRow("below zero") << -0.5 << "0%";
}

void TestDownloadRules::progress() {
    QFETCH(double, fraction);
    QFETCH(QString, text);
    QCOMPARE(ProgressText(fraction), text);
}

// Redirects take the host from the status, as in 302 - 300 = host 2, even when a network error
// comes with it. A status of 404 or 503 ends the row with that status as its code, while a network
// failure without such a status is retried. A code of -1 means that no error is to be shown.
void TestDownloadRules::afterReply_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("writeFailed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("redirects");
    QTest::addColumn<int>("restarts");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("host");
    QTest::addColumn<int>("code");
    // The kinds are kept as int because the `kind` column is an int and needs no metatype of its
    // own.
    const int finish = ReplyStep::Finish, redirect = ReplyStep::Redirect, retry = ReplyStep::Retry,
              restart = ReplyStep::Restart;
    QTest::newRow("302 without a network error")
        << 0 << 302 << false << false << false << 0 << 0 << redirect << 2 << -1;
    QTest::newRow("302 with one") << 99 << 302 << false << false << false << 0 << 0 << redirect << 2 << -1;
    QTest::newRow("300: host 0") << 0 << 300 << false << false << false << 3 << 0 << redirect << 0 << -1;
    // The counter holds the redirects already followed. With kMaxRedirects - 1 behind it, this
    // reply reaches the bound and ends the row with its own status; the 400 row below does the
    // same with kMaxRestarts.
    QTest::newRow("redirects without end")
        << 0 << 301 << false << false << false << kMaxRedirects - 1 << 0 << finish << 0 << 301;
    QTest::newRow("400 restarts") << 302 << 400 << false << false << false << 0 << 0 << restart << 0 << -1;
    QTest::newRow("400 again and again")
        << 302 << 400 << false << false << false << 0 << kMaxRestarts - 1 << finish << 0 << 400;
    QTest::newRow("404 fails") << 203 << 404 << false << false << false << 0 << 0 << finish << 0 << 404;
    QTest::newRow("503 fails") << 403 << 503 << false << false << false << 0 << 0 << finish << 0 << 503;
    QTest::newRow("network failure") << 2 << 0 << false << false << false << 0 << 0 << retry << 0 << -1;
    QTest::newRow("time-out mid-body") << 4 << 200 << false << false << false << 0 << 0 << retry << 0 << -1;
    QTest::newRow("TLS failure") << 6 << 0 << false << false << false << 0 << 0 << retry << 0 << -1;
    // The rows with error 5 show that the flags outrank the network error: refused, failed and
    // complete replies all finish, where the error alone could lead to another attempt.
    QTest::newRow("refused length: ends without a code, counted as no progress")
        << 5 << 200 << false << true << false << 0 << 0 << finish << 0 << -1;
    QTest::newRow("refused, cut off by the abort") << 5 << 0 << false << true << false << 0 << 0 << finish
                                                   << 0 << -1;
    QTest::newRow("write failed: type 3, not a retry")
        << 5 << 200 << true << false << false << 0 << 0 << finish << 0 << 3;
    QTest::newRow("complete, cut off after the total")
        << 5 << 200 << false << false << true << 0 << 0 << finish << 0 << -1;
    // Finishing without a code does not say that the file is whole. The caller has to compare
    // sizes itself.
    QTest::newRow("clean but short") << 0 << 200 << false << false << false << 0 << 0 << finish << 0 << -1;
}

void TestDownloadRules::afterReply() {
    QFETCH(int, error);
    QFETCH(int, status);
    QFETCH(bool, writeFailed);
    QFETCH(bool, refused);
    QFETCH(bool, complete);
    QFETCH(int, redirects);
    QFETCH(int, restarts);
    QFETCH(int, kind);
    QFETCH(int, host);
    QFETCH(int, code);
    ReplyEnd end;
    end.networkError = error;
    end.status = status;
    end.writeFailed = writeFailed;
    end.refused = refused;
    end.complete = complete;
    end.redirects = redirects;
    end.restarts = restarts;
    const ReplyStep step = AfterReply(end);
    QCOMPARE(int(step.kind), kind);
    QCOMPARE(step.host, host);
    QCOMPARE(step.error, code);
}

// The rules need no event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestDownloadRules)
#include "tst_downloadrules.moc"
