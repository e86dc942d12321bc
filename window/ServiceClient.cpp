#include "window/ServiceClient.h"

#include "app/Branding.h"
#include "window/UploadStore.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

// ---- Pure rules -------------------------------------------------------------

QByteArray RecordBody(int type, const QByteArray& tag, const QByteArray& lid, const QByteArray& cid,
                      const QByteArray& payload) {
    QByteArray body;
    body.reserve(2 + tag.size() + lid.size() + cid.size() + payload.size());
    body.append(static_cast<char>(109 - type));
    body.append(static_cast<char>(1));
    body.append(tag).append(lid).append(cid).append(payload);
    return body;
}

QByteArray ExamCheckBody(const QByteArray& lid, const QByteArray& examId) {
    QByteArray body;
    body.append(static_cast<char>(50));
    body.append(static_cast<char>(1));
    body.append(lid).append(examId);
    return body;
}

int VersionNotice(const QByteArray& body, int build) {
    const QList<QByteArray> parts = body.split('-');
    if (parts.size() != 2) return 0;
    // A part that is not a decimal number reads as 0.
    const int minimum = parts.at(0).trimmed().toInt(nullptr, 10);
    const int latest = parts.at(1).trimmed().toInt(nullptr, 10);
    if (latest <= build) return 0;
    return minimum > build ? 550 : 1;
}

int WaitSeconds(const QByteArray& header) {
    bool ok = false;
    const int wait = header.trimmed().toInt(&ok, 10);
    if (!ok) return 0;
    return wait < 0 ? -1 : wait;
}

QString ServicePath(const QString& serviceUrl, const QString& path) {
    QString url = serviceUrl;
    const int mark = url.indexOf(QLatin1Char('?'));
    if (mark >= 0) url.replace(mark, 1, path + QLatin1Char('?'));
    return url;
}

bool IsPlainPictureName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) return false;
    if (name.toUtf8().size() > 255) return false; // no file name holds more
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return false;
    if (name.contains(QLatin1String(".."))) return false;
    if (QDir::isAbsolutePath(name) || name.contains(QLatin1Char(':'))) return false; // "C:x" on Windows
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) return false;
    return true;
}

QUrl PictureUrl(const QString& serviceUrl, const QString& name) {
    // The name is the only outside text: encode every byte that is not unreserved,
    // so that "?", "#", "%" and spaces stay part of the name.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(name));
    return QUrl(ServicePath(serviceUrl, QStringLiteral("img/") + encoded), QUrl::StrictMode);
}

QUrl CaptionsUrl(const QString& serviceUrl, const QString& name) {
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(name));
    return QUrl(ServicePath(serviceUrl, QStringLiteral("vtt/") + encoded), QUrl::StrictMode);
}

bool IsCaptionsAnswer(const QByteArray& body) {
    if (body.isEmpty() || body.size() > kCaptionsAnswerLimit) return false;
    for (const char c : body) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\f' && u != '\r') return false;
        if (u == 0x7f) return false;
    }
    return !ReadCaptions(body).isEmpty();
}

// ---- The client -------------------------------------------------------------

namespace {

// An answer is a reply without a network error and with a 2xx status (redirects
// are not followed, so a 3xx ends without error).
bool Answered(const QNetworkReply* reply) {
    if (reply->error() != QNetworkReply::NoError) return false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

QNetworkRequest ServiceRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

} // namespace

ServiceClient::ServiceClient(QNetworkAccessManager* manager, const QString& serviceUrl, QObject* parent)
    : QObject(parent), manager(manager), serviceUrl(serviceUrl) {}

ServiceClient::~ServiceClient() = default;

void ServiceClient::SetCourse(const QByteArray& groupTag, const QByteArray& groupId,
                              const QByteArray& courseId, bool localCourse) {
    local = localCourse;
    tag = groupTag;
    lid = groupId;
    cid = courseId;
}

QNetworkReply* ServiceClient::Post(const QByteArray& body) {
    QNetworkRequest request = ServiceRequest(QUrl(serviceUrl));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    return manager->post(request, body);
}

qint64 ServiceClient::QueueUpload(qint64 type, const QByteArray& payload, bool storeOnly) {
    return QueueUpload(Course(), type, payload, storeOnly);
}

qint64 ServiceClient::QueueUpload(const RecordCourse& course, qint64 type, const QByteArray& payload,
                                  bool storeOnly) {
    if (type >= 0) {
        Send(type, payload);
        return type;
    }
    if (!course.IsSet()) return -1; // no course: nothing to address the record to
    if (course.local) return -1;     // the service does not know the course: nothing to tell it
    const QByteArray body = RecordBody(static_cast<int>(type), course.tag, course.lid, course.cid, payload);
    const qint64 id = UploadStore::Add(body);
    // A record whose insert failed is still sent once; with no valid id nothing
    // is deleted afterwards.
    if (storeOnly && id >= 0) return id;
    Send(id, body);
    return id;
}

void ServiceClient::Send(qint64 id, const QByteArray& body) {
    QNetworkReply* reply = Post(body);
    connect(reply, &QNetworkReply::finished, this, [this, reply, id] {
        const bool accepted = Answered(reply);
        if (accepted && id >= 0) UploadStore::Remove(id);
        reply->deleteLater();
        emit Uploaded(id, accepted);
    });
}

int ServiceClient::SendPending() {
    // Every row is read before the first request goes out: the replies delete
    // rows while others are still on their way.
    const std::vector<UploadRow> rows = UploadStore::All();
    for (const UploadRow& row : rows)
        QueueUpload(row.id, row.body, false);
    return static_cast<int>(rows.size());
}

void ServiceClient::CheckVersion() {
    QNetworkReply* reply =
        manager->get(ServiceRequest(QUrl(ServicePath(serviceUrl, QStringLiteral("player/")))));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        const int notice = Answered(reply) ? VersionNotice(reply->readAll(), BuildNumber) : 0;
        reply->deleteLater();
        if (notice != 0) emit Error(notice, 0, QString());
        emit VersionAnswered(notice);
    });
}

void ServiceClient::ExamStartCheck(const QByteArray& examId,
                                   std::function<void(int error, int wait)> answer) {
    QNetworkReply* reply = Post(ExamCheckBody(lid, examId));
    connect(reply, &QNetworkReply::finished, this, [this, reply, examId, answer = std::move(answer)] {
        int error = reply->error();
        // A reply without a network error that is no answer either (a redirect)
        // must not let the exam start.
        if (error == QNetworkReply::NoError && !Answered(reply)) error = QNetworkReply::UnknownContentError;
        int wait = WaitSeconds(reply->rawHeader(QByteArrayLiteral("x-wait")));
        // A negative wait is no answer: its countdown would never end.
        if (wait < 0) {
            if (error == QNetworkReply::NoError) error = QNetworkReply::UnknownContentError;
            wait = 0;
        }
        reply->deleteLater();
        emit ExamStartAnswer(examId, error, wait);
        if (answer) answer(error, wait);
    });
}

void ServiceClient::FetchFile(const QUrl& url, const QString& path, qint64 limit,
                              const std::function<bool(const QByteArray&)>& keep,
                              std::function<void(bool present)> done) {
    const auto present = [path] {
        const QFileInfo file(path);
        return file.isFile() && file.size() > 0; // an empty file counts as missing
    };
    if (present()) {
        if (done) done(true);
        return;
    }
    QNetworkReply* reply = manager->get(ServiceRequest(url));
    if (limit > 0) {
        // More than the file may hold is not waited for.
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit](qint64 received, qint64 total) {
            if (received > limit || total > limit) reply->abort();
        });
    }
    connect(reply, &QNetworkReply::finished, this, [reply, path, limit, keep, present, done = std::move(done)] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status == 200) {
            const QByteArray body = limit > 0 ? reply->read(limit + 1) : reply->readAll();
            if (keep(body)) {
                // Written whole or not at all: the file appears under its name only
                // once every byte is on disk.
                QSaveFile out(path);
                if (out.open(QIODevice::WriteOnly) && out.write(body) == body.size()) out.commit();
            }
        }
        reply->deleteLater();
        if (done) done(present());
    });
}

void ServiceClient::FetchPicture(const QString& folder, const QString& name,
                                 std::function<void(bool present)> done) {
    if (!IsPlainPictureName(name)) {
        if (done) done(false);
        return;
    }
    FetchFile(PictureUrl(serviceUrl, name), QDir(folder).filePath(name), 0,
              [](const QByteArray& body) { return !body.isEmpty(); }, std::move(done));
}

void ServiceClient::FetchCaptions(const QString& folder, const QString& name, const QByteArray& id,
                                  std::function<void(bool present)> done) {
    const QString file = CaptionFileNames(QString::fromLatin1(id.toHex())).constFirst();
    if (!IsPlainPictureName(name) || !IsCaptionFileName(file)) {
        if (done) done(false);
        return;
    }
    FetchFile(CaptionsUrl(serviceUrl, name), QDir(folder).filePath(file), kCaptionsAnswerLimit, IsCaptionsAnswer,
              std::move(done));
}
