#pragma once
// Pure rules of the download scheduler: the night window and its edges, the
// request addresses, the progress text and what the end of a reply leads to.
#include "library/SettingsRules.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>

// ---- the night window ----

// The hours of the window (NightWindow, ClampWindow) are the settings page's: from
// -1 is off; otherwise from lies in 0..23 and till in from + 1 .. 24.

// Where the window stands at `now`: inside from from:00 (inclusive) to till:00
// (exclusive; till 24 is midnight at the end of the day). `edge` is one second
// after the edge the scheduler waits for: the end of the window when inside,
// otherwise the next start (today's when it is still ahead, else tomorrow's).
// An off window is never inside and has no edge.
struct WindowTiming {
    bool inside = false;
    QDateTime edge;
};
WindowTiming WindowAt(const QDateTime& now, const NightWindow& window);

// The longest single wait of the window timer: the time is looked at again at
// least this often, so that a long wait, a changed clock or a suspended machine
// never makes the scheduler miss an edge by more than this.
constexpr int kWindowCheckMs = 60000;
// Milliseconds until the timer should look again: the time left to `edge`,
// bounded by kWindowCheckMs and never negative.
int WindowCheckDelay(const QDateTime& now, const QDateTime& edge);

// ---- addresses ----

// The address base of one file: "http%1://" + stem + "%2" + prefix + file name,
// where the prefix is the course media prefix (domain part, hex lid, access
// segment, hex cid, each followed by "/").
QString DownloadUrlBase(const QString& stem, const QString& prefix, const QString& fileName);
// One request: the base with "s" on odd attempts (HTTPS) and "" on even ones,
// the host number, and "?r=%1&f=%2&v=%3&bytes=%4" (attempt, version, 33, offset).
QString ScheduledUrl(const QString& base, int host, int attempt, int version, int64_t offset);

// ---- progress ----

// The whole percentage of a fraction, truncated, followed by "%" ("37%").
QString ProgressText(double fraction);

// ---- the end of a reply ----

// Redirects in a row after which a file fails with the last redirect status: a
// host that names itself, or two hosts that name each other, never end otherwise.
constexpr int kMaxRedirects = 10;
// Restarts from byte 0 (answers 400) in a row without a byte kept, after which the
// file fails with 400.
constexpr int kMaxRestarts = 5;
// Ends of a row without a byte gained, in a row, after which the row fails (type
// kNoProgress) instead of being asked again.
constexpr int kMaxIdleEnds = 5;

// Row failure types besides the file errors (1 space, 2 open, 3 write) and the
// HTTP statuses (400 and above).
constexpr int kCourseMissing = 4; // the row's course is no longer in the library
constexpr int kNoProgress = 5;    // the hosts keep ending without sending anything

struct ReplyEnd {
    int networkError = 0;     // the reply's network error, 0 for none
    int status = 0;           // its HTTP status, 0 for none
    bool writeFailed = false; // a chunk could not be written
    bool refused = false;     // its length did not match the bytes missing
    bool complete = false;    // the file reached its full size
    int redirects = 0;        // redirects in a row before this reply
    int restarts = 0;         // restarts in a row before this reply
};
struct ReplyStep {
    enum Kind {
        Finish,   // the row ends with `error` (-1: without a code)
        Redirect, // ask host `host` with attempt 0
        Retry,    // wait, then ask the same host with the next attempt
        Restart,  // truncate the file and ask host 0 with version 0, attempt 0
    } kind = Finish;
    int host = 0;
    int error = -1;
    bool operator==(const ReplyStep& o) const { return kind == o.kind && host == o.host && error == o.error; }
};
// What follows the end of a reply while the download may run. A refused reply (its
// length did not fit the bytes missing) ends the row without a code, like a reply
// that brought nothing: the page counts it toward kMaxIdleEnds. The status is acted
// on whatever the network error says: the toolkit reports a 3xx answer without one.
ReplyStep AfterReply(const ReplyEnd& end);
