#pragma once
// The course service client: the version check at start, the records (watched
// stretches, exam results) that go through the upload queue and must reach the
// service even across restarts, the exam start check, the course pictures and
// the captions the course's items name.
// GUI thread only; replies are handled in the order they finish. The client uses
// the network access manager it is given (the window's) and never owns it.
//
// A reply counts as an answer only when it has no network error and a 2xx
// status: redirects are never followed, so a 3xx ends without a network error
// and would otherwise pass for an accepted record or a picture.
#include "engine/captions/Captions.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// ---- Pure rules -------------------------------------------------------------

// Record kinds: a record's type is -1 for watched stretches and -2 for an exam
// result; its first byte on the wire is 109 - type.
constexpr int kWatchedRecord = -1;
constexpr int kExamRecord = -2;

// The body of a record upload: the byte 109 - type, the byte 1, the group tag,
// the group id, the course id, then the payload; no separators, no lengths.
QByteArray RecordBody(int type, const QByteArray& tag, const QByteArray& lid, const QByteArray& cid,
                      const QByteArray& payload);

// The body of the exam start check: the byte 50, the byte 1, the group id and
// the exam's id.
QByteArray ExamCheckBody(const QByteArray& lid, const QByteArray& examId);

// What a version answer calls for against a build number: 0 nothing, 1 a newer
// version exists ("App UpNew."), 550 this build is no longer supported ("App
// UpReq."). The answer is the minimum supported and the latest build number in
// decimal joined by "-"; anything but exactly two parts calls for nothing, and a
// part that is not a number counts as 0.
int VersionNotice(const QByteArray& body, int build);

// The seconds to wait before an exam may start, from the reply's "x-wait"
// header: 0 when missing or not a number, -1 when negative (no valid answer).
int WaitSeconds(const QByteArray& header);

// The service address with its single "?" replaced by path + "?" ("player/",
// "img/" + name).
QString ServicePath(const QString& serviceUrl, const QString& path);

// Whether a picture name from course data may become a file name and a request
// path: not empty, at most 255 bytes in UTF-8 (what a file name may hold), no "/"
// or "\", no "..", not absolute, not starting with ".", no control characters.
// The captions names of items follow the same rule.
bool IsPlainPictureName(const QString& name);

// The address of a picture: the service address with "?" replaced by "img/" +
// the percent-encoded name + "?". Only for plain names.
QUrl PictureUrl(const QString& serviceUrl, const QString& name);

// The address of an item's captions: the service address with "?" replaced by
// "vtt/" + the percent-encoded name + "?". Only for plain names.
QUrl CaptionsUrl(const QString& serviceUrl, const QString& name);

// The largest captions answer kept: no more is ever read of a captions file.
constexpr qint64 kCaptionsAnswerLimit = kCaptionReadCap;

// Whether an answer's body may be kept as an item's captions: not empty, at most
// kCaptionsAnswerLimit bytes, text (no NUL or other control byte but tab, line
// feed, form feed and carriage return) and at least one cue read from it.
bool IsCaptionsAnswer(const QByteArray& body);

// ---- The client -------------------------------------------------------------

// The course a record is addressed to: its group tag, group id and course id
// (bytes as stored). Without both ids there is none. A local course (one imported
// from a folder, which the course service does not know) has no records at all.
struct RecordCourse {
    QByteArray tag;
    QByteArray lid;
    QByteArray cid;
    bool local = false;
    bool IsSet() const { return !lid.isEmpty() && !cid.isEmpty(); }
};

class ServiceClient final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServiceClient)
public:
    // manager: the window's network access manager (its transfer time-out and
    // auto-deleted replies apply). serviceUrl: the service address template,
    // normally ServiceUrl.
    ServiceClient(QNetworkAccessManager* manager, const QString& serviceUrl, QObject* parent = nullptr);
    ~ServiceClient() override;

    // The open course whose records are queued: its group tag, group id and
    // course id (bytes as stored). Set when a course opens; records queued while
    // no course is set are dropped.
    // `local`: the course is the program's own (imported from a folder); its records
    // are neither stored nor sent.
    void SetCourse(const QByteArray& tag, const QByteArray& lid, const QByteArray& cid, bool local = false);
    void ClearCourse() { SetCourse({}, {}, {}); }
    // The course set now (none when none is set).
    RecordCourse Course() const { return {tag, lid, cid, local}; }

    // type < 0 (kWatchedRecord, kExamRecord): builds the record body for the open
    // course from the payload, stores it in the upload queue and, unless
    // storeOnly, sends it. type >= 0: sends the stored row with that id, whose
    // whole body is the payload. A row is deleted only when the service answers
    // 2xx; a refusal, a 3xx or a network error leaves it for the next start.
    // Returns the row's id, or -1 when nothing was stored (a record whose insert
    // failed is still sent once; no course set, or a local course: nothing at all).
    qint64 QueueUpload(qint64 type, const QByteArray& payload, bool storeOnly);
    // The same for a record of `course`, which need not be the one set now (an
    // exam's result belongs to the course the exam was taken in).
    qint64 QueueUpload(const RecordCourse& course, qint64 type, const QByteArray& payload, bool storeOnly);

    // Sends every stored row once, all at once, in the order stored. No retry
    // within a run. Returns the number of requests started.
    int SendPending();

    // Asks for the version answer; a notice 1 or 550 comes as Error(code, 0, "").
    void CheckVersion();

    // Asks whether the exam may start. The answer comes as ExamStartAnswer and,
    // when given, through `answer` (not called once the client is gone).
    // error: the reply's network error, 0 when there was none; a reply that is not
    // 2xx, or whose "x-wait" is negative, counts as an error
    // (QNetworkReply::UnknownContentError). wait: the "x-wait" seconds (see
    // WaitSeconds), 0 with an error of our own.
    void ExamStartCheck(const QByteArray& examId, std::function<void(int error, int wait)> answer = {});

    // Makes sure the picture `name` is in `folder` (the course's "data" folder),
    // fetching it when the file is missing or empty. Names that are not plain are
    // skipped and never requested. A picture is saved only on a 200 answer with a
    // non-empty body, written whole (nothing is left behind by a failed write).
    // `done` gets whether the file is there now; it is called at once when the
    // file exists or the name is empty or skipped, and never once the client is
    // gone.
    void FetchPicture(const QString& folder, const QString& name,
                      std::function<void(bool present)> done = {});

    // Makes sure the item's captions named `name` by the course service are in
    // `folder` (the course's "data" folder) as "<id>.vtt" (id in lower-case
    // hexadecimal), fetching them when that file is missing or empty. The same
    // names are skipped as for pictures, never requested. The file is saved only
    // on a 200 answer that IsCaptionsAnswer takes, written whole; an answer that
    // announces or brings more than kCaptionsAnswerLimit bytes is broken off.
    // `done` as for FetchPicture.
    void FetchCaptions(const QString& folder, const QString& name, const QByteArray& id,
                       std::function<void(bool present)> done = {});

    const QString& Address() const { return serviceUrl; }

signals:
    // A notice for the player area's error page: 1 (a newer version exists) or
    // 550 (this build is no longer supported; the side panel is to be hidden).
    void Error(int code, int detail, const QString& text);
    // The version reply has been handled: the notice it called for, 0 for none
    // (also after a network error).
    void VersionAnswered(int notice);
    // The reply to an upload of row `id` (-1 for a record that could not be
    // stored) has been handled; accepted: answered 2xx, the row is deleted.
    void Uploaded(qint64 id, bool accepted);
    // The exam start check has been answered (see ExamStartCheck).
    void ExamStartAnswer(const QByteArray& examId, int error, int wait);

private:
    QNetworkReply* Post(const QByteArray& body);
    void Send(qint64 id, const QByteArray& body);
    // Gets `url` into the file `path` unless a non-empty file is there: written whole,
    // and only when the service answers 200 with a body `keep` accepts; an answer that
    // announces or brings more than `limit` bytes (0: no limit) is broken off. `done`
    // is told whether the file is there afterwards.
    void FetchFile(const QUrl& url, const QString& path, qint64 limit,
                   const std::function<bool(const QByteArray&)>& keep, std::function<void(bool present)> done);

    QNetworkAccessManager* manager;
    const QString serviceUrl;
    QByteArray tag;
    QByteArray lid;
    QByteArray cid;
    bool local = false;
};
