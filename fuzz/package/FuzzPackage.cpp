/*
 * Writes the input as the description file of an otherwise empty package folder, lets
 * CoursePackage::Read judge it, and compares what was accepted with what the player's own readers
 * make of it. A refusal ends the run early; an accepted package goes on through its settings, its
 * user record and its content, which CheckContent takes over.
 */
#include "fuzz/package/FuzzPackage.h"

#include "fuzz/content/FuzzContent.h"
#include "library/CoursePackage.h"
#include "library/CourseRules.h"
#include "window/WinRules.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {
constexpr size_t kMaxInput = 1 << 20;

void Check(bool promise) {
    if (!promise) __builtin_trap();
}

// Meant for JSON that the package reader wrote itself, so text that does not parse traps instead
// of counting as a refusal.
QJsonObject Object(const QByteArray& json) {
    QJsonParseError e{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &e);
    Check(e.error == QJsonParseError::NoError && doc.isObject());
    return doc.object();
}
} // namespace

int FuzzCoursePackage(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return -1;
    // One folder serves all calls in the process, and each call overwrites the description file in
    // it.
    static QTemporaryDir root;
    Check(root.isValid());
    QFile file(QDir(root.path()).filePath(QLatin1String(CoursePackage::kDescriptionFile)));
    // Truncate drops the previous input; a shorter one would otherwise be followed by old bytes.
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Check(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    file.close();

    PackageContents contents;
    const QString refusal = CoursePackage::Read(root.path(), contents);
    if (!refusal.isEmpty()) {
        // The reason must stay on one line even when a name in the input holds a line break.
        Check(!refusal.contains(QLatin1Char('\n')));
        return -1;
    }
    Check(contents.lid.size() == 12 && contents.cid.size() == 12);
    Check(!contents.name.trimmed().isEmpty());
    // The folder holds nothing but the description file, so no media or pictures can be found.
    Check(contents.media.empty() && contents.pictures.empty());

    // The stored settings read back as the player reads them: every value the check
    // let through arrives unchanged (a tag or an overlay read as empty would lose it).
    const QJsonObject settings = Object(contents.settings.toUtf8());
    const GroupSettings read = ReadGroupSettings(contents.settings.toUtf8());
    Check(read.stem == JsonText(settings.value(QLatin1String("stem"))));
    Check(read.domain == JsonText(settings.value(QLatin1String("domain"))));
    Check(read.access == JsonText(settings.value(QLatin1String("access"))));
    // toHex writes lower case, so a stored "0AFF" is lowered before it is compared with "0aff".
    Check(read.tag.toHex() == JsonText(settings.value(QLatin1String("tag"))).toLower().toLatin1());
    // Both sides are encoded again from their bytes, so a difference in padding alone does not
    // count: "QQ" and "QQ==" both become "QQ==".
    Check(read.overlay.toBase64() ==
          QByteArray::fromBase64(JsonText(settings.value(QLatin1String("overlay"))).toLatin1()).toBase64());
    if (!read.domain.isEmpty())
        Check(read.domain.startsWith(QLatin1Char('.')) && read.domain.endsWith(QLatin1Char('/')));

    const QJsonObject user = Object(contents.user);
    const QJsonObject info = Object(contents.description.toUtf8());
    Check(JsonText(info.value(QLatin1String("name"))) == contents.name);
    const QJsonDocument content = QJsonDocument::fromJson(contents.content);
    Check(content.isArray());
    CheckContent(content.array(), user, true);
    return 1;
}
