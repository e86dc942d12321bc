// Pure rules of the streaming source: host list, shuffle, host numbers, request URL,
// time-out and retry waits, the restart limit and which replies are appended.
#include "engine/stream/Downloader.h"

#include <QtTest>

#include <deque>

// QVariant has to carry a std::vector<int> for QTest::addColumn and QFETCH, and Qt knows that type
// only once it is declared here, at global scope.
Q_DECLARE_METATYPE(std::vector<int>)

class TestStreamRules : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls each _data slot first, then runs the slot of the same name once per row. Bit n
    // of the mask stands for host n: 0x88 is binary 1000 1000, so bits 3 and 7 give {3, 7}, in
    // ascending order.
    void hostsFromMask_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<std::vector<int>>("hosts");
        QTest::newRow("zero is host 0") << 0 << std::vector<int>{0};
        // The sign has to be handled before the bits are read: in two's complement -5 has every
        // bit from 0 to 9 set except bit 2, which would otherwise yield nine hosts.
        QTest::newRow("negative is host 0") << -5 << std::vector<int>{0};
        QTest::newRow("one") << 1 << std::vector<int>{0};
        QTest::newRow("3 and 7") << 0x88 << std::vector<int>{3, 7};
        // 0x400 and 0x800 are bits 10 and 11, outside the host range 0 to 9, so only bit 1 counts.
        QTest::newRow("bits above 9 ignored") << (0x400 | 0x800 | 0x2) << std::vector<int>{1};
        QTest::newRow("all ten") << 0x3ff << std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    }
    void hostsFromMask() {
        QFETCH(int, mask);
        QFETCH(std::vector<int>, hosts);
        QCOMPARE(HostsFromMask(mask), hosts);
    }

    // The draws are fixed, so the result of the shuffle can be worked out by hand. The row with
    // three hosts: 3 * 0x10000000 / 2^32 is below 1, so index 2 swaps with index 0 and {1, 2, 4}
    // becomes {4, 2, 1}; the second draw gives j = 1, which leaves index 1 where it is.
    void shuffle_data() {
        QTest::addColumn<std::vector<int>>("hosts");
        QTest::addColumn<QList<quint32>>("draws");
        QTest::addColumn<std::vector<int>>("shuffled");
        // n = 1: j = floor(2 * r / 2^32): r below 2^31 swaps with 0, above keeps.
        QTest::newRow("two, low draw swaps")
            << std::vector<int>{3, 7} << QList<quint32>{0x7fffffff} << std::vector<int>{7, 3};
        // 0x80000000 is the smallest draw that keeps the order: 2 * 2^31 / 2^32 is exactly 1. One
        // less, as in the row above, gives 0 and swaps.
        QTest::newRow("two, high draw keeps")
            << std::vector<int>{3, 7} << QList<quint32>{0x80000000} << std::vector<int>{3, 7};
        // n = 2 then n = 1: j = floor(3 * r / 2^32) = 0, then j = floor(2 * r / 2^32) = 1.
        QTest::newRow("three") << std::vector<int>{1, 2, 4} << QList<quint32>{0x10000000, 0xffffffff}
                               << std::vector<int>{4, 2, 1};
        QTest::newRow("one host draws nothing")
            << std::vector<int>{5} << QList<quint32>{} << std::vector<int>{5};
    }
    void shuffle() {
        QFETCH(std::vector<int>, hosts);
        QFETCH(QList<quint32>, draws);
        QFETCH(std::vector<int>, shuffled);
        std::deque<quint32> queue(draws.begin(), draws.end());
        int used = 0;
        // Once the prepared draws run out the generator returns 0 instead of reading an empty
        // deque, but it still counts the call, so a surplus draw shows up in the comparison of the
        // counts.
        ShuffleHosts(hosts, [&] {
            ++used;
            const quint32 value = queue.empty() ? 0 : queue.front();
            if (!queue.empty()) queue.pop_front();
            return value;
        });
        QCOMPARE(hosts, shuffled);
        // Catches a shuffle that ends in the right order but takes too many or too few random
        // numbers.
        QCOMPARE(used, draws.size());
    }

    // The expected numbers follow 2 * host + (pass odd ? 1 : 0), with pass = attempt / number of
    // hosts. For {7, 3}, attempt 0 gives 14, attempt 2 starts pass 1 and gives 15, and attempt 4
    // is back at 14.
    void hostNumber_data() {
        QTest::addColumn<std::vector<int>>("hosts");
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("7 then 3") << std::vector<int>{7, 3} << QList<int>{14, 6, 15, 7, 14, 6};
        QTest::newRow("host 0 alone") << std::vector<int>{0} << QList<int>{0, 1, 0, 1};
        QTest::newRow("three hosts") << std::vector<int>{2, 0, 9} << QList<int>{4, 0, 18, 5, 1, 19, 4};
    }
    void hostNumber() {
        QFETCH(std::vector<int>, hosts);
        QFETCH(QList<int>, numbers);
        // The position in the list is the attempt number, so a row has to list its numbers from
        // attempt 0 without gaps.
        for (int attempt = 0; attempt < numbers.size(); ++attempt)
            QCOMPARE(HostNumber(hosts, attempt), numbers.at(attempt));
    }

    void url() {
        QCOMPARE(DownloadUrl(QStringLiteral("127.0."), 14, QStringLiteral(".1:8080/ab/cd/ef/0123L.mova"), 186,
                             2, 3),
                 QStringLiteral("http://127.0.14.1:8080/ab/cd/ef/0123L.mova?bytes=186&r=2&f=3&v=33"));
        // 5000000000 is above 2^32, so this fails if the byte offset is narrowed to 32 bits on its
        // way into the URL.
        QCOMPARE(
            DownloadUrl(QStringLiteral("dl"), 0, QStringLiteral(".example.net/x/y.mova"), 5000000000LL, 0, 0),
            QStringLiteral("http://dl0.example.net/x/y.mova?bytes=5000000000&r=0&f=0&v=33"));
    }

    // The rows fit 1000 ms * (attempt / (2 * hosts) + 1), with integer division and a cap of
    // 20000. A double pass is 2 * hosts attempts: with two hosts, attempt 3 is still in the first
    // (1000) and attempt 4 opens the second (2000).
    void timeout_data() {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<int>("hosts");
        QTest::addColumn<int>("ms");
        QTest::newRow("first") << 0 << 1 << 1000;
        QTest::newRow("first double pass") << 1 << 1 << 1000;
        QTest::newRow("second double pass") << 2 << 1 << 2000;
        QTest::newRow("two hosts, attempt 3") << 3 << 2 << 1000;
        QTest::newRow("two hosts, attempt 4") << 4 << 2 << 2000;
        // The first attempt to reach the cap with one host: 38 / 2 + 1 = 20, hence 20000 ms.
        QTest::newRow("cap") << 38 << 1 << 20000;
        QTest::newRow("beyond cap") << 1000 << 1 << 20000;
    }
    void timeout() {
        QFETCH(int, attempt);
        QFETCH(int, hosts);
        QFETCH(int, ms);
        QCOMPARE(TransferTimeout(attempt, hosts), ms);
    }

    // The rows fit 2 * (attempt / (2 * hosts) + 1) steps, capped at 20, a step being 100 ms. One
    // host, attempt 9: 2 * (4 + 1) = 10; attempt 10: 2 * (5 + 1) = 12. The text is due at 12 steps
    // but not yet at 10.
    void retry_data() {
        QTest::addColumn<int>("attempt"); // counter after the failed request was issued
        QTest::addColumn<int>("hosts");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("text");
        QTest::newRow("first failure") << 1 << 1 << 2 << false;
        QTest::newRow("second") << 2 << 1 << 4 << false;
        QTest::newRow("ninth") << 9 << 1 << 10 << false;
        QTest::newRow("tenth shows the text") << 10 << 1 << 12 << true;
        QTest::newRow("seventeenth") << 17 << 1 << 18 << true;
        QTest::newRow("eighteenth waits 2 s") << 18 << 1 << 20 << true;
        QTest::newRow("far later") << 500 << 1 << 20 << true;
        // With two hosts the same waits come at twice the attempt count: 19 / 4 = 4 gives 10
        // steps, 20 / 4 = 5 gives 12.
        QTest::newRow("two hosts, 19") << 19 << 2 << 10 << false;
        QTest::newRow("two hosts, 20") << 20 << 2 << 12 << true;
    }
    void retry() {
        QFETCH(int, attempt);
        QFETCH(int, hosts);
        QFETCH(int, steps);
        QFETCH(bool, text);
        QCOMPARE(RetrySteps(attempt, hosts), steps);
        // RetryShowsText takes the number of steps, not the attempt, so it is fed the result of
        // RetrySteps.
        QCOMPARE(RetryShowsText(RetrySteps(attempt, hosts)), text);
    }

    // A failed request while the hosts send nothing: the loading text, and when the
    // sequence gives up.
    void stallRule_data() {
        QTest::addColumn<qint64>("sinceByteMs");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("nextAttempt");
        QTest::addColumn<bool>("giveUp");
        QTest::addColumn<QString>("text");
        const QString none;
        // The qint64 casts are needed: Qt Test checks each value against its column's type at run
        // time and does not accept an int in a qint64 column.
        QTest::newRow("early failures say nothing") << qint64(400) << 60000 << 4 << 3 << false << none;
        QTest::newRow("ten steps still say nothing") << qint64(9000) << 60000 << 10 << 10 << false << none;
        // The wait is rounded up to whole seconds: 12 steps are 1.2 s, shown as 2 s.
        QTest::newRow("twelve steps: 1.2 s shows as 2 s")
            << qint64(9500) << 60000 << 12 << 11 << false
            << "Cannot reach the download servers. Trying again in 2 s (attempt 11).";
        QTest::newRow("longest wait") << qint64(30000) << 60000 << 20 << 41 << false
                                      << "Cannot reach the download servers. Trying again in 2 s (attempt 41).";
        QTest::newRow("just before the limit") << qint64(59999) << 60000 << 20 << 64 << false
                                               << "Cannot reach the download servers. Trying again in 2 s (attempt 64).";
        // The limit itself already counts as too long: 59999 ms still retries, 60000 ms gives up,
        // and then there is no loading text.
        QTest::newRow("at the limit gives up") << qint64(60000) << 60000 << 20 << 65 << true << none;
        QTest::newRow("past the limit gives up") << qint64(75000) << 60000 << 20 << 70 << true << none;
        // Giving up depends on the silence alone, not on how long the retry wait has grown: 300 ms
        // against a limit of 250 ends the sequence at only 2 steps.
        QTest::newRow("early failures past a short limit") << qint64(300) << 250 << 2 << 2 << true << none;
    }
    void stallRule() {
        QFETCH(qint64, sinceByteMs);
        QFETCH(int, limitMs);
        QFETCH(int, steps);
        QFETCH(int, nextAttempt);
        QFETCH(bool, giveUp);
        QFETCH(QString, text);
        const StallOutcome outcome = StallRule(sinceByteMs, limitMs, steps, nextAttempt);
        QCOMPARE(outcome.giveUp, giveUp);
        QCOMPARE(outcome.text, text);
    }

    // The silence allowed before the error page: a minute, unless the environment
    // names a positive number of milliseconds.
    void stallLimit_data() {
        QTest::addColumn<QByteArray>("environment"); // empty: unset
        QTest::addColumn<int>("limitMs");
        QTest::newRow("unset: a minute") << QByteArray() << 60000;
        QTest::newRow("shortened") << QByteArray("2500") << 2500;
        QTest::newRow("zero is ignored") << QByteArray("0") << 60000;
        QTest::newRow("negative is ignored") << QByteArray("-5") << 60000;
        QTest::newRow("not a number") << QByteArray("soon") << 60000;
    }
    void stallLimit() {
        QFETCH(QByteArray, environment);
        QFETCH(int, limitMs);
        // Pins the default that the rows for unset and ignored values spell out as 60000.
        QCOMPARE(Downloader::kStallLimitMs, 60000);
        if (environment.isEmpty())
            qunsetenv("QUORVEL_STALL_LIMIT_MS");
        else
            qputenv("QUORVEL_STALL_LIMIT_MS", environment);
        const int got = Downloader::StallLimitFromEnvironment();
        // Cleared before the comparison, because a failing QCOMPARE returns from the function at
        // once and would leave the variable set for whatever runs next in this process.
        qunsetenv("QUORVEL_STALL_LIMIT_MS");
        QCOMPARE(got, limitMs);
    }

    // Hosts that answer 500 again and again: the restarts allowed before error 582.
    void restartLimit_data() {
        // The rows fit max(5, 2 * hosts): two hosts would give 4 and are raised to 5, three give
        // 6, ten give 20.
        QTest::addColumn<int>("hosts");
        QTest::addColumn<int>("limit");
        QTest::newRow("one host") << 1 << 5;
        QTest::newRow("two hosts") << 2 << 5;
        QTest::newRow("three hosts: a double pass") << 3 << 6;
        QTest::newRow("all ten") << 10 << 20;
    }
    void restartLimit() {
        QFETCH(int, hosts);
        QFETCH(int, limit);
        QCOMPARE(RestartLimit(hosts), limit);
    }

    // Which data replies are appended: a resume only when the host announces exactly
    // the bytes still missing, or announces nothing.
    void replyFits_data() {
        // For a resume the announced length must equal complete - offset: 50184 - 20000 = 30184.
        // At offset 0 there is nothing to append to, so a new file takes whatever length is
        // announced.
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("complete");
        QTest::addColumn<qint64>("length"); // -1: no Content-Length
        QTest::addColumn<bool>("fits");
        QTest::newRow("new file, exact") << qint64(0) << qint64(0) << qint64(50184) << true;
        QTest::newRow("new file, longer copy") << qint64(0) << qint64(0) << qint64(90000) << true;
        QTest::newRow("new file, shorter copy") << qint64(0) << qint64(0) << qint64(9000) << true;
        QTest::newRow("resume, exact") << qint64(20000) << qint64(50184) << qint64(30184) << true;
        // A host that ignores the offset sends the file from its start; appending that would
        // repeat the first 20000 bytes in the middle of the file.
        QTest::newRow("resume, offset ignored") << qint64(20000) << qint64(50184) << qint64(50184) << false;
        QTest::newRow("resume, longer copy") << qint64(20000) << qint64(50184) << qint64(31184) << false;
        QTest::newRow("resume, shorter copy") << qint64(20000) << qint64(50184) << qint64(9000) << false;
        QTest::newRow("resume, nothing announced") << qint64(20000) << qint64(50184) << qint64(-1) << true;
        // 6000000184 - 5000000000 = 1000000184; the difference would fit 32 bits but its operands
        // do not, so the sum has to be done in 64 bits.
        QTest::newRow("resume beyond 4 GiB")
            << qint64(5000000000) << qint64(6000000184) << qint64(1000000184) << true;
    }
    void replyFits() {
        QFETCH(qint64, offset);
        QFETCH(qint64, complete);
        QFETCH(qint64, length);
        QFETCH(bool, fits);
        QCOMPARE(ReplyFits(offset, complete, length), fits);
    }

    // Both conditions must hold: version 3 and at least 186 bytes. With 185 bytes the answer is
    // still no, and versions 1 and 2 are refused even at 100000.
    void readyAtOnce_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("ready");
        QTest::newRow("v3 186") << 3 << qint64(186) << true;
        QTest::newRow("v3 185") << 3 << qint64(185) << false;
        QTest::newRow("v3 empty") << 3 << qint64(0) << false;
        QTest::newRow("v1 long") << 1 << qint64(100000) << false;
        QTest::newRow("v2 long") << 2 << qint64(100000) << false;
    }
    void readyAtOnce() {
        QFETCH(int, version);
        QFETCH(qint64, size);
        QFETCH(bool, ready);
        QCOMPARE(ReadyAtOnce(version, size), ready);
    }
};

// Supplies main() with a QCoreApplication, so the test needs no display. The .moc include below
// has to stay, since the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStreamRules)
#include "tst_streamrules.moc"
