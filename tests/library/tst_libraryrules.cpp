// The library's pure rules, the course store on a real SQLite file, and the
// removal of a course's own files on real folders.
#include "LibraryFixture.h"
#include "library/CourseFiles.h"
#include "library/CourseStore.h"
#include "library/FolderImport.h"
#include "library/FolderRules.h"
#include "library/LibraryRules.h"
#include "library/ReferenceMetrics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Makes the parent folders first, since opening a file for writing does not create them. The bytes
// reach the disk when f goes out of scope and closes. A failed QVERIFY returns from this helper
// only: it marks the running test as failed, but the calling test goes on to its next line.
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
    // Hidden and System entries are asked for so that nothing left on disk can escape a
    // comparison; System also brings in links whose target is gone. Sorting by name makes the
    // result independent of the order the file system returns.
    const QFileInfoList entries =
        base.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries) {
        // A link to a folder is listed as a plain entry and never entered. Otherwise the tree
        // would show files that live elsewhere, and a link back to a parent would recurse without
        // end.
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

// The accepted shape is 24 lower-case hex digits and ".mova", with an optional capital L before
// the extension. The deletion tests count on these three names being taken as a course's own, so
// they must keep to the rule that mediaFileNames checks.
const QString kMedia1 = QStringLiteral("0123456789abcdef01234567.mova");
const QString kMedia1L = QStringLiteral("0123456789abcdef01234567L.mova");
const QString kMedia2 = QStringLiteral("ffffffffffffffffffffffff.mova");

} // namespace

// Qt Test runs each private slot as a test, in the order declared. A slot with the suffix _data is
// not a test itself: it fills the table for the slot of the same name, which then runs once per
// row and reads the row with QFETCH. Adding a test therefore needs a declaration here as well as a
// body.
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

    // The store tests share no state: each builds its own LibraryFixture and fills it, so any of
    // them can run alone.
    void storeListsGroupedCoursesNewestFirst();
    void storeStatementsBindTheirValues();
    void storeReportsAFailingList();

    void deleteOwnFiles_data();
    void deleteOwnFiles();
    void deleteFollowsNoLinks();
    void deleteRefusedLeavesEverything_data();
    void deleteRefusedLeavesEverything();

    void naturalOrder_data();
    void naturalOrder();
    void shownName_data();
    void shownName();
    void fileKind_data();
    void fileKind();
    void coursePicture_data();
    void coursePicture();
    void idsFromPaths();
    void skipReason_data();
    void skipReason();
    void captionBelongs_data();
    void captionBelongs();
    void srtToVtt_data();
    void srtToVtt();
    void plainTextPage_data();
    void plainTextPage();
    void relativeReference_data();
    void relativeReference();
    void progressText_data();
    void progressText();
};

void TestLibraryRules::searchRule_data() {
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("visible");
    // A bare string literal streamed into a row is stored as a QString, which is why these columns
    // are QString. The stored type must be exactly that of the column.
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
    // The description is searched as raw HTML, so a term can match a tag name that the user never
    // sees as text.
    QTest::newRow("inside the markup") << "div"
                                       << "algebra"
                                       << "<div>x</div>" << true;
    QTest::newRow("in neither") << "chem"
                                << "algebra"
                                << "<p>matrix</p>" << false;
    QTest::newRow("plain substring, spaces kept") << "a m"
                                                  << "data mining"
                                                  << "" << true;
    // The leading space is part of the term. "algebra" holds no space, so there is no match;
    // trimming the term would turn this row into a match.
    QTest::newRow("no trimming") << " algebra"
                                 << "algebra"
                                 << "" << false;
    QTest::newRow("no word splitting") << "algebra matrix"
                                       << "algebra"
                                       << "matrix" << false;
    // The comparison is case sensitive. A caller that wants to ignore case has to fold the term
    // and both texts before the call.
    QTest::newRow("exact code units: capitals are not folded here") << "Alg"
                                                                    << "algebra"
                                                                    << "" << false;
    QTest::newRow("non-Latin text") << "ریاضی"
                                    << "دوره ریاضی"
                                    << "" << true;
    // Joined together the texts read "algebraabc", which does contain "raab". The row therefore
    // fails if the name and the description are ever searched as one string.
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

// True gives the left-to-right mark (U+200E) and false the right-to-left mark (U+200F). The mark
// has to come inside the div and before the description, where it settles the direction of the
// text that follows. The description goes in as markup, so its <b> tags are kept and not escaped.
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
    // A port in the site is kept. An empty second id still leaves its slash, so the address ends
    // in "/01/" and not in "/01".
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
    // A width of zero cannot be divided by, so it has its own fixed result of 78.
    QTest::newRow("no width") << 0 << 78;
}

void TestLibraryRules::referencePointSize() {
    QFETCH(int, width);
    QFETCH(int, points);
    QCOMPARE(ReferencePointSize(width), points);
}

// The whole name has to match, from the first character to the last. The rows each break one part
// of the pattern: digit count, digit case, the L, the extension, or something added before or
// after. A looser match would let the deletion take files that belong to the user.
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

// These paths need not exist, so the rows cover what can be decided from the text of the path.
// Links, which need real folders, are covered by deleteRefusedLeavesEverything. The enum travels
// as an int so that rows and failure messages use plain numbers.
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
    // The path has to be cleaned before it is compared: "/tmp/.." is not equal to "/" as text but
    // leads there. The same holds for the home folder written with a trailing separator or a ".."
    // step.
    QTest::newRow("up to the root") << "/tmp/.."
                                    << "/home/u" << root;
    QTest::newRow("home") << "/home/u"
                          << "/home/u" << home;
    QTest::newRow("home with a trailing separator") << "/home/u/"
                                                    << "/home/u" << home;
    QTest::newRow("home through a dot-dot step") << "/home/u/Courses/.."
                                                 << "/home/u" << home;
    // "/home/u2" begins with the text "/home/u", so a bare prefix comparison would wrongly refuse
    // it. The home check is for the same folder, not for a shared beginning.
    QTest::newRow("a folder beside home") << "/home/u2"
                                          << "/home/u" << none;
    // Only the home folder itself is refused, not the folders above it, apart from the root.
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
    // This course has the largest time of all, 999, so it would head the list if courses without a
    // group record were let through.
    QVERIFY(lib.AddCourse(orphan, "c3", "Orphan", "", "/p/3", 999));
    // An empty QVariant means the course has no opening time. SQLite treats NULL as smaller than
    // any number, so a descending sort puts such a row at the end.
    QVERIFY(lib.AddCourse(g1, "c4", "Never opened", "", "/p/4", QVariant()));
    QVERIFY(lib.AddCourse(g2, "c5", "Middle", "", "/p/5", 200));

    QSqlError error;
    const std::vector<CourseRow> rows = CourseStore::List(&error);
    // The error is checked before the rows, because a failed query also gives an empty list and
    // only the error tells the two apart.
    QCOMPARE(error.type(), QSqlError::NoError);
    QStringList cids;
    for (const CourseRow& r : rows)
        cids << QString::fromLatin1(r.cid);
    // Newest first; the course without a group record is left out; a course never
    // opened sorts last.
    QCOMPARE(cids, (QStringList{"c2", "c5", "c1", "c4"}));
    // The front row is c2, with time 300. Checking its group, path and info as well shows that the
    // columns land in the right fields, not only that the order is right.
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
    // Both courses carry the same cid, so a course is identified only by lid and cid together. A
    // statement that filtered on cid alone would change or delete both rows, and the checks below
    // would notice.
    QVERIFY(lib.AddCourse(other, cid, "Same cid, other group", "", "/other", 2));

    const QString path = QStringLiteral("/new/it's \"here\"");
    QVERIFY(CourseStore::SetPath(lid, cid, path));
    // The times 1 and 2 serve as handles for the two rows here, since the ids are awkward to write
    // into a raw query. The first handle is gone once Touch changes that time, so later queries
    // find the rows in other ways.
    QCOMPARE(lib.Value(QStringLiteral("SELECT path FROM courses WHERE last = 1")).toString(), path);
    QCOMPARE(lib.Value(QStringLiteral("SELECT path FROM courses WHERE last = 2")).toString(),
             QStringLiteral("/other"));

    // The time does not fit in 32 bits, so it is read back with toLongLong. The second row must
    // keep its time of 2, which shows that the update is limited to one group.
    QVERIFY(CourseStore::Touch(lid, cid, 1700000000123));
    QCOMPARE(lib.Value(QStringLiteral("SELECT last FROM courses WHERE path = '/other'")).toLongLong(), 2);
    QCOMPARE(CourseStore::List().front().cid, cid);
    QCOMPARE(lib.Value(QStringLiteral("SELECT MAX(last) FROM courses")).toLongLong(), 1700000000123);

    QVERIFY(CourseStore::Delete(lid, cid));
    // One course is left of two: the one with the same cid in the other group.
    QCOMPARE(lib.Value(QStringLiteral("SELECT COUNT(*) FROM courses")).toInt(), 1);
    QCOMPARE(lib.Value(QStringLiteral("SELECT COUNT(*) FROM licenses")).toInt(), 2); // the group stays
}

void TestLibraryRules::storeReportsAFailingList() {
    LibraryFixture lib;
    QVERIFY(lib.Ok());
    QVERIFY(lib.AddGroup("g"));
    QVERIFY(lib.AddCourse("g", "c", "One", "", "/p", 1));
    // Listing needs the licenses table to tell which courses have a group record. Dropping it
    // makes the statement fail although the course row is still there, so the empty result comes
    // from the failure and not from an empty store.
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
    // Five files give a count of four: three media files, and the data folder counted once however
    // much it holds. The folder is then empty, so it is removed as well. The list of what is left
    // goes unused when the folder is gone.
    QTest::newRow("only its own files: the folder goes too")
        << QStringList{kMedia1, kMedia1L, kMedia2, "data/pic.webp", "data/sub/x.jpg"} << QStringList{} << true
        << 4;
    // Two things go: kMedia1 and the data folder. The well-formed media name under "other/" stays,
    // because names are matched only directly in the course folder and data is the one sub-folder
    // taken whole. The upper-case name stays because its digits do not fit the rule.
    QTest::newRow("other files stay, and so does the folder")
        << QStringList{kMedia1,      "data/pic.webp",
                       "notes.txt",  "0123456789ABCDEF01234567.mova",
                       "movie.mova", "other/0123456789abcdef01234567.mova",
                       ".hidden"}
        << QStringList{".hidden", "0123456789ABCDEF01234567.mova",      "movie.mova", "notes.txt",
                       "other/",  "other/0123456789abcdef01234567.mova"}
        << false << 2;
    // Nothing is deleted here, so the count is 0, yet the folder still goes: an empty folder is
    // removed even if the call itself did not empty it.
    QTest::newRow("an empty folder is removed") << QStringList{} << QStringList{} << true << 0;
    // A captions file needs the 24-digit name as well as the extension. "notes.vtt" fails on the
    // name and the .txt file on the extension, so both stay and keep the folder in place.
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

    // The second argument is the home folder that must be refused. It is a path beside the course
    // folder, so no refusal applies and the outcome depends only on the files.
    const DeleteFilesResult result = DeleteCourseFiles(folder, tmp.filePath(QStringLiteral("home")));
    QCOMPARE(int(result.refusal), int(FolderRefusal::None));
    QCOMPARE(result.removed, removed);
    QCOMPARE(result.failed, 0);
    QCOMPARE(result.folderRemoved, folderRemoved);
    QCOMPARE(result.folderKept, !folderRemoved);
    QCOMPARE(QDir(folder).exists(), !folderRemoved);
    // Tree runs only when the folder was kept; the exists check above already covers the other
    // case.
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
    // The count is the two links themselves. Removing the data link must not empty the folder it
    // points to, and removing the media link must not touch its target; the tree of the other
    // folder proves both.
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
    // "sub" is made by the test's file list, so this path really exists and resolves back to the
    // home folder.
    QTest::newRow("home through a sub-folder and back") << "~/sub/.." << int(FolderRefusal::Home);
    // As text this path differs from home, so comparing cleaned paths is not enough: the link has
    // to be resolved before the comparison.
    QTest::newRow("a link to home") << "@/link" << int(FolderRefusal::Home);
    QTest::newRow("root") << "/" << int(FolderRefusal::Root);
    // Steps above the root stay at the root, so more of them are given than a scratch folder is
    // normally deep.
    QTest::newRow("up to the root") << "@/../../../../../../../../.." << int(FolderRefusal::Root);
}

void TestLibraryRules::deleteRefusedLeavesEverything() {
    QFETCH(QString, path);
    QFETCH(int, refusal);
    QTemporaryDir tmp;
    const QString home = tmp.filePath(QStringLiteral("home"));
    // The home folder is filled with files that the deletion would take from a course folder. If
    // the refusal came too late or not at all, the tree would change.
    const QStringList files{kMedia1, kMedia1L, "data/pic.webp", "sub/" + kMedia2};
    for (const QString& f : files)
        Touch(home + QLatin1Char('/') + f);
    QVERIFY(QFile::link(home, tmp.filePath(QStringLiteral("link"))));
    const QStringList before = Tree(home);
    // The scratch folder is made afresh for each row, after the table was filled, so the rows can
    // only hold marks that are replaced here.
    path.replace(QLatin1Char('~'), home).replace(QLatin1Char('@'), tmp.path());

    // The working folder holds the same files, for the empty and the relative path.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tmp.path()));
    const DeleteFilesResult result = DeleteCourseFiles(path, home);
    // The working folder goes back before the first check, because a failing QCOMPARE returns at
    // once. Otherwise the tests that follow would run inside a folder that is removed at the end
    // of this one.
    QDir::setCurrent(previous);

    QCOMPARE(int(result.refusal), refusal);
    QCOMPARE(result.removed, 0);
    QVERIFY(!result.folderRemoved);
    QCOMPARE(Tree(home), before);
    // The link must still be there as a link: refusing its target is not enough if the link itself
    // were deleted.
    QVERIFY(QFileInfo(tmp.filePath(QStringLiteral("link"))).isSymLink());
}

void TestLibraryRules::naturalOrder_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("numbers by value") << "2 Intro" << "10 Summary" << -1;
    QTest::newRow("numbers by value, reversed") << "10 Summary" << "2 Intro" << 1;
    QTest::newRow("leading zeros") << "01 Welcome" << "2 Notes" << -1;
    QTest::newRow("number inside the name") << "Part 9" << "Part 10" << -1;
    // By code units "B" (66) comes before "a" (97), which would put Banana first. Ignoring case
    // puts apple first.
    QTest::newRow("letters ignore case") << "apple" << "Banana" << -1;
    QTest::newRow("prefix first") << "Loop" << "Loops" << -1;
    // These numbers have 20 and 21 digits and both exceed the largest 64-bit value, about 1.8e19.
    // Digit runs therefore cannot be compared by converting them to an integer.
    QTest::newRow("long numbers") << "99999999999999999999 a" << "100000000000000000000 a" << -1;
    QTest::newRow("same text") << "a1" << "a1" << 0;
    // Names that are equal once case and leading zeros are ignored still get a fixed order, so a
    // sorted list does not depend on the order in which files were found. Zero is returned for
    // identical text.
    QTest::newRow("only case differs: still ordered") << "A" << "a" << -1;
    QTest::newRow("zeros differ: still ordered") << "01" << "1" << -1;
}

void TestLibraryRules::naturalOrder() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const int got = FolderRules::NaturalCompare(a, b);
    // Only the sign of the result counts, so it is reduced to -1, 0 or 1. The second call swaps
    // the arguments and expects the opposite sign, which a sort needs from its comparison.
    QCOMPARE(got < 0 ? -1 : got > 0 ? 1 : 0, order);
    const int back = FolderRules::NaturalCompare(b, a);
    QCOMPARE(back < 0 ? -1 : back > 0 ? 1 : 0, -order);
}

void TestLibraryRules::shownName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<QString>("shown");
    QTest::newRow("number and space") << "01 Welcome.mp4" << true << "Welcome";
    QTest::newRow("number and dot") << "1. Chapters.m4a" << true << "Chapters";
    QTest::newRow("number and dash") << "3 - Podcast.mp3" << true << "Podcast";
    QTest::newRow("number and underscore") << "07_Loops_and_more.mkv" << true << "Loops and more";
    QTest::newRow("number and parenthesis") << "2) Setup.webm" << true << "Setup";
    // The isFile flag decides whether an extension is cut. Treated as a file, this folder would
    // lose ".5" and show as "Loops v1".
    QTest::newRow("folder keeps its dots") << "2 Loops v1.5" << false << "Loops v1.5";
    QTest::newRow("no number") << "Summary.mov" << true << "Summary";
    // Cutting the leading number here would leave nothing to show, so the number stays.
    QTest::newRow("number is the whole name") << "12.mp4" << true << "12";
    // A leading number goes only when a separator follows it. In "3D" a letter follows, so the 3
    // is part of the word.
    QTest::newRow("number glued to a word stays") << "3D basics.mp4" << true << "3D basics";
    QTest::newRow("only the extension goes") << "notes.v2.md" << true << "notes.v2";
}

void TestLibraryRules::shownName() {
    QFETCH(QString, name);
    QFETCH(bool, isFile);
    QFETCH(QString, shown);
    QCOMPARE(FolderRules::ShownName(name, isFile), shown);
}

void TestLibraryRules::fileKind_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    using K = FolderRules::Kind;
    // The file name doubles as the row name, so a failure names the extension. The few upper-case
    // ones check that case is ignored.
    for (const char* v : {"a.mp4", "a.M4V", "a.mkv", "a.webm", "a.mov", "a.avi"})
        QTest::newRow(v) << v << int(K::Video);
    for (const char* a : {"a.mp3", "a.m4a", "a.aac", "a.ogg", "a.opus", "a.FLAC", "a.wav"})
        QTest::newRow(a) << a << int(K::Audio);
    for (const char* t : {"a.md", "a.txt", "a.html", "a.htm"})
        QTest::newRow(t) << t << int(K::Text);
    QTest::newRow("srt") << "a.srt" << int(K::Caption);
    // Only the last extension decides: "a.en.vtt" is a caption and the language part has no
    // effect.
    QTest::newRow("vtt") << "a.en.vtt" << int(K::Caption);
    QTest::newRow("png") << "a.png" << int(K::Picture);
    QTest::newRow("pdf") << "a.pdf" << int(K::Download);
    QTest::newRow("zip") << "code.zip" << int(K::Download);
    // Whatever has no known extension becomes a download and is not dropped. "mp4" without a dot
    // is a name and not an extension, so it ends up here too.
    QTest::newRow("no extension") << "Makefile" << int(K::Download);
    QTest::newRow("extension-like name") << "mp4" << int(K::Download);
}

void TestLibraryRules::fileKind() {
    QFETCH(QString, name);
    QFETCH(int, kind);
    QCOMPARE(int(FolderRules::KindOf(name)), kind);
}

// The name before the extension must be exactly card, cover or folder in any case, and the
// extension must be one of the accepted picture types, which leaves out gif.
void TestLibraryRules::coursePicture_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("picture");
    QTest::newRow("card.jpg") << "card.jpg" << true;
    QTest::newRow("Cover.PNG") << "Cover.PNG" << true;
    QTest::newRow("folder.webp") << "folder.webp" << true;
    QTest::newRow("folder.jpeg") << "folder.jpeg" << true;
    QTest::newRow("card.gif") << "card.gif" << false;
    QTest::newRow("my card.jpg") << "my card.jpg" << false;
    QTest::newRow("cards.jpg") << "cards.jpg" << false;
}

void TestLibraryRules::coursePicture() {
    QFETCH(QString, name);
    QFETCH(bool, picture);
    QCOMPARE(FolderRules::IsCoursePicture(name), picture);
}

void TestLibraryRules::idsFromPaths() {
    const QByteArray a = FolderRules::ItemId(QStringLiteral("2 Loops/04 Loops.mkv"));
    // An id is 12 raw bytes, which makes 24 digits when written as hex.
    QCOMPARE(a.size(), 12);
    QCOMPARE(FolderRules::ItemId(QStringLiteral("2 Loops/04 Loops.mkv")), a); // stable
    QVERIFY(FolderRules::ItemId(QStringLiteral("2 Loops/05 Loops.mkv")) != a);
    // The id comes from the whole relative path, so the same file name in another folder gets
    // another id. It follows that renaming or moving a file changes its id.
    QVERIFY(FolderRules::ItemId(QStringLiteral("3 Loops/04 Loops.mkv")) != a);
    const QByteArray c = FolderRules::CourseId(QStringLiteral("/home/a/Lectures"));
    QCOMPARE(c.size(), 12);
    QCOMPARE(FolderRules::CourseId(QStringLiteral("/home/a/Lectures")), c);
    QVERIFY(FolderRules::CourseId(QStringLiteral("/home/b/Lectures")) != c);
    // A course id is never an item id of the same text.
    QVERIFY(FolderRules::ItemId(QStringLiteral("/home/a/Lectures")) != c);
    QCOMPARE(FolderRules::LocalGroupId().size(), 12);
    QCOMPARE(FolderRules::LocalGroupId(), FolderRules::LocalGroupId());
}

void TestLibraryRules::skipReason_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<bool>("link");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("file");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("readable");
    // The column is qint64, so the rows write qint64(9) and not 9: a plain int would not match the
    // column type.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("silent");
    QTest::newRow("plain file") << "a.mp4" << true << false << true << true << true << false << true << qint64(9)
                                << "" << false;
    // A folder reports size 0 here, so the empty-file reason must apply to files only.
    QTest::newRow("folder") << "1 Basics" << true << false << true << true << false << true << true << qint64(0)
                            << "" << false;
    QTest::newRow("empty") << "a.mp4" << true << false << true << true << true << false << true << qint64(0)
                           << "an empty file" << false;
    QTest::newRow("unreadable") << "a.mp4" << true << false << true << true << true << false << false << qint64(9)
                                << "cannot be read" << false;
    QTest::newRow("link out") << "a.txt" << true << true << false << true << true << false << true << qint64(9)
                              << "a symbolic link leading out of the folder" << false;
    QTest::newRow("link inside") << "a.txt" << true << true << true << true << true << false << true << qint64(9)
                                 << "" << false;
    // A link to nothing is also marked as not inside the folder. Its expected reason shows that
    // the missing target is looked at before the place it leads to.
    QTest::newRow("dangling link") << "a.txt" << true << true << false << false << false << false << true
                                   << qint64(0) << "a symbolic link to nothing" << false;
    QTest::newRow("link to a folder") << "sub" << true << true << true << true << false << true << true << qint64(0)
                                      << "a symbolic link to a folder" << false;
    QTest::newRow("undecodable name") << "a\uFFFD.mp4" << false << false << true << true << true << false << true
                                      << qint64(9) << "the name cannot be read as a file name" << false;
    QTest::newRow("control character") << "a\nb.mp4" << true << false << true << true << true << false << true
                                       << qint64(9) << "the name holds a control character" << false;
    // This is the one row with silent set: the entry is skipped, but the caller is told that it
    // need not be reported.
    QTest::newRow("hidden") << ".DS_Store" << true << false << true << true << true << false << true << qint64(9)
                            << "hidden" << true;
    // A pipe is neither file nor folder and has size 0. It must be named for its type, so the type
    // is checked before the size.
    QTest::newRow("fifo") << "pipe" << true << false << true << true << false << false << true << qint64(0)
                          << "not a plain file" << false;
}

void TestLibraryRules::skipReason() {
    QFETCH(QString, name);
    FolderRules::EntryFacts f;
    f.name = name;
    QFETCH(bool, decodes);
    f.nameDecodes = decodes;
    QFETCH(bool, link);
    f.symLink = link;
    QFETCH(bool, inside);
    f.targetInside = inside;
    QFETCH(bool, exists);
    f.targetExists = exists;
    QFETCH(bool, file);
    f.isFile = file;
    QFETCH(bool, folder);
    f.isFolder = folder;
    QFETCH(bool, readable);
    f.readable = readable;
    QFETCH(qint64, size);
    f.size = size;
    QFETCH(QString, reason);
    QFETCH(bool, silent);
    // The flag starts as the opposite of what is expected, so the test passes only if SkipReason
    // writes it in every case, also when it returns no reason.
    bool quiet = !silent;
    QCOMPARE(FolderRules::SkipReason(f, &quiet), reason);
    QCOMPARE(quiet, silent);
}

void TestLibraryRules::captionBelongs_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("lesson");
    QTest::addColumn<bool>("belongs");
    QTest::newRow("same base name") << "04 Loops.srt" << "04 Loops.mkv" << true;
    // One extra part between the base name and the extension is taken as a language. With two, as
    // in "en.forced", the caption no longer belongs to the lesson.
    QTest::newRow("with a language") << "04 Loops.en.vtt" << "04 Loops.mkv" << true;
    QTest::newRow("case differs") << "04 loops.SRT" << "04 Loops.mkv" << true;
    QTest::newRow("another lesson") << "05 Loops.srt" << "04 Loops.mkv" << false;
    // After the lesson's base name only a dot may follow, so a longer name that merely begins the
    // same way is not a match.
    QTest::newRow("longer name") << "04 Loops extra.srt" << "04 Loops.mkv" << false;
    QTest::newRow("two extra parts") << "04 Loops.en.forced.srt" << "04 Loops.mkv" << false;
}

void TestLibraryRules::captionBelongs() {
    QFETCH(QString, caption);
    QFETCH(QString, lesson);
    QFETCH(bool, belongs);
    QCOMPARE(FolderRules::CaptionBelongs(caption, lesson), belongs);
}

void TestLibraryRules::srtToVtt_data() {
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    // Three things change: the WEBVTT header is added, the decimal comma in the times becomes a
    // dot, and line ends become a single "\n". The cue numbers stay, as WebVTT allows a line
    // naming the cue before its times.
    QTest::newRow("two cues") << QByteArray("1\n00:00:00,000 --> 00:00:01,500\nHello\n\n2\n00:00:01,500 --> "
                                            "00:00:03,000\nWorld\n")
                              << QByteArray("WEBVTT\n\n1\n00:00:00.000 --> 00:00:01.500\nHello\n\n2\n00:00:01.500 "
                                            "--> 00:00:03.000\nWorld\n");
    QTest::newRow("byte-order mark and CRLF")
        << QByteArray("\xEF\xBB\xBF" "1\r\n00:00:02,000 --> 00:00:04,250\r\nx\r\n")
        << QByteArray("WEBVTT\n\n1\n00:00:02.000 --> 00:00:04.250\nx\n");
    // Only the timing line is rewritten. Replacing commas everywhere would turn "a, b" into "a.
    // b".
    QTest::newRow("commas in the text stay") << QByteArray("1\n00:00:00,000 --> 00:00:01,000\na, b\n")
                                             << QByteArray("WEBVTT\n\n1\n00:00:00.000 --> 00:00:01.000\na, b\n");
    QTest::newRow("WebVTT stays") << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\nhi\n")
                                  << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\nhi\n");
}

void TestLibraryRules::srtToVtt() {
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QCOMPARE(FolderRules::SrtToVtt(in), out);
}

void TestLibraryRules::plainTextPage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("paragraphs and breaks") << "one\ntwo\n\nthree" << "<p>one<br>two</p><p>three</p>";
    // The text is escaped before it is put into the page, so a tag in a plain text file is shown
    // and not acted on.
    QTest::newRow("markup is text") << "<b>x</b> & y" << "<p>&lt;b&gt;x&lt;/b&gt; &amp; y</p>";
    // A line holding only spaces counts as blank, and several blank lines in a row make one
    // paragraph break, so no empty <p></p> appears between a and b.
    QTest::newRow("blank lines with spaces") << "a\r\n \r\n\r\nb" << "<p>a</p><p>b</p>";
    QTest::newRow("empty") << "" << "";
}

void TestLibraryRules::plainTextPage() {
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(FolderRules::PlainTextHtml(text), html);
}

void TestLibraryRules::relativeReference_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("relative");
    QTest::newRow("beside") << "pic.png" << true;
    QTest::newRow("in a subfolder") << "img/pic.png" << true;
    QTest::newRow("up a folder") << "../pic.png" << true; // the scanner checks where it leads
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("file address") << "file:///etc/passwd" << false;
    QTest::newRow("web address") << "https://example.org/a.png" << false;
    // Without a scheme this looks relative, but the two leading slashes name a host, so it leads
    // off the disk.
    QTest::newRow("host only") << "//example.org/a.png" << false;
    QTest::newRow("data") << "data:image/png;base64,AAAA" << false;
    // An anchor points into the same page and names no file, so there is nothing to look up beside
    // the page.
    QTest::newRow("anchor") << "#top" << false;
    QTest::newRow("empty") << "" << false;
}

void TestLibraryRules::relativeReference() {
    QFETCH(QString, address);
    QFETCH(bool, relative);
    QCOMPARE(FolderRules::IsRelativeReference(address), relative);
}

void TestLibraryRules::progressText_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<double>("share");
    QTest::addColumn<QString>("text");
    // The share is cut down to whole percent, not rounded: 0.356 shows as 35 %. So 100 % appears
    // only when the step is complete.
    QTest::newRow("encoding") << int(ImportProgress::Encoding) << 0.356 << "Encoding 3 of 12: 04 Loops.mkv, 35 %";
    QTest::newRow("copying") << int(ImportProgress::Copying) << 1.0 << "Copying 3 of 12: 04 Loops.mkv, 100 %";
    // Reading shows no percentage, whatever the share is.
    QTest::newRow("reading") << int(ImportProgress::Reading) << 0.0 << "Reading 3 of 12: 04 Loops.mkv";
}

void TestLibraryRules::progressText() {
    QFETCH(int, step);
    QFETCH(double, share);
    QFETCH(QString, text);
    ImportProgress p;
    // The index is shown as it is, "3 of 12", so it counts from one.
    p.index = 3;
    p.count = 12;
    // Only the last part of the path is shown; the expected texts name "04 Loops.mkv" without its
    // folder.
    p.file = QStringLiteral("2 Loops/04 Loops.mkv");
    p.step = ImportProgress::Step(step);
    p.share = share;
    // The file name is set apart by direction isolates, to read as itself in a
    // right-to-left line.
    const QString name = QStringLiteral("04 Loops.mkv");
    // The table holds the readable text, and the isolates (U+2068 before the name, U+2069 after
    // it) are put in here, which keeps invisible characters out of the rows.
    QCOMPARE(FolderImport::ProgressText(p), QString(text).replace(name, QChar(0x2068) + name + QChar(0x2069)));
}

QTEST_GUILESS_MAIN(TestLibraryRules)
#include "tst_libraryrules.moc"
