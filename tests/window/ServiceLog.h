#pragma once
// What the course service was asked, read from the stand-in's request log: the
// requests of one kind, the bodies of the record uploads and the names of the
// pictures, each in the order the stand-in logged them.
#include "tests/stream/Standin.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace servicelog {

inline QString Hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex());
}

// The service requests of one kind ("upload", "version", "exam", "img", ...).
inline QList<QJsonObject> Logged(const Standin& standin, const QString& service) {
    QList<QJsonObject> found;
    for (const QJsonObject& request : standin.Requests())
        if (request.value(QStringLiteral("service")).toString() == service) found.append(request);
    return found;
}

// The bodies of the record uploads, as hexadecimal text.
inline QStringList UploadBodies(const Standin& standin) {
    QStringList bodies;
    for (const QJsonObject& request : Logged(standin, QStringLiteral("upload")))
        bodies << request.value(QStringLiteral("body")).toString();
    return bodies;
}

// The names of the pictures asked for.
inline QStringList PictureNames(const Standin& standin) {
    QStringList names;
    for (const QJsonObject& request : Logged(standin, QStringLiteral("img")))
        names << request.value(QStringLiteral("name")).toString();
    return names;
}

} // namespace servicelog
