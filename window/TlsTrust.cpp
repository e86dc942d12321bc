#include "window/TlsTrust.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSslSocket>
#include <algorithm>
#include <optional>

QList<QSslCertificate> CertificatesOfFile(const QString& pemPath) {
    if (pemPath.isEmpty()) return {};
    QFile file(pemPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    // A block that does not parse comes back as a null certificate: leave it out.
    certificates.erase(std::remove_if(certificates.begin(), certificates.end(),
                                      [](const QSslCertificate& c) { return c.isNull(); }),
                       certificates.end());
    return certificates;
}

QSslConfiguration TrustingConfiguration(const QSslConfiguration& base, const QString& pemPath) {
    QSslConfiguration configuration = base;
    QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    for (const QSslCertificate& certificate : CertificatesOfFile(pemPath))
        if (!authorities.contains(certificate)) authorities.append(certificate);
    configuration.setCaCertificates(authorities);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

int InstallTlsTrust() {
    // Always built from the toolkit's own default, so that the result depends on
    // SSL_CERT_FILE alone, however often this runs.
    static const QSslConfiguration pristine = QSslConfiguration::defaultConfiguration();
    // The configuration made last and the file it was made from: reading the
    // system's store and a large file takes a good part of a second, and every
    // window asks again. A file that changed (size or time) is read anew.
    struct Made {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        QSslConfiguration configuration;
        int extra = 0;
    };
    static std::optional<Made> made; // GUI thread only
    const QString path = qEnvironmentVariable("SSL_CERT_FILE");
    const QFileInfo file(path);
    const qint64 size = path.isEmpty() || !file.exists() ? -1 : file.size();
    const QDateTime modified = size < 0 ? QDateTime() : file.lastModified();
    if (!made || made->path != path || made->size != size || made->modified != modified) {
        Made fresh{path, size, modified, pristine, CertificatesOfFile(path).size()};
        if (fresh.extra > 0) {
            fresh.configuration = TrustingConfiguration(pristine, path);
        } else {
            // The system's store alone, loaded as the toolkit loads it on demand.
            fresh.configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        }
        made = std::move(fresh);
    }
    QSslConfiguration::setDefaultConfiguration(made->configuration);
    return made->extra;
}
