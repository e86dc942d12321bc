#include "window/TlsTrust.h"

#include <QFile>
#include <QSslSocket>
#include <algorithm>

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
    const QString path = qEnvironmentVariable("SSL_CERT_FILE");
    const int extra = CertificatesOfFile(path).size();
    QSslConfiguration configuration = pristine;
    if (extra > 0) {
        configuration = TrustingConfiguration(pristine, path);
    } else {
        // The system's store alone, loaded as the toolkit loads it on demand.
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    }
    QSslConfiguration::setDefaultConfiguration(configuration);
    return extra;
}
