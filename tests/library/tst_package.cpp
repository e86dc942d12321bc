// Course packages entering and leaving a real SQLite library: a sound package is
// added (group and course rows, files copied into the storage folder chosen), a second
// course keeps its group, every kind of bad package is refused with its reason and
// leaves the database and the file system as they were, a failing write takes the copy
// back, removing takes only the course's own rows and files, and the courses list's
// "Add Course" entry adds through its folder dialog or a dropped folder.
#include "LibraryFixture.h"
#include "app/Config.h"
#include "app/WDialog.h"
#include "library/CoursePackage.h"
#include "library/CourseRules.h"
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "tools/library/Demo.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

const QString kLid = QStringLiteral("aa00000000000000000000aa");
const QString kCid = QStringLiteral("cc00000000000000000000c1");
const QString kCid2 = QStringLiteral("cc00000000000000000000c2");
const QString kVid = QStringLiteral("1100000000000000000000a1");
const QString kAud = QStringLiteral("1100000000000000000000a2");
const QString kTxt = QStringLiteral("1100000000000000000000a3");
const QString kExm = QStringLiteral("1100000000000000000000a4");
const QString kQuestion = QStringLiteral("1100000000000000000000b1");
constexpr int kVidSize = 1000, kVidLowSize = 500, kAudSize = 800;

QByteArray Bytes(const QString& hex) {
    return QByteArray::fromHex(hex.toLatin1());
}

// A media file as the packer writes it: a version-3 header with the item's id at
// byte 13, then `media` bytes of the stream.
QByteArray MediaFile(const QString& id, int media, char version = 3) {
    QByteArray b(184, 'h');
    b[0] = version;
    b.replace(13, 12, Bytes(id));
    return b + QByteArray(media, 'm');
}

void Be16(QByteArray& b, int v) {
    b.append(char((v >> 8) & 0xff));
    b.append(char(v & 0xff));
}

// A watermark block with one image record of `image` and every slot set to `slot`.
QByteArray Overlay(uchar slot = 0x0A,
                   const QByteArray& image = QByteArray("RIFF\x10\0\0\0WEBPVP8 \x04\0\0\0data", 24)) {
    QByteArray b(31, '\0');
    Be16(b, 8);
    Be16(b, 12);
    b.append(QByteArray(500, char(slot)));
    Be16(b, image.size());
    b.append(image);
    return b + QByteArray(32, '\0');
}

QJsonObject Good(const QString& cid) {
    const QJsonArray content{
        QJsonObject{{"type", "seg"}, {"name", "One"}},
        QJsonObject{{"type", "vid"},
                    {"_id", kVid},
                    {"name", "Video"},
                    {"time", 15000},
                    {"size", QJsonArray{kVidSize, kVidLowSize}},
                    {"cdn", QJsonArray{3, 3}},
                    {"img", "v.jpg"},
                    {"items", QJsonArray{QJsonObject{{"name", "Start"}, {"time", 0}}}}},
        QJsonObject{{"type", "aud"},
                    {"_id", kAud},
                    {"name", "Audio"},
                    {"size", QJsonArray{kAudSize, 0}},
                    {"cdn", QJsonArray{1, 0}}},
        QJsonObject{{"type", "txt"},
                    {"_id", kTxt},
                    {"name", "Text"},
                    {"text", "<img src='/img/a.png'>"},
                    {"imgs", QJsonArray{"a.png"}}},
        QJsonObject{
            {"type", "exm"},
            {"_id", kExm},
            {"name", "Exam"},
            {"exam", QJsonObject{{"mark", 50}, {"time", 5}, {"wait", 1}, {"preq", 1}, {"online", 0}}},
            {"items",
             QJsonArray{QJsonObject{
                 {"_id", kQuestion}, {"desc", "Q?"}, {"opts", QJsonArray{"yes", "no"}}, {"img", "q.png"}}}}},
        QJsonObject{{"type", "later"}, {"_id", "a type the player does not show"}},
    };
    return QJsonObject{
        {"group",
         QJsonObject{{"lid", kLid},
                     {"settings", QJsonObject{{"stem", "127.0."},
                                              {"domain", ".1:40123/"},
                                              {"access", "3f2e"},
                                              {"tag", "0a0b"},
                                              {"overlay", QString::fromLatin1(Overlay().toBase64())}}},
                     {"user", QJsonObject{{"confs", 0}, {"exams", QJsonArray()}}}}},
        {"course",
         QJsonObject{{"cid", cid},
                     {"description",
                      QJsonObject{{"name", "Packed Course"}, {"desc", "<b>d</b>"}, {"img", "cover.jpg"}}},
                     {"content", content}}},
    };
}

// Sets (or, with an undefined value, removes) the value at a path such as
// "course/content/1/_id"; number steps index arrays.
QJsonValue SetAt(const QJsonValue& node, QStringList path, const QJsonValue& value) {
    if (path.isEmpty()) return value;
    const QString step = path.takeFirst();
    bool index = false;
    const int i = step.toInt(&index);
    if (index) {
        QJsonArray a = node.toArray();
        const QJsonValue v = SetAt(a.at(i), path, value);
        if (v.isUndefined())
            a.removeAt(i);
        else
            a[i] = v;
        return a;
    }
    QJsonObject o = node.toObject();
    const QJsonValue v = SetAt(o.value(step), path, value);
    if (v.isUndefined())
        o.remove(step);
    else
        o[step] = v;
    return o;
}

bool Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A package folder with the sound contents; tests break it where they need to.
struct Package {
    QString dir;
    QJsonObject json;
    explicit Package(const QString& folder, const QString& cid = kCid) : dir(folder), json(Good(cid)) {
        QVERIFY(Write(Path("media/" + kVid + ".mova"), MediaFile(kVid, kVidSize))); // whole
        QVERIFY(Write(Path("media/" + kVid + "L.mova"), MediaFile(kVid, 200)));     // begun
        QVERIFY(Write(Path("pictures/cover.jpg"), "cover"));
        QVERIFY(Write(Path("pictures/a.png"), "picture a"));
        QVERIFY(Write(Path("captions/" + kVid + ".vtt"), "WEBVTT\n\n00:01.000 --> 00:02.000\nHello\n"));
        QVERIFY(Write(Path("notes.txt"), "not part of the course"));
        QVERIFY(Write(Path("hosts/img/cover.jpg"), "served"));
        Save();
    }
    QString Path(const QString& relative) const { return dir + QLatin1Char('/') + relative; }
    void Save() const { QVERIFY(Write(Path("course.json"), QJsonDocument(json).toJson())); }
};

// A change to the files of a sound package before it is added; false when it could
// not be made.
using FileChange = std::function<bool(const Package&)>;

// Every file and folder under `root` with its size, the database file aside.
QStringList Tree(const QString& root) {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = QDir(root).relativeFilePath(it.filePath());
        if (relative.startsWith(QLatin1String("db/kv5.db"))) continue;
        entries << relative + (it.fileInfo().isDir() ? QStringLiteral("/")
                                                     : QStringLiteral(" %1").arg(it.fileInfo().size()));
    }
    entries.sort();
    return entries;
}

// The rows of the library's tables that adding and removing touch.
QStringList Rows() {
    QStringList rows;
    for (const char* table : {"licenses", "courses", "downloads"}) {
        QSqlQuery q;
        if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))))
            return {QStringLiteral("<query failed>")};
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toByteArray().toHex();
            rows << QLatin1String(table) + QLatin1Char(':') + values.join(QLatin1Char(','));
        }
    }
    return rows;
}

// The plain text of the message of the dialog open over `owner`.
QString DialogMessage(QWidget* owner) {
    for (WDialog* d : owner->findChildren<WDialog*>())
        if (d->isVisible())
            for (QLabel* l : d->findChildren<QLabel*>())
                if (l->isVisible() && !l->text().isEmpty())
                    return QTextDocumentFragment::fromHtml(l->text()).toPlainText().trimmed();
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(FileChange)

class TestPackage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void plainFileNames_data();
    void plainFileNames();
    void soundPackageAdded();
    void secondCourseKeepsItsGroup();
    void storageFolderGiven_data();
    void storageFolderGiven();
    void badPackageRefused_data();
    void badPackageRefused();
    void courseInTheLibraryRefused();
    void failedWriteTakesTheCopyBack();
    void removeTakesOnlyItsOwn();
    void removeKeepsSharedFiles();
    void droppedFolder_data();
    void droppedFolder();
    void addCourseEntry();
    void addCourseRefusalShown();
    void demoPackage();

private:
    QString Db() const { return lib->Path(QStringLiteral("db")); }
    QString DefaultFolder(const QString& cid) const {
        return CoursePackage::DefaultFolder(Db(), Bytes(kLid), Bytes(cid));
    }

    EnglishCatalogue english;
    std::unique_ptr<LibraryFixture> lib;
    QString home;
};

void TestPackage::initTestCase() {
    QVERIFY(english.Install());
    Config::Get().ltr = true;
}

void TestPackage::init() {
    lib.reset(); // one default connection at a time
    lib = std::make_unique<LibraryFixture>();
    QVERIFY(lib->Ok());
    home = lib->ScratchHome();
    QVERIFY(!home.isEmpty());
    QVERIFY(Write(home + QStringLiteral("/.profile"), "x"));
}

void TestPackage::plainFileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("picture") << "cover.jpg" << true;
    QTest::newRow("spaces and letters of any script") << "صفحه 1.png" << true;
    QTest::newRow("dots inside") << "a..b.png" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("leading dot") << ".hidden" << false;
    QTest::newRow("folder") << "sub/a.png" << false;
    QTest::newRow("parent") << "../a.png" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("backslash") << "a\\b.png" << false;
    QTest::newRow("line break") << "a\nb.png" << false;
    QTest::newRow("255 bytes") << QString(255, 'a') << true;
    QTest::newRow("256 bytes") << QString(256, 'a') << false;
    QTest::newRow("128 two-byte letters") << QString(128, QChar(0x0635)) << false;
}

void TestPackage::plainFileNames() {
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(CoursePackage::IsPlainFileName(name), plain);
}

void TestPackage::soundPackageAdded() {
    const Package p(lib->Path("package"));
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const AddResult r = CoursePackage::Add(p.dir);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.lid, Bytes(kLid));
    QCOMPARE(r.cid, Bytes(kCid));
    QCOMPARE(r.name, QStringLiteral("Packed Course"));
    QVERIFY(r.groupCreated);
    QCOMPARE(r.mediaFiles, 2);
    QCOMPARE(r.pictures, 2);
    QCOMPARE(r.captions, 1);
    // By default beside the database, named by the ids.
    const QString folder = DefaultFolder(kCid);
    QCOMPARE(folder, Db() + "/courses/" + kLid + "-" + kCid);
    QCOMPARE(r.folder, folder);

    // The group row: its settings as JSON text, its user record as JSON bytes.
    QSqlQuery g;
    QVERIFY(g.exec("SELECT lid, user, info FROM licenses"));
    QVERIFY(g.next());
    QCOMPARE(g.value(0).toByteArray(), Bytes(kLid));
    QCOMPARE(QJsonDocument::fromJson(g.value(1).toByteArray()).object(), p.json["group"]["user"].toObject());
    QCOMPARE(QJsonDocument::fromJson(g.value(2).toString().toUtf8()).object(),
             p.json["group"]["settings"].toObject());
    QVERIFY(!g.next());
    // The course row: description, content, folder, the time it was added; never opened.
    QSqlQuery c;
    QVERIFY(c.exec("SELECT lid, cid, info, data, path, sync, last FROM courses"));
    QVERIFY(c.next());
    QCOMPARE(c.value(0).toByteArray(), Bytes(kLid));
    QCOMPARE(c.value(1).toByteArray(), Bytes(kCid));
    QCOMPARE(QJsonDocument::fromJson(c.value(2).toString().toUtf8()).object(),
             p.json["course"]["description"].toObject());
    QCOMPARE(QJsonDocument::fromJson(c.value(3).toByteArray()).array(),
             p.json["course"]["content"].toArray());
    QCOMPARE(c.value(4).toString(), folder);
    QVERIFY(c.value(5).toLongLong() >= before &&
            c.value(5).toLongLong() <= QDateTime::currentMSecsSinceEpoch());
    QVERIFY(c.value(6).isNull());
    QVERIFY(!c.next());
    // The list shows it.
    const std::vector<CourseRow> listed = CourseStore::List();
    QCOMPARE(int(listed.size()), 1);
    QCOMPARE(listed[0].path, folder);

    // Media and captions into the folder, pictures into its data folder, nothing
    // else; the temporary folder is gone; the package is as it was.
    QCOMPARE(Tree(folder), (QStringList{kVid + ".mova " + QString::number(184 + kVidSize), kVid + ".vtt 38",
                                        kVid + "L.mova " + QString::number(184 + 200), "data/",
                                        "data/a.png 9", "data/cover.jpg 5"}));
    QCOMPARE(Read(folder + "/" + kVid + ".mova"), MediaFile(kVid, kVidSize));
    QCOMPARE(Read(folder + "/data/cover.jpg"), QByteArray("cover"));
    QCOMPARE(QDir(Db() + "/courses").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(folder).fileName()});
    // The begun file goes on growing where the player streams it.
    QVERIFY(QFileInfo(folder + "/" + kVid + "L.mova").isWritable());
}

void TestPackage::secondCourseKeepsItsGroup() {
    const Package first(lib->Path("first"));
    QVERIFY(CoursePackage::Add(first.dir).ok);
    // The group's user record changed since (an exam passed): it stays.
    QVERIFY(lib->Exec(
        QStringLiteral("UPDATE licenses SET user = CAST('{\"exams\":[\"%1\"]}' AS BLOB)").arg(kExm)));
    const QVariant user = LibraryFixture::Value("SELECT user FROM licenses");
    const QVariant info = LibraryFixture::Value("SELECT info FROM licenses");

    Package second(lib->Path("second"), kCid2);
    second.json = SetAt(second.json, {"group", "settings", "access"}, "ffff").toObject();
    second.json = SetAt(second.json, {"group", "user", "confs"}, 1).toObject();
    second.Save();
    const AddResult r = CoursePackage::Add(second.dir);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(!r.groupCreated);
    QCOMPARE(LibraryFixture::Value("SELECT COUNT(*) FROM licenses").toInt(), 1);
    QCOMPARE(LibraryFixture::Value("SELECT user FROM licenses"), user);
    QCOMPARE(LibraryFixture::Value("SELECT info FROM licenses"), info);
    QCOMPARE(LibraryFixture::Value("SELECT COUNT(*) FROM courses").toInt(), 2);
    QCOMPARE(r.folder, DefaultFolder(kCid2));
    QVERIFY(QFileInfo::exists(DefaultFolder(kCid) + "/" + kVid + ".mova"));
    QVERIFY(QFileInfo::exists(DefaultFolder(kCid2) + "/" + kVid + ".mova"));
}

void TestPackage::storageFolderGiven_data() {
    QTest::addColumn<QString>("storage");
    QTest::addColumn<bool>("exists");
    QTest::newRow("with missing parents") << "store/a/b/course" << false;
    QTest::newRow("an empty folder") << "store/empty" << true;
    QTest::newRow("written with dots") << "store/x/../course" << false;
}

void TestPackage::storageFolderGiven() {
    QFETCH(QString, storage);
    QFETCH(bool, exists);
    const Package p(lib->Path("package"));
    const QString given = lib->Path(storage);
    if (exists) QVERIFY(QDir().mkpath(given));
    const AddResult r = CoursePackage::Add(p.dir, given);
    QVERIFY2(r.ok, qPrintable(r.error));
    const QString clean = QDir::cleanPath(given);
    QCOMPARE(r.folder, clean);
    QCOMPARE(LibraryFixture::Value("SELECT path FROM courses").toString(), clean);
    QCOMPARE(Read(clean + "/" + kVid + ".mova"), MediaFile(kVid, kVidSize));
    QCOMPARE(Read(clean + "/data/a.png"), QByteArray("picture a"));
    QVERIFY(!QFileInfo::exists(Db() + "/courses")); // nothing beside the database
    // No temporary folder is left beside it.
    QCOMPARE(QDir(QFileInfo(clean).absolutePath())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(clean).fileName()});
}

void TestPackage::badPackageRefused_data() {
    QTest::addColumn<QString>("where");    // a path in course.json ("" for none)
    QTest::addColumn<QString>("value");    // the JSON value put there ("" removes it)
    QTest::addColumn<FileChange>("files"); // a change to the files of the package
    QTest::addColumn<QString>("storage");  // the storage folder asked for
    QTest::addColumn<QString>("message");  // part of the reason given

    struct Json {
        const char* row;
        const char* where;
        const char* value;
        const char* message;
    };
    const Json json[] = {
        {"group missing", "group", "", "course.json: group is missing"},
        {"course not an object", "course", "[]", "course.json: course is not an object"},
        {"lid too short", "group/lid", "\"aa00\"", "course.json: group.lid is not 24 hexadecimal digits"},
        {"lid not hexadecimal", "group/lid", "\"zz00000000000000000000aa\"",
         "group.lid is not 24 hexadecimal digits"},
        {"lid a number", "group/lid", "12", "group.lid is not 24 hexadecimal digits"},
        {"cid missing", "course/cid", "", "course.json: course.cid is missing"},
        {"item id not hexadecimal", "course/content/1/_id", "\"11000000000000000000000g\"",
         "course.content[1]._id is not 24 hexadecimal digits"},
        {"item id missing", "course/content/3/_id", "", "course.content[3]._id is missing"},
        {"question id too short", "course/content/4/items/0/_id", "\"b1\"",
         "course.content[4].items[0]._id is not 24 hexadecimal digits"},
        {"passed exam id not an id", "group/user/exams", "[\"xyz\"]",
         "group.user.exams[0] is not 24 hexadecimal digits"},
        {"item id used twice", "course/content/2/_id", "\"1100000000000000000000A1\"",
         "course.content[2]._id 1100000000000000000000a1 is used by another item"},
        {"item picture up a folder", "course/content/1/img", "\"../v.jpg\"",
         "course.content[1].img \"../v.jpg\" is not a plain file name"},
        {"course picture absolute", "course/description/img", "\"/etc/passwd\"",
         "course.description.img \"/etc/passwd\" is not a plain file name"},
        {"page picture hidden", "course/content/3/imgs/0", "\".a.png\"",
         "course.content[3].imgs[0] \".a.png\""},
        {"question picture with a backslash", "course/content/4/items/0/img", "\"q\\\\x.png\"",
         "course.content[4].items[0].img"},
        {"picture name with a line break", "course/content/1/img", "\"a\\nb.png\"",
         "course.content[1].img \"a\\nb.png\" is not a plain file name"},
        {"page picture with a tab", "course/content/3/imgs/0", "\"a\\tb.png\"",
         "course.content[3].imgs[0] \"a\\tb.png\" is not a plain file name"},
        {"picture names not texts", "course/content/3/imgs", "[1]",
         "course.content[3].imgs[0] is not a text"},
        {"course without a name", "course/description/name", "",
         "course.description.name is missing or empty"},
        {"course name blank", "course/description/name", "\"  \"",
         "course.description.name is missing or empty"},
        {"entry not an object", "course/content/0", "\"seg\"", "course.content[0] is not an object"},
        {"entry without a type", "course/content/0/type", "",
         "course.content[0].type is missing or not a text"},
        {"name not a text", "course/content/1/name", "5", "course.content[1].name is not a text"},
        {"size of one file", "course/content/1/size", "[1000]",
         "course.content[1].size is not two byte counts"},
        {"size beyond 32 bits", "course/content/1/size", "[3000000000, 0]",
         "course.content[1].size is not two byte counts"},
        {"size with a fraction", "course/content/1/size", "[10.5, 0]",
         "course.content[1].size is not two byte counts"},
        {"size of no file", "course/content/1/size", "[0, 0]", "course.content[1].size names no file"},
        {"hosts missing", "course/content/2/cdn", "", "course.content[2].cdn is missing"},
        {"hosts of one file", "course/content/2/cdn", "[1]", "course.content[2].cdn is not two host masks"},
        {"time negative", "course/content/1/time", "-1", "course.content[1].time is not a whole number"},
        {"mark beyond 100", "course/content/4/exam/mark", "101",
         "course.content[4].exam.mark is not a whole number from 0 to 100"},
        {"exam object missing", "course/content/4/exam", "", "course.content[4].exam is missing"},
        {"exam without questions", "course/content/4/items", "[]",
         "course.content[4].items is not an array of questions"},
        {"five options", "course/content/4/items/0/opts", "[\"a\",\"b\",\"c\",\"d\",\"e\"]",
         "course.content[4].items[0].opts is not one to four options"},
        {"stem with a slash", "group/settings/stem", "\"127.0./x\"",
         "group.settings.stem is not a host-name stem"},
        {"domain without its dot", "group/settings/domain", "\"evil.example/\"",
         "group.settings.domain is not a domain part"},
        {"domain with a query", "group/settings/domain", "\".1:80/?x=\"",
         "group.settings.domain is not a domain part"},
        {"access in capitals", "group/settings/access", "\"3F2E\"",
         "group.settings.access is not lower-case hexadecimal digits"},
        {"tag of half a byte", "group/settings/tag", "\"0a0\"",
         "group.settings.tag is not hexadecimal bytes"},
        {"settings not an object", "group/settings", "\"x\"", "group.settings is not an object"},
        {"user record not an object", "group/user", "[]", "group.user is not an object"},
        {"overlay not base64", "group/settings/overlay", "\"@@@@\"", "group.settings.overlay is not base64"},
    };
    for (const Json& c : json)
        QTest::newRow(c.row) << c.where << c.value << FileChange() << "" << c.message;
    // The result record counts right answers in one byte: the player cannot hold a longer exam.
    QJsonArray questions;
    for (int i = 0; i < 256; ++i)
        questions.append(QJsonObject{{"_id", QStringLiteral("b1%1").arg(i, 22, 16, QLatin1Char('0'))},
                                     {"opts", QJsonArray{"yes", "no"}}});
    QTest::newRow("exam of 256 questions")
        << "course/content/4/items"
        << QString::fromUtf8(QJsonDocument(questions).toJson(QJsonDocument::Compact)) << FileChange() << ""
        << "course.content[4].items holds 256 questions, more than 255";
    QTest::newRow("overlay too short")
        << "group/settings/overlay" << ('"' + QString::fromLatin1(QByteArray("abc").toBase64()) + '"')
        << FileChange() << ""
        << "group.settings.overlay is 3 bytes, too short to hold an image";
    QTest::newRow("overlay slot names a missing image")
        << "group/settings/overlay" << ('"' + QString::fromLatin1(Overlay(0x1A).toBase64()) + '"')
        << FileChange() << ""
        << "group.settings.overlay schedule slot 0 names image 1 of 1";
    QTest::newRow("overlay image not WebP")
        << "group/settings/overlay"
        << ('"' + QString::fromLatin1(Overlay(0x0A, QByteArray(20, 'J')).toBase64()) + '"') << FileChange()
        << ""
        << "group.settings.overlay image record 0 is not a WebP image";
    QByteArray cut = Overlay();
    cut.chop(10); // the image record runs into the closing bytes
    QTest::newRow("overlay record cut short")
        << "group/settings/overlay" << ('"' + QString::fromLatin1(cut.toBase64()) + '"') << FileChange() << ""
        << "group.settings.overlay image record 0 does not fit";

    const auto media = [](const QString& name, const QByteArray& bytes) {
        return FileChange([name, bytes](const Package& p) { return Write(p.Path("media/" + name), bytes); });
    };
    const auto captions = [](const QString& name, const QByteArray& bytes) {
        return FileChange([name, bytes](const Package& p) { return Write(p.Path("captions/" + name), bytes); });
    };
    struct Files {
        const char* row;
        FileChange change;
        const char* message;
    };
    const Files files[] = {
        {"no course.json", [](const Package& p) { return QFile::remove(p.Path("course.json")); },
         "holds no course.json"},
        {"course.json not JSON",
         [](const Package& p) { return Write(p.Path("course.json"), "{\"group\": "); },
         "course.json is not valid JSON"},
        {"course.json an array", [](const Package& p) { return Write(p.Path("course.json"), "[]"); },
         "course.json does not hold a JSON object"},
        {"course.json a folder",
         [](const Package& p) {
             return QFile::remove(p.Path("course.json")) && QDir().mkpath(p.Path("course.json"));
         },
         "course.json is not a file"},
        {"media name not a media file", media("notes.txt", "x"), "media/notes.txt is not a media file name"},
        {"media hidden file", media(".DS_Store", "x"), "media/.DS_Store is not a media file name"},
        {"media name in capitals", media(kAud.toUpper() + ".mova", MediaFile(kAud, 10)),
         "is not a media file name"},
        {"media for no item",
         media("1100000000000000000000ff.mova", MediaFile("1100000000000000000000ff", 10)),
         "media/1100000000000000000000ff.mova belongs to no video or audio item"},
        {"media low variant of an item without one", media(kAud + "L.mova", MediaFile(kAud, 10)),
         "media/1100000000000000000000a2L.mova is a low-complexity file"},
        {"media of a text page", media(kTxt + ".mova", MediaFile(kTxt, 10)),
         "media/1100000000000000000000a3.mova belongs to no video or audio item"},
        {"media longer than its item", media(kVid + ".mova", MediaFile(kVid, kVidSize + 1)),
         "media/1100000000000000000000a1.mova is 1185 bytes, longer than"},
        {"media of another item", media(kAud + ".mova", MediaFile(kVid, 10)),
         "media/1100000000000000000000a2.mova carries the identifier 1100000000000000000000a1"},
        {"media header version 4", media(kAud + ".mova", MediaFile(kAud, 10, 4)), "header version 4"},
        {"media empty", media(kAud + ".mova", ""), "media/1100000000000000000000a2.mova is empty"},
        {"media folder in media",
         [](const Package& p) { return QDir().mkpath(p.Path("media/" + kAud + ".mova")); },
         "media/1100000000000000000000a2.mova is not a plain file"},
        {"media symbolic link",
         [](const Package& p) {
             return QFile::link(p.Path("media/" + kVid + ".mova"), p.Path("media/" + kAud + ".mova"));
         },
         "media/1100000000000000000000a2.mova is a symbolic link"},
        {"media a file",
         [](const Package& p) {
             return QDir(p.Path("media")).removeRecursively() && Write(p.Path("media"), "x");
         },
         "media is not a folder"},
        {"picture hidden", [](const Package& p) { return Write(p.Path("pictures/.x.png"), "x"); },
         "pictures/.x.png is not a plain file name"},
        {"picture folder", [](const Package& p) { return QDir().mkpath(p.Path("pictures/sub")); },
         "pictures/sub is not a plain file"},
        {"picture symbolic link",
         [](const Package& p) { return QFile::link(p.Path("notes.txt"), p.Path("pictures/l.png")); },
         "pictures/l.png is a symbolic link"},
        {"captions name not a captions file", captions("notes.txt", "x"),
         "captions/notes.txt is not a captions file name"},
        {"captions name in capitals", captions(kAud.toUpper() + ".vtt", "WEBVTT"), "is not a captions file name"},
        {"captions of a text page", captions(kTxt + ".srt", "x"),
         "captions/1100000000000000000000a3.srt belongs to no video or audio item"},
        {"captions for no item", captions("1100000000000000000000ff.vtt", "x"),
         "captions/1100000000000000000000ff.vtt belongs to no video or audio item"},
        {"captions twice for an item", captions(kVid + ".srt", "x"),
         "captions/1100000000000000000000a1.vtt is a second captions file for its item"},
        {"captions too large", captions(kAud + ".vtt", QByteArray((16 << 20) + 1, ' ')),
         "captions/1100000000000000000000a2.vtt is larger than 16 MB"},
        {"captions symbolic link",
         [](const Package& p) { return QFile::link(p.Path("notes.txt"), p.Path("captions/" + kAud + ".srt")); },
         "captions/1100000000000000000000a2.srt is a symbolic link"},
        {"captions a file",
         [](const Package& p) {
             return QDir(p.Path("captions")).removeRecursively() && Write(p.Path("captions"), "x");
         },
         "captions is not a folder"},
    };
    for (const Files& c : files)
        QTest::newRow(c.row) << QString() << QString() << c.change << QString() << c.message;

    struct Storage {
        const char* row;
        const char* folder;
        const char* message;
    };
    const Storage storage[] = {
        {"storage not empty", "full", "is not empty"},
        {"storage a file", "a-file", "exists and is not a folder"},
        {"storage inside the package", "package/store", "lies inside the package"},
        {"storage the home folder", "<home>", "cannot hold a course's files: it is the home folder"},
        {"storage the root", "/", "cannot hold a course's files: it is the root folder"},
    };
    for (const Storage& c : storage)
        QTest::newRow(c.row) << QString() << QString() << FileChange() << c.folder << c.message;
}

void TestPackage::badPackageRefused() {
    QFETCH(QString, where);
    QFETCH(QString, value);
    QFETCH(FileChange, files);
    QFETCH(QString, storage);
    QFETCH(QString, message);

    // Another course in the library, so that a refusal must leave rows and files alone.
    const Package other(lib->Path("other"), kCid2);
    QVERIFY(CoursePackage::Add(other.dir).ok);

    Package p(lib->Path("package"));
    if (!where.isEmpty()) {
        const QJsonValue v = value.isEmpty()
                                 ? QJsonValue(QJsonValue::Undefined)
                                 : QJsonDocument::fromJson(("[" + value + "]").toUtf8()).array().at(0);
        QVERIFY(value.isEmpty() || !v.isUndefined());
        p.json = SetAt(p.json, where.split('/'), v).toObject();
        p.Save();
    }
    if (files) QVERIFY(files(p));
    QString folder;
    if (storage == "<home>")
        folder = home;
    else if (storage == "/")
        folder = storage;
    else if (!storage.isEmpty())
        folder = lib->Path(storage);
    if (storage == "full") QVERIFY(Write(folder + "/keep.txt", "mine"));
    if (storage == "a-file") QVERIFY(Write(folder, "mine"));

    const QStringList rows = Rows();
    const QStringList tree = Tree(lib->Root());
    const AddResult r = CoursePackage::Add(p.dir, folder);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(message), qPrintable(r.error));
    QVERIFY(!r.error.contains('\n'));
    // Nothing written: the same rows, the same files everywhere (the storage area, the
    // other course's folder, the package itself).
    QCOMPARE(Rows(), rows);
    QCOMPARE(Tree(lib->Root()), tree);
    // Checking alone says the same.
    PackageContents contents;
    const QString checked = CoursePackage::Read(p.dir, contents);
    if (storage.isEmpty()) QCOMPARE(checked, r.error);
}

void TestPackage::courseInTheLibraryRefused() {
    const Package p(lib->Path("package"));
    QVERIFY(CoursePackage::Add(p.dir).ok);
    const QStringList rows = Rows();
    const QStringList tree = Tree(lib->Root());
    for (const QString& storage : {QString(), lib->Path("elsewhere")}) {
        const AddResult r = CoursePackage::Add(p.dir, storage);
        QVERIFY(!r.ok);
        QCOMPARE(r.error,
                 "the course " + kCid + " of group " + kLid + " is in the library already (remove it first)");
        QCOMPARE(Rows(), rows);
        QCOMPARE(Tree(lib->Root()), tree);
    }
}

void TestPackage::failedWriteTakesTheCopyBack() {
    QVERIFY(lib->Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON courses BEGIN SELECT RAISE(ABORT, 'no new courses'); END"));
    const Package p(lib->Path("package"));
    const QStringList tree = Tree(lib->Root());
    for (const QString& storage : {QString(), lib->Path("store/a/course")}) {
        const AddResult r = CoursePackage::Add(p.dir, storage);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith("the library cannot be written: ") && r.error.contains("no new courses"),
                 qPrintable(r.error));
        // The group row written before the course row went back with it; the copy
        // and the folders made for it are gone.
        QCOMPARE(Rows(), QStringList());
        QCOMPARE(Tree(lib->Root()), tree);
    }
    // An empty folder asked for is there again afterwards.
    QVERIFY(QDir().mkpath(lib->Path("empty")));
    QVERIFY(!CoursePackage::Add(p.dir, lib->Path("empty")).ok);
    QVERIFY(QFileInfo(lib->Path("empty")).isDir());
    QVERIFY(QDir(lib->Path("empty")).isEmpty());
}

void TestPackage::removeTakesOnlyItsOwn() {
    const Package first(lib->Path("first"));
    const Package second(lib->Path("second"), kCid2);
    QVERIFY(CoursePackage::Add(first.dir).ok);
    QVERIFY(CoursePackage::Add(second.dir).ok);
    const QString folder = DefaultFolder(kCid);
    QVERIFY(Write(folder + "/mine.txt", "the user's own file")); // not the course's
    QVERIFY(lib->Exec(QStringLiteral("INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES "
                                     "(x'%1', x'%2', x'%3', 0, 10, 'a'), (x'%1', x'%4', x'%3', 0, 10, 'b')")
                          .arg(kLid, kCid, kVid, kCid2)));

    RemoveResult r = CoursePackage::Remove(Bytes(kLid), Bytes(kCid), true, home);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.folder, folder);
    QVERIFY(!r.groupRemoved);    // the second course still has it
    QCOMPARE(r.filesRemoved, 4); // two media files, the captions file and the data folder
    QCOMPARE(r.filesFailed, 0);
    QCOMPARE(LibraryFixture::Value("SELECT COUNT(*) FROM courses").toInt(), 1);
    QCOMPARE(LibraryFixture::Value("SELECT COUNT(*) FROM licenses").toInt(), 1);
    QCOMPARE(LibraryFixture::Value("SELECT name FROM downloads").toString(), QStringLiteral("b"));
    QCOMPARE(Tree(folder), QStringList{"mine.txt 19"});
    QCOMPARE(Read(DefaultFolder(kCid2) + "/" + kVid + ".mova"), MediaFile(kVid, kVidSize));

    // The last course of the group takes the group along; its files may stay.
    r = CoursePackage::Remove(Bytes(kLid), Bytes(kCid2), false, home);
    QVERIFY(r.ok);
    QVERIFY(r.groupRemoved);
    QCOMPARE(Rows(), QStringList());
    QCOMPARE(Read(DefaultFolder(kCid2) + "/" + kVid + ".mova"), MediaFile(kVid, kVidSize));

    // A course that is not there.
    r = CoursePackage::Remove(Bytes(kLid), Bytes(kCid2), true, home);
    QVERIFY(!r.ok);
    QCOMPARE(r.error, "the library holds no course " + kCid2 + " of group " + kLid);
    QVERIFY(QFileInfo::exists(DefaultFolder(kCid2) + "/" + kVid + ".mova"));
}

void TestPackage::removeKeepsSharedFiles() {
    const Package first(lib->Path("first"));
    QVERIFY(CoursePackage::Add(first.dir).ok);
    // Another course pointed at the same folder (Change Storage Location can do that).
    QVERIFY(LibraryFixture::AddCourse(Bytes(kLid), Bytes(kCid2), "Twin", "", DefaultFolder(kCid), 1));
    const QStringList tree = Tree(DefaultFolder(kCid));
    const RemoveResult r = CoursePackage::Remove(Bytes(kLid), Bytes(kCid), true, home);
    QVERIFY(r.ok);
    QVERIFY(r.filesShared);
    QCOMPARE(r.filesRemoved, 0);
    QCOMPARE(Tree(DefaultFolder(kCid)), tree);
    QCOMPARE(LibraryFixture::Value("SELECT COUNT(*) FROM courses").toInt(), 1);
}

void TestPackage::droppedFolder_data() {
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QString>("folder");
    QTest::newRow("a package folder") << QStringList{"package"} << "package";
    QTest::newRow("its course.json") << QStringList{"package/course.json"} << "package";
    QTest::newRow("a folder without course.json") << QStringList{"package/media"} << "";
    QTest::newRow("another file") << QStringList{"package/notes.txt"} << "";
    QTest::newRow("two folders") << QStringList{"package", "package"} << "";
    QTest::newRow("nothing") << QStringList{} << "";
    QTest::newRow("a web address") << QStringList{"https://example.org/package"} << "";
}

void TestPackage::droppedFolder() {
    QFETCH(QStringList, dropped);
    QFETCH(QString, folder);
    const Package p(lib->Path("package"));
    QList<QUrl> urls;
    for (const QString& d : dropped)
        urls << (d.startsWith("https:") ? QUrl(d) : QUrl::fromLocalFile(lib->Path(d)));
    QCOMPARE(CoursePackage::DroppedFolder(urls), folder.isEmpty() ? QString() : lib->Path(folder));
    // A drop that names no package says why.
    QCOMPARE(CoursePackage::DropRefusal(urls).isEmpty(), !folder.isEmpty());
}

void TestPackage::addCourseEntry() {
    const Package p(lib->Path("package"));
    QWidget window;
    auto* page = new SCourses(
        &window, [](const QSqlError&) { return true; }, &window);
    (new QVBoxLayout(&window))->addWidget(page);
    window.resize(350, 600);
    window.show();
    QVERIFY(!page->Load()); // an empty library: the list stays hidden
    QSignalSpy added(page, &SCourses::CourseAdded);

    // The entry below the list, named for screen readers; its folder dialog adds the
    // package chosen, and the list shows the course.
    QPushButton* entry = page->AddEntry();
    QVERIFY(entry);
    QCOMPARE(entry->text(), QString(QChar(0x200E)) + "Add Course");
    QCOMPARE(entry->accessibleName(), QStringLiteral("Add Course"));
    QVERIFY(!page->Content()->isAncestorOf(entry));
    QString title;
    const WhenShown<QFileDialog> watch([&](QFileDialog* chooser) {
        title = chooser->windowTitle();
        chooser->setDirectory(p.dir);
        static_cast<QDialog*>(chooser)->accept();
    });
    entry->click();
    QCOMPARE(title, QStringLiteral("Add Course"));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toByteArray(), Bytes(kLid));
    QCOMPARE(added.at(0).at(1).toByteArray(), Bytes(kCid));
    QTRY_COMPARE(page->Rows().size(), 1);
    QVERIFY(page->isVisible());
    QCOMPARE(page->Rows().at(0)->VisibleName(), QStringLiteral("Packed Course"));

    // A package dropped on the window while the list shows: added and listed.
    const Package second(lib->Path("second"), kCid2);
    QVERIFY(page->AddPackage(CoursePackage::DroppedFolder({QUrl::fromLocalFile(second.dir)})));
    QCOMPARE(added.count(), 2);
    QTRY_COMPARE(page->Rows().size(), 2);
}

void TestPackage::addCourseRefusalShown() {
    Package p(lib->Path("package"));
    p.json = SetAt(p.json, {"course", "content", "1", "_id"}, "short").toObject();
    p.Save();
    QWidget window;
    auto* page = new SCourses(
        &window, [](const QSqlError&) { return true; }, &window);
    (new QVBoxLayout(&window))->addWidget(page);
    window.show();
    QSignalSpy added(page, &SCourses::CourseAdded);
    QVERIFY(!page->AddPackage(p.dir));
    QCOMPARE(added.count(), 0);
    QCOMPARE(Rows(), QStringList());
    // The reason, over the window, after the catalogue's sentence.
    QTRY_VERIFY(!DialogMessage(&window).isEmpty());
    QCOMPARE(DialogMessage(&window),
             QStringLiteral("The course could not be added: course.json: course.content[1]._id is not 24 "
                            "hexadecimal digits"));
    QVERIFY(page->Rows().isEmpty());
}

void TestPackage::demoPackage() {
    // Made from the tools scripts/setup installs; a folder that holds something else
    // is never written over.
    DemoOptions options;
    options.pack = QStringLiteral(QUORVEL_BINARY_DIR "/tools/pack/quorvel-pack");
    QString message;
    QVERIFY(Write(lib->Path("taken/mine.txt"), "mine"));
    QCOMPARE(MakeDemo(lib->Path("taken"), options, message), DemoOutcome::Failed);
    QCOMPARE(message, lib->Path("taken") + " exists and is no demo package");
    QCOMPARE(Tree(lib->Path("taken")), QStringList{"mine.txt 4"});

    const QString demo = lib->Path("demo");
    QCOMPARE(MakeDemo(demo, options, message), DemoOutcome::Made);
    QVERIFY2(message.startsWith("made the demo package " + demo), qPrintable(message));
    const QStringList made = Tree(demo);
    QCOMPARE(MakeDemo(demo, options, message), DemoOutcome::UpToDate);
    QCOMPARE(Tree(demo), made);
    // Nothing of the making is left beside it.
    QCOMPARE(QDir(lib->Root()).entryList({".demo.making-*"}, QDir::AllEntries | QDir::Hidden), QStringList());

    PackageContents contents;
    QCOMPARE(CoursePackage::Read(demo, contents), QString());
    QCOMPARE(contents.lid.toHex(), QByteArray(Demo::kLid));
    QCOMPARE(contents.cid.toHex(), QByteArray(Demo::kCid));
    const QJsonObject settings = QJsonDocument::fromJson(contents.settings.toUtf8()).object();
    QCOMPARE(settings["domain"].toString(), QStringLiteral(".1:%1/").arg(Demo::kPort));
    QCOMPARE(settings["access"].toString(), QLatin1String(Demo::kAccess));
    QVERIFY(!settings["overlay"].toString().isEmpty());

    // Every media item is on the download hosts whole, with a few marks inside its
    // length; some are in the course folder from the start, the others only stream.
    const QString hosts = demo + "/hosts/" + Demo::kLid + "/" + Demo::kAccess + "/" + Demo::kCid + "/";
    int videos = 0, audio = 0, local = 0, streamed = 0, lowVariants = 0, gated = 0;
    bool gate = false;
    for (const QJsonValue& v : QJsonDocument::fromJson(contents.content).array()) {
        const QJsonObject e = v.toObject();
        const QString type = e["type"].toString();
        if (type == "exm" && e["exam"]["preq"].toInt()) gate = true;
        if (type != "vid" && type != "aud") continue;
        (type == "vid" ? videos : audio)++;
        gated += gate;
        const QString id = e["_id"].toString();
        const QJsonArray size = e["size"].toArray();
        QCOMPARE(QFileInfo(hosts + id + ".mova").size(), 184 + qint64(size.at(0).toDouble()));
        if (qint64(size.at(1).toDouble())) {
            ++lowVariants;
            QCOMPARE(QFileInfo(hosts + id + "L.mova").size(), 184 + qint64(size.at(1).toDouble()));
        }
        if (QFileInfo::exists(demo + "/media/" + id + ".mova")) {
            ++local;
            QCOMPARE(Read(demo + "/media/" + id + ".mova"), Read(hosts + id + ".mova"));
        } else {
            ++streamed;
        }
        const QJsonArray marks = e["items"].toArray();
        QVERIFY(marks.size() >= 2);
        for (const QJsonValue& m : marks)
            QVERIFY(m["time"].toInt() * 1000 < e["time"].toInt());
        QVERIFY(QFileInfo::exists(demo + "/pictures/" + e["img"].toString()));
        // The course service has the lesson's captions too, under the name it gives.
        QVERIFY(!e["vtt"].toString().isEmpty());
        QVERIFY(!Read(demo + "/captions/" + id + ".vtt").isEmpty());
        QCOMPARE(Read(demo + "/hosts/vtt/" + e["vtt"].toString()), Read(demo + "/captions/" + id + ".vtt"));
    }
    QVERIFY(videos >= 3);
    QCOMPARE(audio, 1);
    QVERIFY(local >= 1 && streamed >= 1 && lowVariants >= 1 && gated >= 1);
    for (const PackageFile& picture : contents.pictures)
        QCOMPARE(Read(demo + "/hosts/img/" + picture.name), Read(picture.source));

    // As the contents tree lays it out for a learner who sees no hidden entries: every
    // segment is shown and holds rows, no row stands outside a segment, and one shown
    // lesson is long enough that reopening it carries on from where it was left
    // (a resume point is only used with more than 30 s still to play).
    const QJsonArray content = QJsonDocument::fromJson(contents.content).array();
    const QJsonObject user = QJsonDocument::fromJson(contents.user).object();
    QVERIFY(!ShowsHidden(user));
    QStringList segments;
    QMap<int, int> rowsOf;
    int longest = 0;
    for (const PlannedEntry& p : PlanContents(content, user)) {
        const QJsonObject e = content.at(p.index).toObject();
        if (e["type"].toString() == "seg") {
            QCOMPARE(p.kind, EntryKind::Segment);
            segments << e["name"].toString();
            continue;
        }
        QVERIFY2(p.kind != EntryKind::Skipped && p.kind != EntryKind::Unknown, qPrintable(e["name"].toString()));
        QVERIFY2(p.segment >= 0, qPrintable(e["name"].toString() + " stands outside a segment"));
        ++rowsOf[p.segment];
        if (p.kind == EntryKind::Media)
            longest = std::max(longest, int(RowDurationSeconds(e["type"].toString(), e)));
    }
    QCOMPARE(segments, (QStringList{"Getting started", "Check yourself", "After the exam"}));
    QCOMPARE(rowsOf.size(), segments.size());
    QVERIFY2(longest > 45, qPrintable(QString::number(longest)));

    // The engine's own reader opens a streamed lesson: audio and video, its length.
    QProcess inspect;
    const QString first = QFileInfo(hosts).dir().entryList({"*.mova"}, QDir::Files, QDir::Name).value(0);
    inspect.start(options.pack, {"inspect", hosts + first, "--id", first.left(24)});
    QVERIFY(inspect.waitForFinished(60000));
    QCOMPARE(inspect.exitCode(), 0);
    const QJsonObject inspected = QJsonDocument::fromJson(inspect.readAllStandardOutput()).object();
    QCOMPARE(inspected["format"].toString(), QStringLiteral("mova"));
    QCOMPARE(inspected["streams"].toArray().size(), 2);

    // It enters the library like any package.
    const AddResult added = CoursePackage::Add(demo);
    QVERIFY2(added.ok, qPrintable(added.error));
    QCOMPARE(added.mediaFiles, local);
}

QTEST_MAIN(TestPackage)
#include "tst_package.moc"
