/*
 * Runs a Python server as a child process for the tests and reads back what it logged. The
 * constructor starts the child and blocks until it reports its ports as one JSON line on standard
 * output. From then on the log file is the channel back: the request methods parse it afresh on
 * each call, and the waiting ones poll it. The free functions build media files, digests and
 * scratch folders, and need no running server.
 */
#include "Standin.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QThread>
#include <QUuid>

// The same seed gives the same bytes. itemId must hold at least 12 bytes, which land at offsets 13
// to 24.
QByteArray MakeMediaFile(const QByteArray& itemId, int mediaSize, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray data(184 + mediaSize, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(random.generate() & 0xff);
    data[0] = 3;
    for (int i = 0; i < 12; ++i)
        data[13 + i] = itemId.at(i);
    // The digest covers bytes 0 to 151, so the version and id must be in place first. It fills
    // bytes 152 to 183, the end of the 184-byte header.
    const QByteArray digest = QCryptographicHash::hash(data.left(152), QCryptographicHash::Sha256);
    data.replace(152, 32, digest);
    return data;
}

// An empty file still gives 64 hex digits, so an empty result means the open failed.
QByteArray FileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// Twelve hex digits of a new UUID keep runs with the same name apart. Nothing here deletes the
// folder.
QString ScratchFolder(const QString& name) {
    QString base = qEnvironmentVariable("QUORVEL_TEST_TMP");
    if (base.isEmpty()) base = QDir::tempPath();
    const QString path =
        QDir(base).filePath(name + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(12));
    QDir().mkpath(path);
    return path;
}

QString Standin::Script() {
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tools/standin/standin.py");
}

Standin::Standin(const QString& root, const QJsonObject& faults, const QStringList& extra) {
    const QString folder = ScratchFolder(QStringLiteral("standin"));
    logPath = QDir(folder).filePath(QStringLiteral("requests.jsonl"));
    // The stand-in lives as long as the test that made it: it follows its parent
    // (--with-parent), and its own limit is only the suite's limit for one test, so that
    // a long run (a whole test program under the thread checker takes minutes) never
    // finds its hosts gone halfway through.
    QStringList arguments{
        Script(), QStringLiteral("serve"),        QStringLiteral("--root"), root, QStringLiteral("--log"),
        logPath,  QStringLiteral("--time-limit"), QStringLiteral("1200"), QStringLiteral("--with-parent")};
    // The file object closes at the end of its block, so the rules are on disk before the child
    // starts.
    if (!faults.isEmpty()) {
        const QString faultsPath = QDir(folder).filePath(QStringLiteral("faults.json"));
        QFile file(faultsPath);
        if (file.open(QIODevice::WriteOnly)) file.write(QJsonDocument(faults).toJson());
        arguments << QStringLiteral("--faults") << faultsPath;
    }
    arguments << extra;
    // Only standard output may reach readLine below; the child's error text goes straight to the
    // test's own.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("python3"), arguments);
    if (!process.waitForStarted(5000)) return;
    // A child that exits early also ends this loop. The line then parses to an empty object and
    // port stays 0, which Running() reports as false.
    while (!process.canReadLine() && process.state() == QProcess::Running)
        process.waitForReadyRead(100);
    const QJsonObject line = QJsonDocument::fromJson(process.readLine()).object();
    if (line.value(QStringLiteral("event")).toString() == QLatin1String("listening")) {
        port = line.value(QStringLiteral("port")).toInt();
        servicePort = line.value(QStringLiteral("service_port")).toInt();
    }
}

Standin::~Standin() {
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        // Ask first, then force: the child gets 3 seconds to end by itself.
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
}

QList<QJsonObject> Standin::Requests() const {
    QList<QJsonObject> requests;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly)) return requests;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty()) requests.append(QJsonDocument::fromJson(line).object());
    }
    return requests;
}

QList<QJsonObject> Standin::MediaRequests() const {
    QList<QJsonObject> media;
    for (const QJsonObject& request : Requests())
        if (!request.contains(QStringLiteral("service"))) media.append(request);
    return media;
}

// This is a minimum, so the list can be longer than count.
QList<QJsonObject> Standin::WaitMedia(int count, int timeoutMs) const {
    return WaitMedia([count](const QList<QJsonObject>& media) { return media.size() >= count; }, timeoutMs);
}

QList<QJsonObject> Standin::WaitMedia(const std::function<bool(const QList<QJsonObject>&)>& done,
                                      int timeoutMs) const {
    QElapsedTimer clock;
    clock.start();
    QList<QJsonObject> media = MediaRequests();
    // After a time-out the last list read is returned even though done rejected it, so callers
    // must check the result themselves.
    while (!done(media) && clock.elapsed() < timeoutMs) {
        QThread::msleep(20);
        media = MediaRequests();
    }
    return media;
}

// A missing key or a value that is not a string gives an empty string.
QString QueryField(const QJsonObject& request, const char* key) {
    return request.value(QStringLiteral("query")).toObject().value(QLatin1String(key)).toString();
}

bool Standin::MakeCertificates(const QString& folder) {
    QProcess process;
    process.start(QStringLiteral("python3"), {Script(), QStringLiteral("certs"), folder});
    // A failed start, or a run beyond 60 seconds, makes waitForFinished false.
    return process.waitForFinished(60000) && process.exitCode() == 0 &&
           QFile::exists(QDir(folder).filePath(QStringLiteral("ca.pem")));
}
