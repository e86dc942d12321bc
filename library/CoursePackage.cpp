/*
 * Brings a course from a package folder into the library and takes it out again. Read checks the
 * description member by member, then the files beside it against what the content names. Add runs
 * Read, copies the files to a temporary folder, renames that into place and writes the database
 * rows in one transaction, undoing the copy when the rows fail. Remove goes the other way: rows
 * first, files after the commit. Helpers report a problem as text, where empty means none, and the
 * default database connection must already be open.
 */
#include "library/CoursePackage.h"

#include "engine/captions/Captions.h"
#include "library/CourseFiles.h"
#include "library/CourseStore.h"
#include "library/LibraryRules.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Hidden and System entries have to be listed too: a stray one in the media folder must be judged
// like the rest, and a storage folder that holds one is not empty.
constexpr QDir::Filters kEverything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// The first problem found in course.json, with where it sits ("course.content[3]._id").
class Problems {
public:
    // Returns false in each case, so a check can record its problem and leave in one statement.
    // The first problem recorded stays; later ones are dropped. "course.content[3]._id" with "is
    // missing" becomes "course.json: course.content[3]._id is missing".
    bool Fail(const QString& where, const QString& what) {
        if (first.isEmpty()) first = QStringLiteral("course.json: ") + where + QLatin1Char(' ') + what;
        return false;
    }
    const QString& First() const { return first; }

private:
    QString first;
};

QString Key(const QString& path, const char* key) {
    return path + QLatin1Char('.') + QLatin1String(key);
}
QString Index(const QString& path, int i) {
    return path + QStringLiteral("[%1]").arg(i);
}

bool IsHex(const QString& text) {
    // The star also accepts an empty text, which lets an empty tag through; IsId adds the length
    // it needs.
    static const QRegularExpression rx(QStringLiteral("^[0-9a-fA-F]*$"));
    return rx.match(text).hasMatch();
}

bool IsId(const QJsonValue& v) {
    // 24 digits decode to the 12 bytes that identifiers have in PackageContents.
    return v.isString() && v.toString().size() == 24 && IsHex(v.toString());
}

// JSON numbers arrive as doubles: 3 and 3.0 pass, 3.5 fails the floor test. The range makes a
// later cast to an integer type well defined, as long as min and max fit that type.
bool IsWhole(const QJsonValue& v, double min, double max) {
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    return std::floor(d) == d && d >= min && d <= max;
}

// A double holds every 32-bit integer exactly, so comparing with these limits involves no
// rounding.
constexpr double kInt32Max = std::numeric_limits<int32_t>::max();
constexpr double kInt32Min = std::numeric_limits<int32_t>::min();

// Checks one optional member; a missing member is fine.
bool OptionalText(Problems& p, const QJsonObject& o, const QString& path, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isString()) return true;
    return p.Fail(Key(path, key), QStringLiteral("is not a text"));
}

bool OptionalWhole(Problems& p, const QJsonObject& o, const QString& path, const char* key, double min,
                   double max) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || IsWhole(v, min, max)) return true;
    // The limits are cast to whole numbers so that the message does not depend on how a double is
    // formatted.
    return p.Fail(Key(path, key), QStringLiteral("is not a whole number from %1 to %2")
                                      .arg(static_cast<qint64>(min))
                                      .arg(static_cast<qint64>(max)));
}

bool RequiredId(Problems& p, const QJsonObject& o, const QString& path, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return p.Fail(Key(path, key), QStringLiteral("is missing"));
    if (!IsId(v)) return p.Fail(Key(path, key), QStringLiteral("is not 24 hexadecimal digits"));
    return true;
}

// A name from course.json as it is written there (quoted, with JSON escapes), so that
// a line break or another control character in it cannot break the one-line reason.
QString Quoted(const QString& name) {
    // The name is wrapped in a one-element array to be written as JSON, and then the two brackets
    // are cut off: ["a"] becomes "a" with its quotes kept.
    const QByteArray json = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

bool OptionalPicture(Problems& p, const QJsonObject& o, const QString& path, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return true;
    if (!v.isString()) return p.Fail(Key(path, key), QStringLiteral("is not a text"));
    // An empty name passes for a single picture, whereas OptionalPictures refuses an empty name in
    // its list, because IsPlainFileName does.
    if (v.toString().isEmpty() || CoursePackage::IsPlainFileName(v.toString())) return true;
    return p.Fail(
        Key(path, key),
        QStringLiteral("%1 is not a plain file name (no folders, no leading dot)").arg(Quoted(v.toString())));
}

bool OptionalPictures(Problems& p, const QJsonObject& o, const QString& path, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return true;
    if (!v.isArray()) return p.Fail(Key(path, key), QStringLiteral("is not an array"));
    const QJsonArray names = v.toArray();
    for (int i = 0; i < names.size(); ++i) {
        const QJsonValue name = names.at(i);
        const QString where = Index(Key(path, key), i);
        if (!name.isString()) return p.Fail(where, QStringLiteral("is not a text"));
        if (!CoursePackage::IsPlainFileName(name.toString()))
            return p.Fail(where, QStringLiteral("%1 is not a plain file name (no folders, no leading dot)")
                                     .arg(Quoted(name.toString())));
    }
    return true;
}

// High byte first: the bytes 0x01 0xF4 give 500.
quint16 Be16(const uchar* d) {
    return static_cast<quint16>((d[0] << 8) | d[1]);
}

// The watermark block: period, margin, a 500-slot schedule, WebP images, 32 closing
// bytes. The player refuses the course when an image record cannot be read, so every
// record must fit and hold a WebP image, and every slot must name an image.
QString OverlayProblem(const QByteArray& block) {
    // The schedule takes one byte for each of its 500 slots at offsets 35 to 534, so the first
    // image record starts at 535.
    constexpr int kImages = 535, kTail = 32;
    const auto* d = reinterpret_cast<const uchar*>(block.constData());
    const int n = block.size();
    // The smallest length that gets past this is 535 + 2 + 32 = 569 bytes. It also keeps the reads
    // of the period and of the schedule inside the block, so this test must come before them.
    if (n < kImages + 2 + kTail) return QStringLiteral("is %1 bytes, too short to hold an image").arg(n);
    if (Be16(d + 31) < 1) return QStringLiteral("has a period of 0 seconds");
    const int end = n - kTail;
    int at = kImages, images = 0;
    // A record is a 2-byte length followed by that many image bytes. In a block of 1000 bytes end
    // is 968: the first length sits at 535, its image starts at 537, and a length of 431 brings at
    // exactly to 968, which ends the loop.
    while (at + 2 <= end) {
        const int len = Be16(d + at);
        at += 2;
        if (len == 0 || at + len > end)
            return QStringLiteral("image record %1 does not fit in the block").arg(images);
        // A WebP file starts with "RIFF", a 4-byte size and "WEBP". The length is tested first so
        // that the comparisons stay inside the record.
        if (len < 12 || std::memcmp(d + at, "RIFF", 4) != 0 || std::memcmp(d + at + 8, "WEBP", 4) != 0)
            return QStringLiteral("image record %1 is not a WebP image").arg(images);
        at += len;
        ++images;
    }
    // The loop stops when fewer than 2 bytes are left before the closing bytes, so at most one
    // stray byte can be reported here.
    if (at != end) return QStringLiteral("has %1 stray bytes after its last image").arg(end - at);
    // The upper four bits of a slot byte name the image, counted from 0: 0x2A names image 2, which
    // needs at least three images. A slot can therefore reach no image beyond number 15.
    for (int slot = 0; slot < 500; ++slot)
        if ((d[35 + slot] >> 4) >= images)
            return QStringLiteral("schedule slot %1 names image %2 of %3")
                .arg(slot)
                .arg(d[35 + slot] >> 4)
                .arg(images);
    return QString();
}

bool CheckSettings(Problems& p, const QJsonObject& s, const QString& path) {
    // These three are static because Rule keeps pointers to them and because compiling a pattern
    // on each call would be wasted work.
    static const QRegularExpression stem(QStringLiteral("^[0-9A-Za-z.-]{1,200}$"));
    static const QRegularExpression domain(
        QStringLiteral("^\\.[0-9A-Za-z.-]*(:[0-9]{1,5})?/([0-9A-Za-z._~-]+/)*$"));
    static const QRegularExpression access(QStringLiteral("^[0-9a-f]+$"));
    struct Rule {
        const char* key;
        const QRegularExpression* rx;
        const char* what;
    };
    const Rule rules[] = {
        {"stem", &stem, "is not a host-name stem (letters, digits, dots and dashes)"},
        {"domain", &domain, "is not a domain part (a dot, a host name with an optional port, a slash)"},
        {"access", &access, "is not lower-case hexadecimal digits"},
    };
    // A missing key is fine, but a key that is present must match, so an empty text is refused for
    // these three. For the domain, ".host:8443/api/" matches, while ".host" does not because it
    // lacks the slash.
    for (const Rule& r : rules) {
        const QJsonValue v = s.value(QLatin1String(r.key));
        if (v.isUndefined()) continue;
        if (!v.isString()) return p.Fail(Key(path, r.key), QStringLiteral("is not a text"));
        if (!r.rx->match(v.toString()).hasMatch()) return p.Fail(Key(path, r.key), QLatin1String(r.what));
    }
    const QJsonValue tag = s.value(QLatin1String("tag"));
    // Two digits make one byte, so an odd number of digits is refused. An empty tag passes.
    if (!tag.isUndefined() && !(tag.isString() && IsHex(tag.toString()) && tag.toString().size() % 2 == 0))
        return p.Fail(Key(path, "tag"), QStringLiteral("is not hexadecimal bytes"));
    const QJsonValue overlay = s.value(QLatin1String("overlay"));
    if (!overlay.isUndefined()) {
        if (!overlay.isString()) return p.Fail(Key(path, "overlay"), QStringLiteral("is not a text"));
        // The strict decoder reports a bad character; plain fromBase64 would skip it and give
        // bytes the package did not spell out.
        const auto decoded = QByteArray::fromBase64Encoding(overlay.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        // An empty text passes without a look at the block, since OverlayProblem would call zero
        // bytes too short.
        if (!overlay.toString().isEmpty()) {
            if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
                return p.Fail(Key(path, "overlay"), QStringLiteral("is not base64"));
            const QString problem = OverlayProblem(decoded.decoded);
            if (!problem.isEmpty()) return p.Fail(Key(path, "overlay"), problem);
        }
    }
    return true;
}

// Both members are optional, and "exams" may be an empty array; members with other names are not
// looked at.
bool CheckUser(Problems& p, const QJsonObject& u, const QString& path) {
    if (!OptionalWhole(p, u, path, "confs", kInt32Min, kInt32Max)) return false;
    const QJsonValue exams = u.value(QLatin1String("exams"));
    if (exams.isUndefined()) return true;
    if (!exams.isArray()) return p.Fail(Key(path, "exams"), QStringLiteral("is not an array"));
    const QJsonArray a = exams.toArray();
    for (int i = 0; i < a.size(); ++i)
        if (!IsId(a.at(i)))
            return p.Fail(Index(Key(path, "exams"), i), QStringLiteral("is not 24 hexadecimal digits"));
    return true;
}

// The sizes of a media item's two files (regular, low-complexity).
struct MediaSizes {
    // Index 0 and 1 follow the order of the "size" array in the content. A 0 means that the item
    // has no file of that variant, and MediaProblem then refuses one.
    qint64 size[2] = {0, 0};
};

bool CheckMarks(Problems& p, const QJsonObject& e, const QString& path) {
    // In a video or audio entry "items" holds marks with a name and a time; in an exam entry the
    // same key holds the questions, which CheckExam reads under stricter rules.
    const QJsonValue v = e.value(QLatin1String("items"));
    if (v.isUndefined()) return true;
    if (!v.isArray()) return p.Fail(Key(path, "items"), QStringLiteral("is not an array"));
    const QJsonArray marks = v.toArray();
    for (int i = 0; i < marks.size(); ++i) {
        const QString where = Index(Key(path, "items"), i);
        if (!marks.at(i).isObject()) return p.Fail(where, QStringLiteral("is not an object"));
        const QJsonObject m = marks.at(i).toObject();
        if (!OptionalText(p, m, where, "name") || !OptionalWhole(p, m, where, "time", 0, kInt32Max))
            return false;
    }
    return true;
}

bool CheckMedia(Problems& p, const QJsonObject& e, const QString& path, MediaSizes& sizes) {
    if (!OptionalWhole(p, e, path, "time", 0, kInt32Max)) return false;
    const QJsonValue size = e.value(QLatin1String("size"));
    if (size.isUndefined()) return p.Fail(Key(path, "size"), QStringLiteral("is missing"));
    const QJsonArray s = size.toArray();
    // toArray gives an empty array for a value of another type, and the size test comes before the
    // elements are read, so a malformed value ends in the message below.
    if (!size.isArray() || s.size() != 2 || !IsWhole(s.at(0), 0, kInt32Max) ||
        !IsWhole(s.at(1), 0, kInt32Max))
        return p.Fail(
            Key(path, "size"),
            QStringLiteral("is not two byte counts from 0 to %1").arg(static_cast<qint64>(kInt32Max)));
    // One size may be 0: [0, 5000] describes an item with a low-complexity file alone.
    if (s.at(0).toDouble() == 0 && s.at(1).toDouble() == 0)
        return p.Fail(Key(path, "size"), QStringLiteral("names no file (both sizes are 0)"));
    sizes.size[0] = static_cast<qint64>(s.at(0).toDouble());
    sizes.size[1] = static_cast<qint64>(s.at(1).toDouble());
    const QJsonValue cdn = e.value(QLatin1String("cdn"));
    if (cdn.isUndefined())
        return p.Fail(Key(path, "cdn"), QStringLiteral("is missing (an empty array hides the item)"));
    const QJsonArray c = cdn.toArray();
    // Accepts [] or two whole numbers; a single number or three of them are refused.
    if (!cdn.isArray() ||
        !(c.isEmpty() || (c.size() == 2 && IsWhole(c.at(0), 0, kInt32Max) && IsWhole(c.at(1), 0, kInt32Max))))
        return p.Fail(Key(path, "cdn"), QStringLiteral("is not two host masks (or an empty array)"));
    return CheckMarks(p, e, path);
}

bool CheckExam(Problems& p, const QJsonObject& e, const QString& path) {
    // Unlike the marks of a media entry, both "exam" and a filled "items" array are required here.
    // The members inside "exam" may be missing, but those present must be whole numbers in range,
    // so a mark of 101 or 59.5 is refused.
    const QJsonValue exam = e.value(QLatin1String("exam"));
    const QString where = Key(path, "exam");
    if (!exam.isObject())
        return p.Fail(where,
                      exam.isUndefined() ? QStringLiteral("is missing") : QStringLiteral("is not an object"));
    const QJsonObject x = exam.toObject();
    if (!OptionalWhole(p, x, where, "mark", 0, 100) || !OptionalWhole(p, x, where, "time", 0, kInt32Max) ||
        !OptionalWhole(p, x, where, "wait", 0, kInt32Max) ||
        !OptionalWhole(p, x, where, "preq", 0, kInt32Max) ||
        !OptionalWhole(p, x, where, "online", 0, kInt32Max))
        return false;
    const QJsonValue items = e.value(QLatin1String("items"));
    const QString qpath = Key(path, "items");
    if (!items.isArray() || items.toArray().isEmpty())
        return p.Fail(qpath, QStringLiteral("is not an array of questions"));
    const QJsonArray questions = items.toArray();
    // The exam's result record counts the right answers in one byte: the player
    // refuses to hold a longer exam, so the learner could never take it.
    if (questions.size() > 255)
        return p.Fail(qpath, QStringLiteral("holds %1 questions, more than 255").arg(questions.size()));
    for (int i = 0; i < questions.size(); ++i) {
        const QString at = Index(qpath, i);
        if (!questions.at(i).isObject()) return p.Fail(at, QStringLiteral("is not an object"));
        const QJsonObject q = questions.at(i).toObject();
        // These calls run from left to right and stop at the first failure, so the problem
        // reported for a question is the first in this order.
        if (!RequiredId(p, q, at, "_id") || !OptionalText(p, q, at, "desc") ||
            !OptionalPicture(p, q, at, "img"))
            return false;
        const QJsonValue opts = q.value(QLatin1String("opts"));
        const QJsonArray o = opts.toArray();
        // A value that is no array becomes an empty one and would be refused by the emptiness test
        // as well. Each of the one to four options must be a text, though an empty text is
        // accepted.
        if (!opts.isArray() || o.isEmpty() || o.size() > 4)
            return p.Fail(Key(at, "opts"), QStringLiteral("is not one to four options"));
        for (int k = 0; k < o.size(); ++k)
            if (!o.at(k).isString())
                return p.Fail(Index(Key(at, "opts"), k), QStringLiteral("is not a text"));
    }
    return true;
}

// One entry of the content array. Entries of types the player does not know are
// left alone (it does not show them).
bool CheckEntry(Problems& p, const QJsonValue& value, const QString& path, QSet<QString>& ids,
                QHash<QString, MediaSizes>& media) {
    if (!value.isObject()) return p.Fail(path, QStringLiteral("is not an object"));
    const QJsonObject e = value.toObject();
    const QJsonValue type = e.value(QLatin1String("type"));
    if (!type.isString()) return p.Fail(Key(path, "type"), QStringLiteral("is missing or not a text"));
    // Checked ahead of the type, so these rules hold for segments and unknown types too.
    if (!OptionalText(p, e, path, "name") || !OptionalText(p, e, path, "desc") ||
        !OptionalWhole(p, e, path, "stat", kInt32Min, kInt32Max))
        return false;
    const QString t = type.toString();
    const bool isMedia = t == QLatin1String("vid") || t == QLatin1String("aud");
    const bool isText = t == QLatin1String("txt") || t == QLatin1String("dls");
    const bool isExam = t == QLatin1String("exm");
    // Leaving here means that such an entry needs no identifier and takes none: its "_id", if it
    // has one, neither is checked nor clashes with another item's.
    if (!isMedia && !isText && !isExam) return true; // "seg", or a type that is not shown

    if (!RequiredId(p, e, path, "_id")) return false;
    // Lower case makes "AB12..." and "ab12..." the same item, and it is the form in which file
    // names spell identifiers when they are looked up in the media table.
    const QString id = e.value(QLatin1String("_id")).toString().toLower();
    if (ids.contains(id))
        return p.Fail(Key(path, "_id"), QStringLiteral("%1 is used by another item").arg(id));
    ids.insert(id);
    if (!OptionalPicture(p, e, path, "img") || !OptionalPictures(p, e, path, "imgs")) return false;
    if (isMedia) {
        MediaSizes sizes;
        if (!CheckMedia(p, e, path, sizes)) return false;
        // Video and audio items alone enter the table, so a media or captions file named for a
        // text page or an exam is later refused as belonging to no item.
        media.insert(id, sizes);
        return true;
    }
    if (isText) return OptionalText(p, e, path, "text") && OptionalWhole(p, e, path, "time", 0, kInt32Max);
    return CheckExam(p, e, path);
}

// The header length of a media file by its version byte; 0 for a version the
// player refuses.
int HeaderLength(uchar version) {
    switch (version) {
    case 1:
    case 3:
        return 184;
    case 0:
    case 2:
        return 186;
    default:
        return 0;
    }
}

// A media file of the package: named for an item and variant of the content, no
// longer than that variant (a begun file is fine: streaming goes on from its end),
// carrying the item's identifier where its header version puts it.
QString MediaProblem(const QFileInfo& file, const QHash<QString, MediaSizes>& media) {
    const QString name = file.fileName();
    const QString where = QStringLiteral("media/") + name;
    // Has to come first: the code below takes the name apart by position and relies on 24 digits
    // followed by either L or the dot of the extension.
    if (!IsCourseMediaFile(name))
        return where +
               QStringLiteral(" is not a media file name (24 lower-case hexadecimal digits, an optional L, "
                              "\".mova\")");
    // Tested before isFile, which follows a link and would accept one that points to a plain file.
    if (file.isSymLink()) return where + QStringLiteral(" is a symbolic link, not a plain file");
    if (!file.isFile()) return where + QStringLiteral(" is not a plain file");
    const QString id = name.left(24);
    const bool low = name.at(24) == QLatin1Char('L');
    const auto found = media.constFind(id);
    if (found == media.constEnd())
        return where + QStringLiteral(" belongs to no video or audio item of the course");
    const qint64 expected = found->size[low ? 1 : 0];
    // With the sizes [1000, 0] a name with L ends here, since that variant does not exist for the
    // item.
    if (expected == 0)
        return where + (low ? QStringLiteral(" is a low-complexity file, but the item's second size is 0")
                            : QStringLiteral(" is a regular file, but the item's first size is 0"));
    QFile f(file.filePath());
    if (!f.open(QIODevice::ReadOnly)) return where + QStringLiteral(" cannot be read: ") + f.errorString();
    // 186 bytes are the longest header, so one read covers the identifier in each version. A begun
    // file may give fewer bytes.
    const QByteArray head = f.read(186);
    if (head.isEmpty()) return where + QStringLiteral(" is empty");
    const auto version = static_cast<uchar>(head.at(0));
    const int headerLength = HeaderLength(version);
    if (headerLength == 0)
        return where + QStringLiteral(" has header version %1, which the player refuses").arg(version);
    // A version 1 file for an item of 1000 bytes may take up to 184 + 1000 = 1184 bytes; 1185 is
    // refused and anything shorter counts as begun.
    if (f.size() > headerLength + expected)
        return where +
               QStringLiteral(" is %1 bytes, longer than its %2-byte header and the item's %3 media bytes")
                   .arg(f.size())
                   .arg(headerLength)
                   .arg(expected);
    // The 12 identifier bytes start at 13, or at 15 in version 2. Version 0 is not compared, and
    // neither is a begun file that ends before the identifier does, which is below 25 bytes or
    // below 27 for version 2.
    const int idAt = version == 2 ? 15 : 13;
    if (version != 0 && head.size() >= idAt + 12 && head.mid(idAt, 12) != QByteArray::fromHex(id.toLatin1()))
        return where + QStringLiteral(" carries the identifier %1, not its item's")
                           .arg(QString::fromLatin1(head.mid(idAt, 12).toHex()));
    return QString();
}

// A captions file of the package: named for a video or audio item of the content.
QString CaptionProblem(const QFileInfo& file, const QHash<QString, MediaSizes>& media) {
    const QString where = QStringLiteral("captions/") + file.fileName();
    if (!IsCaptionFileName(file.fileName()))
        return where + QStringLiteral(" is not a captions file name (24 lower-case hexadecimal digits, "
                                      "\".vtt\" or \".srt\")");
    if (file.isSymLink()) return where + QStringLiteral(" is a symbolic link, not a plain file");
    if (!file.isFile()) return where + QStringLiteral(" is not a plain file");
    // The name was checked above, so its first 24 characters are the identifier in lower case, the
    // same form as the keys of the table.
    if (!media.contains(file.fileName().left(24)))
        return where + QStringLiteral(" belongs to no video or audio item of the course");
    // The shift by 20 turns the limit from bytes into the MB of the message.
    if (file.size() > CoursePackage::kCaptionLimit)
        return where + QStringLiteral(" is larger than %1 MB").arg(CoursePackage::kCaptionLimit >> 20);
    return QString();
}

// Pictures are judged by name, kind and size alone. They are not matched with the content, so a
// picture that no entry mentions is accepted and copied as well.
QString PictureProblem(const QFileInfo& file) {
    const QString where = QStringLiteral("pictures/") + file.fileName();
    if (!CoursePackage::IsPlainFileName(file.fileName()))
        return where + QStringLiteral(" is not a plain file name (no leading dot)");
    if (file.isSymLink()) return where + QStringLiteral(" is a symbolic link, not a plain file");
    if (!file.isFile()) return where + QStringLiteral(" is not a plain file");
    if (file.size() > CoursePackage::kPictureLimit)
        return where + QStringLiteral(" is larger than %1 MB").arg(CoursePackage::kPictureLimit >> 20);
    return QString();
}

QByteArray Compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
QByteArray Compact(const QJsonArray& a) {
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

// Copies a checked file: exactly `size` bytes, into a file that must not exist yet.
QString CopyFile(const PackageFile& file, const QString& target) {
    QFile in(file.source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly))
        return file.source + QStringLiteral(" cannot be read: ") + in.errorString();
    // NewOnly makes the open fail when the target exists, so one package file cannot overwrite
    // another that was copied before it.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return target + QStringLiteral(" cannot be written: ") + out.errorString();
    qint64 copied = 0;
    QByteArray buffer;
    // Equality keeps the loop going for one more read after the expected size is reached, which is
    // how a file that grew is noticed. For a size of 1000 the first read brings 1000 bytes and the
    // second should find the end; extra bytes lift copied above the size, which ends the loop and
    // fails the comparison below.
    while (copied <= file.size) {
        buffer = in.read(1 << 20);
        // An empty buffer means either the end or a read error; in.error() tells them apart after
        // the loop.
        if (buffer.isEmpty()) break;
        if (out.write(buffer) != buffer.size())
            return target + QStringLiteral(" cannot be written: ") + out.errorString();
        copied += buffer.size();
    }
    if (in.error() != QFileDevice::NoError)
        return file.source + QStringLiteral(" cannot be read: ") + in.errorString();
    if (copied != file.size) return file.source + QStringLiteral(" changed while it was copied");
    // QFile buffers writes, so a full disk may show up only now. Leaving this to the destructor
    // would lose the error.
    if (!out.flush()) return target + QStringLiteral(" cannot be written: ") + out.errorString();
    return QString();
}

// The folders of `path` that do not exist yet, outermost first.
QStringList MissingFolders(const QString& path) {
    QStringList missing;
    QString at = path;
    // Climbs until a folder exists. For /a/b/c where only /a exists the result is /a/b, /a/b/c,
    // which is the order in which Add has to make them.
    while (!QFileInfo::exists(at)) {
        missing.prepend(at);
        const QString up = QFileInfo(at).absolutePath();
        // The root is its own parent, so without this test the climb might not end.
        if (up == at) break;
        at = up;
    }
    return missing;
}

// Goes from the innermost folder outwards, since rmdir removes empty folders only. A folder that
// holds something else by now simply stays.
void RemoveMadeFolders(const QStringList& made) {
    for (int i = made.size() - 1; i >= 0; --i)
        QDir().rmdir(made.at(i));
}

QString RefusalText(FolderRefusal refusal) {
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a refusal added later.
    switch (refusal) {
    case FolderRefusal::Empty:
        return QStringLiteral("no folder was given");
    case FolderRefusal::Relative:
        return QStringLiteral("it is not an absolute path");
    case FolderRefusal::Root:
        return QStringLiteral("it is the root folder");
    case FolderRefusal::Home:
        return QStringLiteral("it is the home folder");
    case FolderRefusal::None:
        break;
    }
    return QString();
}

QString SqlText(const QSqlError& e) {
    const QString text = e.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

} // namespace

namespace CoursePackage {

bool IsPlainFileName(const QString& name) {
    // The length counts UTF-8 bytes, because common file systems limit a name to 255 bytes: 200
    // letters of two bytes each make 400 and are refused. Refusing a leading dot also rules out
    // "." and "..".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.toUtf8().size() > 255) return false;
    // Both kinds of slash are refused, so a name cannot lead out of the folder it is joined to.
    // Control characters are refused as well, among them line breaks.
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

QString Read(const QString& folder, PackageContents& contents) {
    // The checks go from the description file through its members to the folders beside it, and
    // the first problem is returned. The folders come last because their files are matched with
    // the items gathered from the content.
    const QFileInfo dir(folder);
    if (!dir.isDir()) return folder + QStringLiteral(" is not a folder");
    const QDir root(dir.absoluteFilePath());
    const QFileInfo description(root.filePath(QLatin1String(kDescriptionFile)));
    if (!description.exists())
        return QStringLiteral("%1 holds no %2").arg(root.path(), QLatin1String(kDescriptionFile));
    if (!description.isFile()) return QStringLiteral("%1 is not a file").arg(description.filePath());
    if (description.size() > kDescriptionLimit)
        return QStringLiteral("%1 is larger than %2 MB")
            .arg(QLatin1String(kDescriptionFile))
            .arg(kDescriptionLimit >> 20);
    QFile file(description.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read: %2").arg(description.filePath(), file.errorString());
    // Only the bytes the file holds: QIODevice::read(n) sets n bytes aside first, and
    // the limit is 64 MB. A file that grew since its size was checked ends short and
    // is refused as JSON.
    QJsonParseError parse{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(file.read(std::min<qint64>(file.size(), kDescriptionLimit)), &parse);
    if (parse.error != QJsonParseError::NoError)
        return QStringLiteral("%1 is not valid JSON: %2 at byte %3")
            .arg(QLatin1String(kDescriptionFile), parse.errorString())
            .arg(parse.offset);
    if (!doc.isObject())
        return QStringLiteral("%1 does not hold a JSON object").arg(QLatin1String(kDescriptionFile));

    Problems p;
    const QJsonObject top = doc.object();
    const QJsonValue groupValue = top.value(QLatin1String("group"));
    const QJsonValue courseValue = top.value(QLatin1String("course"));
    // Here the result of Fail is dropped, since this function returns the text of the problem and
    // not a bool.
    if (!groupValue.isObject()) {
        p.Fail(QStringLiteral("group"),
               groupValue.isUndefined() ? QStringLiteral("is missing") : QStringLiteral("is not an object"));
        return p.First();
    }
    if (!courseValue.isObject()) {
        p.Fail(QStringLiteral("course"),
               courseValue.isUndefined() ? QStringLiteral("is missing") : QStringLiteral("is not an object"));
        return p.First();
    }
    const QJsonObject group = groupValue.toObject();
    const QJsonObject course = courseValue.toObject();
    const QString g = QStringLiteral("group"), c = QStringLiteral("course");

    if (!RequiredId(p, group, g, "lid")) return p.First();
    QJsonObject settings, user;
    // Both objects are optional. A missing one leaves its target empty, which passes the checks
    // below and is stored as {}.
    for (const auto& [key, target] :
         {std::pair<const char*, QJsonObject*>{"settings", &settings}, {"user", &user}}) {
        const QJsonValue v = group.value(QLatin1String(key));
        if (v.isUndefined()) continue;
        if (!v.isObject()) {
            p.Fail(Key(g, key), QStringLiteral("is not an object"));
            return p.First();
        }
        *target = v.toObject();
    }
    if (!CheckSettings(p, settings, Key(g, "settings")) || !CheckUser(p, user, Key(g, "user")))
        return p.First();

    if (!RequiredId(p, course, c, "cid")) return p.First();
    const QJsonValue infoValue = course.value(QLatin1String("description"));
    const QString infoPath = Key(c, "description");
    if (!infoValue.isObject()) {
        p.Fail(infoPath,
               infoValue.isUndefined() ? QStringLiteral("is missing") : QStringLiteral("is not an object"));
        return p.First();
    }
    const QJsonObject info = infoValue.toObject();
    const QJsonValue name = info.value(QLatin1String("name"));
    // White space alone does not count as a name, but an accepted name is kept untrimmed.
    if (!name.isString() || name.toString().trimmed().isEmpty()) {
        p.Fail(Key(infoPath, "name"), QStringLiteral("is missing or empty"));
        return p.First();
    }
    if (!OptionalText(p, info, infoPath, "desc") || !OptionalPicture(p, info, infoPath, "img"))
        return p.First();

    const QJsonValue contentValue = course.value(QLatin1String("content"));
    const QString contentPath = Key(c, "content");
    if (!contentValue.isArray()) {
        p.Fail(contentPath,
               contentValue.isUndefined() ? QStringLiteral("is missing") : QStringLiteral("is not an array"));
        return p.First();
    }
    const QJsonArray content = contentValue.toArray();
    // Filled by CheckEntry as the loop goes: ids catches an identifier used twice, and media
    // collects the sizes that the files are compared with further down.
    QSet<QString> ids;
    QHash<QString, MediaSizes> media;
    for (int i = 0; i < content.size(); ++i)
        if (!CheckEntry(p, content.at(i), Index(contentPath, i), ids, media)) return p.First();

    // Filled step by step and moved to the caller at the very end, so a refusal halfway leaves the
    // caller's contents as they were.
    PackageContents read;
    const QFileInfo mediaDir(root.filePath(QStringLiteral("media")));
    if (mediaDir.exists()) {
        // A linked folder is refused, since its files could lie outside the package. A missing
        // folder is fine: a course can be added without its media.
        if (!mediaDir.isDir() || mediaDir.isSymLink()) return QStringLiteral("media is not a folder");
        // Sorting by name makes the first problem reported the same on each run over the same
        // files.
        const QFileInfoList entries = QDir(mediaDir.filePath()).entryInfoList(kEverything, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const QString problem = MediaProblem(entry, media);
            if (!problem.isEmpty()) return problem;
            // The size noted here is the one CopyFile insists on later, so a change between check
            // and copy is noticed.
            read.media.push_back({entry.fileName(), entry.filePath(), entry.size()});
        }
    }
    const QFileInfo picturesDir(root.filePath(QStringLiteral("pictures")));
    if (picturesDir.exists()) {
        if (!picturesDir.isDir() || picturesDir.isSymLink())
            return QStringLiteral("pictures is not a folder");
        const QFileInfoList entries = QDir(picturesDir.filePath()).entryInfoList(kEverything, QDir::Name);
        // One bad entry refuses the whole package; nothing is skipped silently.
        for (const QFileInfo& entry : entries) {
            const QString problem = PictureProblem(entry);
            if (!problem.isEmpty()) return problem;
            read.pictures.push_back({entry.fileName(), entry.filePath(), entry.size()});
        }
    }
    const QFileInfo captionsDir(root.filePath(QStringLiteral("captions")));
    if (captionsDir.exists()) {
        if (!captionsDir.isDir() || captionsDir.isSymLink())
            return QStringLiteral("captions is not a folder");
        const QFileInfoList entries = QDir(captionsDir.filePath()).entryInfoList(kEverything, QDir::Name);
        // Holds the first 24 characters of the captions names seen so far, so that "<id>.srt" and
        // "<id>.vtt" for one item are found to clash.
        QSet<QString> items;
        for (const QFileInfo& entry : entries) {
            const QString problem = CaptionProblem(entry, media);
            if (!problem.isEmpty()) return problem;
            // "<id>.vtt" is looked for first: an ".srt" beside it would never be read.
            if (items.contains(entry.fileName().left(24)))
                return QStringLiteral("captions/") + entry.fileName() +
                       QStringLiteral(" is a second captions file for its item");
            items.insert(entry.fileName().left(24));
            read.captions.push_back({entry.fileName(), entry.filePath(), entry.size()});
        }
    }

    // fromHex takes digits of either case, so upper-case and lower-case spellings give the same 12
    // bytes.
    read.lid = QByteArray::fromHex(group.value(QLatin1String("lid")).toString().toLatin1());
    read.cid = QByteArray::fromHex(course.value(QLatin1String("cid")).toString().toLatin1());
    read.name = name.toString();
    read.settings = QString::fromUtf8(Compact(settings));
    read.user = Compact(user);
    read.description = QString::fromUtf8(Compact(info));
    read.content = Compact(content);
    contents = std::move(read);
    return QString();
}

// The folder name joins both identifiers, 24 digits, a dash and 24 digits, because a course is
// looked up by the pair: the same cid under another lid gets a folder of its own.
QString DefaultFolder(const QString& dataFolder, const QByteArray& lid, const QByteArray& cid) {
    return QDir(dataFolder)
        .filePath(QStringLiteral("courses/") + QString::fromLatin1(lid.toHex()) + QLatin1Char('-') +
                  QString::fromLatin1(cid.toHex()));
}

AddResult Add(const QString& folder, const QString& storage) {
    AddResult result;
    PackageContents package;
    // Until the folders are made further down, this function only reads, so the early returns have
    // nothing to undo.
    result.error = Read(folder, package);
    if (!result.error.isEmpty()) return result;
    result.lid = package.lid;
    result.cid = package.cid;
    result.name = package.name;

    // The false keeps Qt from opening a closed connection by itself, so a library that is not open
    // is reported below.
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (!db.isOpen()) {
        result.error = QStringLiteral("the library is not open");
        return result;
    }
    bool courseFound = false, groupFound = false;
    QSqlError sql;
    // groupFound is remembered for later: it decides whether a group row is written too.
    if (!CourseStore::FindCourse(package.lid, package.cid, courseFound, nullptr, &sql) ||
        !CourseStore::FindGroup(package.lid, groupFound, &sql)) {
        result.error = QStringLiteral("the library cannot be read: ") + SqlText(sql);
        return result;
    }
    if (courseFound) {
        result.error =
            QStringLiteral("the course %1 of group %2 is in the library already (remove it first)")
                .arg(QString::fromLatin1(package.cid.toHex()), QString::fromLatin1(package.lid.toHex()));
        return result;
    }

    // The storage folder: given, or beside the database.
    const QString target =
        QDir::cleanPath(storage.isEmpty() ? DefaultFolder(QFileInfo(db.databaseName()).absolutePath(),
                                                          package.lid, package.cid)
                                          : QFileInfo(storage).absoluteFilePath());
    // The same check guards DeleteCourseFiles, so a folder that would be refused for deleting is
    // not taken for storing either.
    const FolderRefusal refusal = CheckCourseFolder(target, QDir::homePath());
    if (refusal != FolderRefusal::None) {
        result.error =
            QStringLiteral("%1 cannot hold a course's files: %2").arg(target, RefusalText(refusal));
        return result;
    }
    const QFileInfo targetInfo(target);
    // exists() follows links and says no for one that points nowhere, so links are asked about
    // separately.
    const bool targetExisted = targetInfo.exists() || targetInfo.isSymLink();
    if (targetExisted) {
        if (targetInfo.isSymLink() || !targetInfo.isDir()) {
            result.error = target + QStringLiteral(" exists and is not a folder");
            return result;
        }
        // An existing but empty folder is accepted, as the rename further down can replace it.
        if (!QDir(target).entryList(kEverything).isEmpty()) {
            result.error = target + QStringLiteral(" is not empty");
            return result;
        }
    }
    const QString packageRoot = QFileInfo(folder).canonicalFilePath();
    // The target's parent may not exist yet and would then have no canonical path, so the nearest
    // folder that does exist is compared with the package. For the package /p/pkg and the target
    // /p/pkg/out/x, missing is /p/pkg/out and existing is /p/pkg, which is refused.
    const QStringList missing = MissingFolders(QFileInfo(target).absolutePath());
    const QString existing = QFileInfo(missing.isEmpty() ? QFileInfo(target).absolutePath()
                                                         : QFileInfo(missing.first()).absolutePath())
                                 .canonicalFilePath();
    // The slash added to the package path keeps a neighbour such as /p/pkg2 from counting as
    // inside /p/pkg.
    if (!packageRoot.isEmpty() &&
        (existing == packageRoot || existing.startsWith(packageRoot + QLatin1Char('/')))) {
        result.error = target + QStringLiteral(" lies inside the package");
        return result;
    }

    // Copy into a temporary folder beside the target, then rename it into place.
    QStringList made;
    // Folders are made one at a time and noted in made, so that a failure takes away just those
    // made here and leaves older ones alone.
    for (const QString& dirPath : missing) {
        if (!QDir().mkdir(dirPath)) {
            RemoveMadeFolders(made);
            result.error = dirPath + QStringLiteral(" cannot be made");
            return result;
        }
        made << dirPath;
    }
    const QString parent = QFileInfo(target).absolutePath();
    QString copyError;
    {
        // Lies in the target's own parent because a rename cannot cross file systems. The block
        // around it matters too: the destructor deletes a failed copy at its end, and
        // RemoveMadeFolders after it could not remove a parent that still held the copy.
        QTemporaryDir copy(parent + QStringLiteral("/.quorvel-add-XXXXXX"));
        if (!copy.isValid()) {
            copyError =
                QStringLiteral("no temporary folder can be made in %1: %2").arg(parent, copy.errorString());
        } else if (!QDir(copy.path()).mkdir(QStringLiteral("data"))) {
            copyError = QStringLiteral("no data folder can be made in ") + copy.path();
        } else {
            // Each of the three loops stops at the first failure, which keeps its message from
            // being overwritten by a later one.
            for (const PackageFile& f : package.media) {
                if (!copyError.isEmpty()) break;
                copyError = CopyFile(f, QDir(copy.path()).filePath(f.name));
            }
            for (const PackageFile& f : package.pictures) {
                if (!copyError.isEmpty()) break;
                // Pictures go into "data", which DeleteCourseFiles removes as a whole. Media and
                // captions lie beside it and are recognised there by their names.
                copyError = CopyFile(f, QDir(copy.path()).filePath(QStringLiteral("data/") + f.name));
            }
            for (const PackageFile& f : package.captions) {
                if (!copyError.isEmpty()) break;
                copyError = CopyFile(f, QDir(copy.path()).filePath(f.name));
            }
        }
        // An empty folder at the target is replaced in the same step.
        if (copyError.isEmpty()) {
            // The POSIX rename replaces an empty folder in one step and fails on a filled one, so
            // the target shows either its old state or the complete copy. After success there is
            // nothing left at the temporary path to clean up.
            if (std::rename(QFile::encodeName(copy.path()).constData(),
                            QFile::encodeName(target).constData()) == 0)
                copy.setAutoRemove(false);
            else
                copyError = QStringLiteral("the copy cannot be moved to %1: %2")
                                .arg(target, QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    if (!copyError.isEmpty()) {
        RemoveMadeFolders(made);
        result.error = copyError;
        return result;
    }

    // The rows, in one transaction; without them the copy goes again.
    const auto undoCopy = [&] {
        // Puts the disk back as it was found: the copy goes, an empty folder that was there before
        // is made again, and the parents made here are removed.
        QDir(target).removeRecursively();
        if (targetExisted) QDir().mkdir(target);
        RemoveMadeFolders(made);
    };
    // From here each step runs only if the ones before it succeeded, so sql keeps the error of the
    // step that failed.
    bool written = db.transaction();
    if (!written) sql = db.lastError();
    // A group already in the library keeps its row: the user record and settings of this package
    // are then not written.
    if (written && !groupFound)
        written = CourseStore::AddGroup(package.lid, package.user, package.settings, &sql);
    if (written)
        written = CourseStore::AddCourse(package.lid, package.cid, package.content, package.description,
                                         target, QDateTime::currentMSecsSinceEpoch(), &sql);
    if (written) {
        written = db.commit();
        if (!written) sql = db.lastError();
    }
    if (!written) {
        // The message is built from sql, copied before, so the rollback cannot replace the error
        // that is reported.
        db.rollback();
        undoCopy();
        result.error = QStringLiteral("the library cannot be written: ") + SqlText(sql);
        return result;
    }
    result.ok = true;
    result.folder = target;
    result.groupCreated = !groupFound;
    result.mediaFiles = static_cast<int>(package.media.size());
    result.pictures = static_cast<int>(package.pictures.size());
    result.captions = static_cast<int>(package.captions.size());
    return result;
}

RemoveResult Remove(const QByteArray& lid, const QByteArray& cid, bool files, const QString& home) {
    RemoveResult result;
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (!db.isOpen()) {
        result.error = QStringLiteral("the library is not open");
        return result;
    }
    bool found = false;
    QSqlError sql;
    // Also fetches the folder, which must be known before the row that holds it is deleted.
    if (!CourseStore::FindCourse(lid, cid, found, &result.folder, &sql)) {
        result.error = QStringLiteral("the library cannot be read: ") + SqlText(sql);
        return result;
    }
    if (!found) {
        result.error = QStringLiteral("the library holds no course %1 of group %2")
                           .arg(QString::fromLatin1(cid.toHex()), QString::fromLatin1(lid.toHex()));
        return result;
    }
    bool done = db.transaction();
    if (!done) sql = db.lastError();
    // The course, its downloads and possibly its group go in one transaction, so a failure leaves
    // the library as it was. No file has been touched by then.
    if (done) done = CourseStore::Delete(lid, cid, &sql);
    if (done) done = CourseStore::DeleteDownloads(lid, cid, &sql);
    int left = 0;
    if (done) {
        // Counted after the delete and inside the transaction, so the removed course is no longer
        // included: 0 means it was the group's last. A negative count is a failed query and stops
        // the removal.
        left = CourseStore::CountCourses(lid, &sql);
        done = left >= 0;
    }
    if (done && left == 0) done = CourseStore::DeleteGroup(lid, &sql);
    if (done) {
        done = db.commit();
        if (!done) sql = db.lastError();
    }
    if (!done) {
        db.rollback();
        result.error = QStringLiteral("the library cannot be written: ") + SqlText(sql);
        return result;
    }
    result.ok = true;
    result.groupRemoved = left == 0;
    // Files in a folder that another course of the library uses too are not this
    // course's alone: they stay.
    if (files && !result.folder.isEmpty()) {
        // The row is gone by now, so a match in the list is another course. Cleaning both paths
        // makes "/a/b/" and "/a/b" equal.
        const QString mine = QDir::cleanPath(result.folder);
        for (const CourseRow& row : CourseStore::List())
            if (QDir::cleanPath(row.path) == mine) result.filesShared = true;
    }
    if (files && !result.folder.isEmpty() && !result.filesShared) {
        // ok stays true whatever happens to the files, because the rows are already committed. A
        // refused folder or files that could not be removed are reported in fields of their own.
        const DeleteFilesResult removed = DeleteCourseFiles(result.folder, home);
        result.filesRefused = removed.refusal != FolderRefusal::None;
        result.filesRemoved = removed.removed;
        result.filesFailed = removed.failed;
    }
    return result;
}

QString DropRefusal(const QList<QUrl>& urls) {
    if (urls.isEmpty()) return QStringLiteral("nothing that names a folder was dropped");
    // One item at a time, so the reason and the accepted folder always concern a single package.
    if (urls.size() != 1)
        return QStringLiteral("%1 items were dropped; drop one course package folder at a time")
            .arg(urls.size());
    const QUrl& url = urls.first();
    // The message leaves out user info, query and fragment, so a password in a dropped address is
    // not shown.
    if (!url.isLocalFile())
        return QStringLiteral("%1 is not a folder on this computer")
            .arg(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment));
    const QFileInfo dropped(url.toLocalFile());
    if (dropped.isDir()) {
        // isFile is asked of the description inside, so a folder that happens to bear that name
        // does not count.
        if (QFileInfo(QDir(dropped.absoluteFilePath()).filePath(QLatin1String(kDescriptionFile))).isFile())
            return QString();
        return QStringLiteral("%1 holds no %2")
            .arg(dropped.absoluteFilePath(), QLatin1String(kDescriptionFile));
    }
    // Dropping the description file itself is accepted too; DroppedFolder then gives the folder it
    // lies in.
    if (dropped.isFile() && dropped.fileName() == QLatin1String(kDescriptionFile)) return QString();
    if (!dropped.exists()) return QStringLiteral("%1 does not exist").arg(dropped.absoluteFilePath());
    return QStringLiteral("%1 is a file, not a course package folder").arg(dropped.absoluteFilePath());
}

QString DroppedFolder(const QList<QUrl>& urls) {
    // Asks DropRefusal again, so the two cannot disagree, and urls is known to hold exactly one
    // local entry when the next line reads it.
    if (!DropRefusal(urls).isEmpty()) return QString();
    const QFileInfo dropped(urls.first().toLocalFile());
    return dropped.isDir() ? dropped.absoluteFilePath() : dropped.absolutePath();
}

} // namespace CoursePackage
