#pragma once
// Which authorities the program's HTTPS requests trust: the system's certificate
// store and, as with OpenSSL, curl and Python, the certificates of the PEM file
// named by the SSL_CERT_FILE environment variable. Peers are always verified;
// nothing in the program turns verification off or ignores TLS errors.
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

// The certificates of a PEM file; empty when the path is empty or the file
// cannot be read or holds none.
QList<QSslCertificate> CertificatesOfFile(const QString& pemPath);

// A TLS configuration based on `base` that trusts the system's certificates plus
// those of the PEM file, and verifies the peer.
QSslConfiguration TrustingConfiguration(const QSslConfiguration& base, const QString& pemPath);

// Before any request (the main window runs it once it is shown, before its first
// request): makes the default TLS configuration trust the certificates of
// SSL_CERT_FILE (when set and readable) besides the system's. Without
// SSL_CERT_FILE the default is the toolkit's own, apart from peer verification,
// which is set in either case; running it again follows the variable as it is
// then (the configuration made for an unchanged file is kept, so a second run
// costs next to nothing). GUI thread. Returns the number of certificates read
// from the file.
int InstallTlsTrust();
