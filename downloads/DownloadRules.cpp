/*
 * Holds the scheduler's decisions as functions of their arguments, without timers, files or
 * network. WindowAt finds the next edge and WindowCheckDelay turns it into a timer wait;
 * DownloadUrlBase leaves two placeholders that ScheduledUrl fills for each request; AfterReply
 * maps the end of a reply to the next step.
 */
#include "downloads/DownloadRules.h"

#include "engine/stream/Downloader.h"

#include <algorithm>

WindowTiming WindowAt(const QDateTime& now, const NightWindow& window) {
    WindowTiming timing;
    if (window.Off()) return timing;
    const QDate today = now.date();
    const QDateTime start(today, QTime(window.from, 0));
    // QTime has no hour 24, so that end is written as midnight of the next day.
    const QDateTime end = window.till >= 24 ? QDateTime(today.addDays(1), QTime(0, 0))
                                            : QDateTime(today, QTime(window.till, 0));
    if (now >= start && now < end) {
        timing.inside = true;
        timing.edge = end.addSecs(1);
    } else {
        // For a window from 1 to 6, 00:30 waits for 01:00 today and 07:00 for 01:00 tomorrow.
        const QDateTime next = now < start ? start : QDateTime(today.addDays(1), QTime(window.from, 0));
        timing.edge = next.addSecs(1);
    }
    return timing;
}

int WindowCheckDelay(const QDateTime& now, const QDateTime& edge) {
    // Clamped in 64 bits before narrowing, so a distant edge cannot overflow int.
    return static_cast<int>(std::clamp<qint64>(now.msecsTo(edge), 0, kWindowCheckMs));
}

QString DownloadUrlBase(const QString& stem, const QString& prefix, const QString& fileName) {
    return QStringLiteral("http%1://") + stem + QStringLiteral("%2") + prefix + fileName;
}

QString ScheduledUrl(const QString& base, int host, int attempt, int version, int64_t offset) {
    return base.arg(attempt % 2 ? QStringLiteral("s") : QString(), QString::number(host)) +
           QStringLiteral("?r=%1&f=%2&v=%3&bytes=%4")
               .arg(attempt)
               .arg(version)
               .arg(Downloader::kBuild)
               .arg(offset);
}

QString ProgressText(double fraction) {
    // Truncation keeps 0.999 at 99%, so 100% appears only for a full fraction.
    const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
    return QString::number(percent) + QLatin1Char('%');
}

// The order of the tests matters. A complete file outranks the network error, because SDownloader
// aborts the reply once the size is reached.
ReplyStep AfterReply(const ReplyEnd& end) {
    if (end.writeFailed) return {ReplyStep::Finish, 0, 3};
    if (end.complete) return {ReplyStep::Finish, 0, -1};
    if (end.status >= 300 && end.status <= 399) {
        // The count excludes this reply: with 9 redirects before it, the tenth ends the row.
        // Otherwise 302 leads to host 2.
        if (end.redirects + 1 >= kMaxRedirects) return {ReplyStep::Finish, 0, end.status};
        return {ReplyStep::Redirect, end.status - 300, -1};
    }
    if (end.status == 400) {
        if (end.restarts + 1 >= kMaxRestarts) return {ReplyStep::Finish, 0, 400};
        return {ReplyStep::Restart, 0, -1};
    }
    if (end.status > 400) return {ReplyStep::Finish, 0, end.status};
    // A host that ignores the offset would answer the same way at once: the row ends
    // without a code, waits its turn and fails after as many tries as any other row
    // that makes no progress, so that the rows after it are not starved.
    if (end.refused) return {ReplyStep::Finish, 0, -1};
    // Tested after the statuses, since Qt reports an error for 4xx answers too and those must not
    // be retried.
    if (end.networkError != 0) return {ReplyStep::Retry, 0, -1};
    return {ReplyStep::Finish, 0, -1};
}
