// The library's pure rules, the course store on a real SQLite file, and the
// removal of a course's own files on real folders.
#include "LibraryFixture.h"
#include "library/CourseFiles.h"
#include "library/CourseStore.h"
#include "library/LibraryRules.h"
#include "library/ReferenceMetrics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void Touch(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every path under root, relative, sorted (folders end in "/").
QStringList Tree(const QString& root) {
    QStringList out;
    const QDir base(root);
    const QFileInfoList entries =
        base.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries) {
        if (e.isDir() && !e.isSymLink()) {
            out << e.fileName() + QLatin1Char('/');
            for (const QString& inner : Tree(e.filePath()))
                out << e.fileName() + QLatin1Char('/') + inner;
        } else {
            out << e.fileName();
        }
    }
    return out;
}

const QString kMedia1 = QStringLiteral("0123456789abcdef01234567.mova");
const QString kMedia1L = QStringLiteral("0123456789abcdef01234567L.mova");
const QString kMedia2 = QStringLiteral("ffffffffffffffffffffffff.mova");

} // namespace

class TestLibraryRules : public QObject {
    Q_OBJECT
private slots:
    void searchRule_data();
    void searchRule();
    void rowTexts();
    void supportPage_data();
    void supportPage();
    void referencePointSize_data();
    void referencePointSize();
    void mediaFileNames_data();
    void mediaFileNames();
    void folderRefusal_data();
    void folderRefusal();

    void storeListsGroupedCoursesNewestFirst();
    void storeStatementsBindTheirValues();
    void storeReportsAFailingList();

    void deleteOwnFiles_data();
    void deleteOwnFiles();
    void deleteFollowsNoLinks();
    void deleteRefusedLeavesEverything_data();
    void deleteRefusedLeavesEverything();
};

void TestLibraryRules::searchRule_data() {
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("visible");
    QTest::newRow("empty term shows everything") << ""
                                                 << ""
                                                 << "" << true;
    QTest::newRow("empty term, any texts") << ""
                                           << "algebra"
                                           << "x" << true;
    QTest::newRow("in the name") << "gebr"
                                 << "algebra"
                                 << "" << true;
    QTest::newRow("in the description only") << "matrix"
                                             << "algebra"
                                             << "<p>matrix basics</p>" << true;
    QTest::newRow("inside the markup") << "div"
                                       << "algebra"
                                       << "<div>x</div>" << true;
    QTest::newRow("in neither") << "chem"
                                << "algebra"
                                << "<p>matrix</p>" << false;
    QTest::newRow("plain substring, spaces kept") << "a m"
                                                  << "data mining"
                                                  << "" << true;
    QTest::newRow("no trimming") << " algebra"
                                 << "algebra"
                                 << "" << false;
    QTest::newRow("no word splitting") << "algebra matrix"
                                       << "algebra"
                                       << "matrix" << false;
    QTest::newRow("exact code units: capitals are not folded here") << "Alg"
                                                                    << "algebra"
                                                                    << "" << false;
    QTest::newRow("non-Latin text") << "ریاضی"
                                    << "دوره ریاضی"
                                    << "" << true;
    QTest::newRow("across name and description is no match") << "raab"
                                                             << "algebra"
                                                             << "abc" << false;
}

void TestLibraryRules::searchRule() {
    QFETCH(QString, term);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, visible);
    QCOMPARE(SearchMatches(term, name, description), visible);
}

void TestLibraryRules::rowTexts() {
    QCOMPARE(DirectionMark(true), QString(QChar(0x200E)));
    QCOMPARE(DirectionMark(false), QString(QChar(0x200F)));
    QCOMPARE(CourseDescriptionHtml(DirectionMark(true), QStringLiteral("<b>Intro</b>")),
             QStringLiteral("<div style='line-height: 1.1;'>\u200E<b>Intro</b></div>"));
}

void TestLibraryRules::supportPage_data() {
    QTest::addColumn<QString>("site");
    QTest::addColumn<QByteArray>("lid");
    QTest::addColumn<QByteArray>("cid");
    QTest::addColumn<QString>("address");
    QTest::newRow("ids as lower-case hex")
        << "example.org/en" << QByteArray::fromHex("0A0B0C") << QByteArray::fromHex("FF00")
        << "https://example.org/en/0a0b0c/ff00";
    QTest::newRow("numeric site host") << "127.0.0.1:48480/fa" << QByteArray::fromHex("01") << QByteArray()
                                       << "https://127.0.0.1:48480/fa/01/";
}

void TestLibraryRules::supportPage() {
    QFETCH(QString, site);
    QFETCH(QByteArray, lid);
    QFETCH(QByteArray, cid);
    QFETCH(QString, address);
    QCOMPARE(SupportPageAddress(site, lid, cid), address);
}

void TestLibraryRules::referencePointSize_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("points");
    QTest::newRow("78 px wide keeps 100 pt") << 78 << 100;
    QTest::newRow("wider font, smaller size") << 80 << 97;
    QTest::newRow("narrower font, larger size") << 60 << 130;
    QTest::newRow("rounded down") << 77 << 101;
    QTest::newRow("no width") << 0 << 78;
}

void TestLibraryRules::referencePointSize() {
    QFETCH(int, width);
    QFETCH(int, points);
    QCOMPARE(ReferencePointSize(width), points);
}

void TestLibraryRules::mediaFileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("own");
    QTest::newRow("regular variant") << kMedia1 << true;
    QTest::newRow("low-complexity variant") << kMedia1L << true;
    QTest::newRow("upper-case hex") << "0123456789ABCDEF01234567.mova" << false;
    QTest::newRow("23 digits") << "0123456789abcdef0123456.mova" << false;
    QTest::newRow("25 digits") << "0123456789abcdef012345678.mova" << false;
    QTest::newRow("lower-case l") << "0123456789abcdef01234567l.mova" << false;
    QTest::newRow("other extension") << "0123456789abcdef01234567.mp4" << false;
    QTest::newRow("extra suffix") << "0123456789abcdef01234567.mova.bak" << false;
    QTest::newRow("prefix") << "x0123456789abcdef01234567.mova" << false;
    QTest::newRow("not hex") << "0123456789abcdef0123456g.mova" << false;
    QTest::newRow("data folder name") << "data" << false;
}

void TestLibraryRules::mediaFileNames() {
    QFETCH(QString, name);
    QFETCH(bool, own);
    QCOMPARE(IsCourseMediaFile(name), own);
}

void TestLibraryRules::folderRefusal_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("home");
    QTest::addColumn<int>("refusal");
    const int none = int(FolderRefusal::None), empty = int(FolderRefusal::Empty),
              relative = int(FolderRefusal::Relative), root = int(FolderRefusal::Root),
              home = int(FolderRefusal::Home);
    QTest::newRow("course folder") << "/home/u/Courses/Algebra"
                                   << "/home/u" << none;
    QTest::newRow("empty") << ""
                           << "/home/u" << empty;
    QTest::newRow("blank") << "  "
                           << "/home/u" << empty;
    QTest::newRow("relative") << "Courses/Algebra"
                              << "/home/u" << relative;
    QTest::newRow("dot") << "."
                         << "/home/u" << relative;
    QTest::newRow("root") << "/"
                          << "/home/u" << root;
    QTest::newRow("doubled root") << "//"
                                  << "/home/u" << root;
    QTest::newRow("up to the root") << "/tmp/.."
                                    << "/home/u" << root;
    QTest::newRow("home") << "/home/u"
                          << "/home/u" << home;
    QTest::newRow("home with a trailing separator") << "/home/u/"
                                                    << "/home/u" << home;
    QTest::newRow("home through a dot-dot step") << "/home/u/Courses/.."
                                                 << "/home/u" << home;
    QTest::newRow("a folder beside home") << "/home/u2"
                                          << "/home/u" << none;
    QTest::newRow("the parent of home") << "/home"
                                        << "/home/u" << none;
}

void TestLibraryRules::folderRefusal() {
    QFETCH(QString, path);
    QFETCH(QString, home);
    QFETCH(int, refusal);
    QCOMPARE(int(RefuseCourseFolder(path, home)), refusal);
}

void TestLibraryRules::storeListsGroupedCoursesNewestFirst() {
    LibraryFixture lib;
    QVERIFY(lib.Ok());
    const QByteArray g1 = QByteArray::fromHex("aa01"), g2 = QByteArray::fromHex("aa02"),
                     orphan = QByteArray::fromHex("bb");
    QVERIFY(lib.AddGroup(g1));
    QVERIFY(lib.AddGroup(g2));
    QVERIFY(lib.AddCourse(g1, "c1", "One", "", "/p/1", 100));
    QVERIFY(lib.AddCourse(g2, "c2", "Two", "", "/p/2", 300));
    QVERIFY(lib.AddCourse(orphan, "c3", "Orphan", "", "/p/3", 999));
    QVERIFY(lib.AddCourse(g1, "c4", "Never opened", "", "/p/4", QVariant()));
    QVERIFY(lib.AddCourse(g2, "c5", "Middle", "", "/p/5", 200));

    QSqlError error;
    const std::vector<CourseRow> rows = CourseStore::List(&error);
    QCOMPARE(error.type(), QSqlError::NoError);
    QStringList cids;
    for (const CourseRow& r : rows)
        cids << QString::fromLatin1(r.cid);
    // Newest first; the course without a group record is left out; a course never
    // opened sorts last.
    QCOMPARE(cids, (QStringList{"c2", "c5", "c1", "c4"}));
    QCOMPARE(rows.front().lid, g2);
    QCOMPARE(rows.front().path, QStringLiteral("/p/2"));
    QVERIFY(rows.front().info.contains(QStringLiteral("\"name\":\"Two\"")));
}

void TestLibraryRules::storeStatementsBindTheirValues() {
    LibraryFixture lib;
    QVERIFY(lib.Ok());
    // Ids with a quote and a zero byte, and a path with quotes: bound, never spliced.
    const QByteArray lid = QByteArray("a'\0b", 4), cid = QByteArray("c\"; DROP TABLE courses;--");
    const QByteArray other = QByteArray::fromHex("01");
    QVERIFY(lib.AddGroup(lid));
    QVERIFY(lib.AddGroup(other));
    QVERIFY(lib.AddCourse(lid, cid, "Odd", "", "/old", 1));
    QVERIFY(lib.AddCourse(other, cid, "Same cid, other group", "", "/other", 2));

    const QString path = QStringLiteral("/new/it's \"here\"");
    QVERIFY(CourseStore::SetPath(lid, cid, path));
    QCOMPARE(lib.Value(QStringLiteral("SELECT path FROM courses WHERE last = 1")).toString(), path);
    QCOMPARE(lib.Value(QStringLiteral("SELECT path FROM courses WHERE last = 2")).toString(),
             QStringLiteral("/other"));

    QVERIFY(CourseStore::Touch(lid, cid, 1700000000123));
    QCOMPARE(lib.Value(QStringLiteral("SELECT last FROM courses WHERE path = '/other'")).toLongLong(), 2);
    QCOMPARE(CourseStore::List().front().cid, cid);
    QCOMPARE(lib.Value(QStringLiteral("SELECT MAX(last) FROM courses")).toLongLong(), 1700000000123);

    QVERIFY(CourseStore::Delete(lid, cid));
    QCOMPARE(lib.Value(QStringLiteral("SELECT COUNT(*) FROM courses")).toInt(), 1);
    QCOMPARE(lib.Value(QStringLiteral("SELECT COUNT(*) FROM licenses")).toInt(), 2); // the group stays
}

void TestLibraryRules::storeReportsAFailingList() {
    LibraryFixture lib;
    QVERIFY(lib.Ok());
    QVERIFY(lib.AddGroup("g"));
    QVERIFY(lib.AddCourse("g", "c", "One", "", "/p", 1));
    QVERIFY(lib.Exec(QStringLiteral("DROP TABLE licenses")));
    QSqlError error;
    QVERIFY(CourseStore::List(&error).empty());
    QCOMPARE(error.type(), QSqlError::StatementError);
    QVERIFY(error.text().contains(QStringLiteral("licenses")));
    // A failed update says so.
    QVERIFY(lib.Exec(QStringLiteral("DROP TABLE courses")));
    QVERIFY(!CourseStore::SetPath("g", "c", QStringLiteral("/q")));
    QVERIFY(!CourseStore::Delete("g", "c"));
}

void TestLibraryRules::deleteOwnFiles_data() {
    QTest::addColumn<QStringList>("files"); // made under the course folder
    QTest::addColumn<QStringList>("left");  // the folder's tree afterwards
    QTest::addColumn<bool>("folderRemoved");
    QTest::addColumn<int>("removed");
    QTest::newRow("only its own files: the folder goes too")
        << QStringList{kMedia1, kMedia1L, kMedia2, "data/pic.webp", "data/sub/x.jpg"} << QStringList{} << true
        << 4;
    QTest::newRow("other files stay, and so does the folder")
        << QStringList{kMedia1,      "data/pic.webp",
                       "notes.txt",  "0123456789ABCDEF01234567.mova",
                       "movie.mova", "other/0123456789abcdef01234567.mova",
                       ".hidden"}
        << QStringList{".hidden", "0123456789ABCDEF01234567.mova",      "movie.mova", "notes.txt",
                       "other/",  "other/0123456789abcdef01234567.mova"}
        << false << 2;
    QTest::newRow("an empty folder is removed") << QStringList{} << QStringList{} << true << 0;
    QTest::newRow("captions files are its own too")
        << QStringList{"0123456789abcdef01234567.vtt", "ffffffffffffffffffffffff.srt", "notes.vtt",
                       "0123456789abcdef01234567.txt"}
        << QStringList{"0123456789abcdef01234567.txt", "notes.vtt"} << false << 2;
}

void TestLibraryRules::deleteOwnFiles() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, left);
    QFETCH(bool, folderRemoved);
    QFETCH(int, removed);
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("Course"));
    QVERIFY(QDir().mkpath(folder));
    for (const QString& f : files)
        Touch(folder + QLatin1Char('/') + f);

    const DeleteFilesResult result = DeleteCourseFiles(folder, tmp.filePath(QStringLiteral("home")));
    QCOMPARE(int(result.refusal), int(FolderRefusal::None));
    QCOMPARE(result.removed, removed);
    QCOMPARE(result.failed, 0);
    QCOMPARE(result.folderRemoved, folderRemoved);
    QCOMPARE(result.folderKept, !folderRemoved);
    QCOMPARE(QDir(folder).exists(), !folderRemoved);
    if (!folderRemoved) QCOMPARE(Tree(folder), left);

    // Running again over a folder that is gone, or now holds only others' files, is quiet.
    const DeleteFilesResult again = DeleteCourseFiles(folder, tmp.filePath(QStringLiteral("home")));
    QCOMPARE(again.removed, 0);
    QCOMPARE(again.failed, 0);
    if (!folderRemoved) QCOMPARE(Tree(folder), left);
}

void TestLibraryRules::deleteFollowsNoLinks() {
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("Course"));
    const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
    Touch(elsewhere + QStringLiteral("/keep.txt"));
    Touch(elsewhere + QLatin1Char('/') + kMedia2);
    QVERIFY(QDir().mkpath(folder));
    // The data folder and a media file are links to another folder's contents.
    QVERIFY(QFile::link(elsewhere, folder + QStringLiteral("/data")));
    QVERIFY(QFile::link(elsewhere + QLatin1Char('/') + kMedia2, folder + QLatin1Char('/') + kMedia1));

    const DeleteFilesResult result = DeleteCourseFiles(folder, tmp.filePath(QStringLiteral("home")));
    QCOMPARE(result.removed, 2);
    QVERIFY(result.folderRemoved);
    QCOMPARE(Tree(elsewhere), (QStringList{kMedia2, "keep.txt"}));
}

void TestLibraryRules::deleteRefusedLeavesEverything_data() {
    QTest::addColumn<QString>("path"); // "~" stands for the home folder, "@" for the scratch folder
    QTest::addColumn<int>("refusal");
    QTest::newRow("empty") << "" << int(FolderRefusal::Empty);
    QTest::newRow("relative") << "home" << int(FolderRefusal::Relative);
    QTest::newRow("home") << "~" << int(FolderRefusal::Home);
    QTest::newRow("home with a trailing separator") << "~/" << int(FolderRefusal::Home);
    QTest::newRow("home through a sub-folder and back") << "~/sub/.." << int(FolderRefusal::Home);
    QTest::newRow("a link to home") << "@/link" << int(FolderRefusal::Home);
    QTest::newRow("root") << "/" << int(FolderRefusal::Root);
    QTest::newRow("up to the root") << "@/../../../../../../../../.." << int(FolderRefusal::Root);
}

void TestLibraryRules::deleteRefusedLeavesEverything() {
    QFETCH(QString, path);
    QFETCH(int, refusal);
    QTemporaryDir tmp;
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QStringList files{kMedia1, kMedia1L, "data/pic.webp", "sub/" + kMedia2};
    for (const QString& f : files)
        Touch(home + QLatin1Char('/') + f);
    QVERIFY(QFile::link(home, tmp.filePath(QStringLiteral("link"))));
    const QStringList before = Tree(home);
    path.replace(QLatin1Char('~'), home).replace(QLatin1Char('@'), tmp.path());

    // The working folder holds the same files, for the empty and the relative path.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tmp.path()));
    const DeleteFilesResult result = DeleteCourseFiles(path, home);
    QDir::setCurrent(previous);

    QCOMPARE(int(result.refusal), refusal);
    QCOMPARE(result.removed, 0);
    QVERIFY(!result.folderRemoved);
    QCOMPARE(Tree(home), before);
    QVERIFY(QFileInfo(tmp.filePath(QStringLiteral("link"))).isSymLink());
}

QTEST_GUILESS_MAIN(TestLibraryRules)
#include "tst_libraryrules.moc"
