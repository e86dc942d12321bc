#pragma once
// Test fixture: the stand-in course service and download hosts (tools/standin) as a
// child process on loopback, plus media files with a well-formed version-3 header.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// A media file: a version-3 header for the item, then mediaSize random bytes.
QByteArray MakeMediaFile(const QByteArray& itemId, int mediaSize, quint32 seed);
// Lower-case SHA-256 of a file's bytes, empty when it cannot be read.
QByteArray FileDigest(const QString& path);
// A fresh scratch folder under QUORVEL_TEST_TMP (or the system temp folder).
QString ScratchFolder(const QString& name);
// One parameter of a logged request's query ("bytes", "r", "f", "u", ...).
QString QueryField(const QJsonObject& request, const char* key);

class Standin {
public:
    // root: folder of served files. faults: the faults object (may be empty).
    // extra: more command-line options (--rate, --cert, ...).
    Standin(const QString& root, const QJsonObject& faults = {}, const QStringList& extra = {});
    ~Standin();
    Standin(const Standin&) = delete;
    Standin& operator=(const Standin&) = delete;

    bool Running() const { return port > 0; }
    int Port() const { return port; }
    int ServicePort() const { return servicePort; }
    // The domain part for host numbers: ".1:PORT/".
    QString Domain() const { return QStringLiteral(".1:%1/").arg(port); }
    // Every request logged so far, in order.
    QList<QJsonObject> Requests() const;
    // Requests to download hosts only.
    QList<QJsonObject> MediaRequests() const;
    // The requests to download hosts once at least count are logged (a request is
    // logged when its reply ends), or what is there after the time-out.
    QList<QJsonObject> WaitMedia(int count, int timeoutMs = 3000) const;
    // The same, once `done` holds for the requests logged so far.
    QList<QJsonObject> WaitMedia(const std::function<bool(const QList<QJsonObject>&)>& done,
                                 int timeoutMs = 3000) const;
    // Makes ca.pem, server.pem and server.key in a folder (openssl); false on failure.
    static bool MakeCertificates(const QString& folder);
    static QString Script();

private:
    QProcess process;
    QString logPath;
    int port = 0;
    int servicePort = 0;
};
