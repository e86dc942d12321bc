// The course contents tree: its pure rules as tables (reading the course data,
// which entries show, numbering, gates, durations, descriptions, the segment
// search, the media menu's file), and the page on real widgets (offscreen
// platform) built from a real course record: rows, texts and icons, the current
// row, segments, search, the media menu's Delete File, screen-reader actions and
// the signal that comes before the old rows go.
#include "LibraryFixture.h"
#include "app/Branding.h"
#include "app/Config.h"
#include "app/IconTable.h"
#include "app/StyleContrast.h"
#include "app/WDialog.h"
#include "controls/BButton.h"
#include "library/CourseRules.h"
#include "library/LibraryRules.h"
#include "library/SCourse.h"
#include "library/WAction.h"
#include "library/WContent.h"
#include "library/WSaidHit.h"
#include "library/WSegment.h"
#include "progress/ProgressRules.h"
#include "progress/ProgressStore.h"
#include "tests/Ink.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QApplication>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace {

// The course record the tests share: description, content array and user record.
struct CourseRecord {
    // Course-wide texts: the page reads its title from here.
    QJsonObject info;
    // Entries in display order, segment headers mixed with items. Planned rows refer to each other
    // by index into this array.
    QJsonArray content;
    // What the user may see and has done: "confs" with its show-hidden bit, and "exams" with the
    // ids of passed exams.
    QJsonObject user;
};

// Returns an empty record when the file cannot be opened, and empty parts when its JSON does not
// parse. Neither is reported here; the entry count checked in initTestCase catches both.
CourseRecord LoadRecord() {
    QFile file(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/library/course.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
    return {all.value("info").toObject(), all.value("content").toArray(), all.value("user").toObject()};
}

// Text that is not a JSON array gives an empty array, so a typo in a literal shows up as a page
// without rows.
QJsonArray JsonArray(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// Lists what a menu displays, in menu order. A WAction shows its text on a label of its own, so
// the label is read there; a plain action falls back to its text.
QStringList MenuEntries(QMenu* menu) {
    QStringList entries;
    for (QAction* a : menu->actions()) {
        auto* entry = qobject_cast<WAction*>(a);
        entries << (entry ? entry->Label()->text() : a->text());
    }
    return entries;
}

// The main window stand-in: a top-level widget holding the course page.
// Calls `seen` with the receiver whenever `watched` (or, watching the application,
// any object) receives an event of `type`.
class EventWatch : public QObject {
public:
    // Installs itself as an event filter on the watched object. QObject's destructor takes the
    // filter off again, so a watch on the stack ends with its scope, and whatever `seen` captures
    // by reference has to live at least as long.
    EventWatch(QObject* watched, QEvent::Type type, std::function<void(QObject*)> seen)
        : type(type), seen(std::move(seen)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == type) seen(receiver);
        // Returning false lets the event go on to its receiver; the watch observes without
        // changing behaviour.
        return false;
    }

private:
    QEvent::Type type;
    std::function<void(QObject*)> seen;
};

// Shows a course page in a window of fixed size and finds its rows and segments by name. The page
// is a child of the window and goes with it. The lookups go through the page's present lists, so
// after another Fill they return the new rows, while pointers taken earlier may be dead.
struct PageWindow {
    QWidget window;
    SCourse* page;
    PageWindow() {
        page = new SCourse(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(page);
        // The height decides how many rows make up the first screen, which the long-page test
        // relies on when it bounds the number of rows built at first.
        window.resize(350, 900);
        window.show();
    }
    // Returns the first row with this name, or null. Hidden entries and entries of an unknown type
    // have no row, so asking for one of them gives null too.
    WContent* Row(const QString& name) const {
        for (WContent* row : page->Rows())
            if (row->Name() == name) return row;
        return nullptr;
    }
    WSegment* Segment(const QString& name) const {
        for (WSegment* segment : page->Segments())
            if (segment->Name() == name) return segment;
        return nullptr;
    }
    QStringList VisibleRows() const {
        QStringList names;
        for (WContent* row : page->Rows())
            if (row->isVisibleTo(page->Content())) names << row->Name();
        return names;
    }
    // Reads the segment's own hidden flag, so the answer is what the search decided and does not
    // depend on whether the window is on screen.
    QStringList VisibleSegments() const {
        QStringList names;
        for (WSegment* segment : page->Segments())
            if (!segment->isHidden()) names << segment->Name();
        return names;
    }
};

// Copies of one pixmap share its cache key, while equal pixels drawn separately do not. Comparing
// keys therefore shows that a label holds the icon table's own picture.
qint64 PixmapKey(const QLabel* label) {
    return label->pixmap(Qt::ReturnByValue).cacheKey();
}

// The lowest contrast of the drawn (mostly opaque) pixels of a label's picture
// against a background; 0 when nothing is drawn.
double IconContrast(const QLabel* label, const QColor& background) {
    const QImage image = label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32);
    double lowest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels with alpha below 200 are the soft edges of the drawing. They blend into the
            // background and would pull the lowest ratio down although the shape itself is clear.
            if (c.alpha() < 200) continue;
            const double ratio = ContrastRatio(c, background);
            // 0 stands for "no pixel measured yet", so the first ratio is taken as it is and later
            // ones can only lower it. A picture without drawn pixels keeps 0 and fails a check for
            // at least 3.0.
            lowest = lowest == 0 ? ratio : qMin(lowest, ratio);
        }
    return lowest;
}

} // namespace

// QtTest runs the slots in the order declared here and feeds each function from the slot of the
// same name ending in _data. The rules are tested first on plain JSON, then the page on widgets.
// What the tests share is the catalogue, the record and the global Config; init puts the used
// Config settings back before each run.
class TestCourse : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    // Pure rules.
    void jsonInt_data();
    void jsonInt();
    void classifyEntry_data();
    void classifyEntry();
    void planNumbersSegmentsAndGates_data();
    void planNumbersSegmentsAndGates();
    void examPassed_data();
    void examPassed();
    void duration_data();
    void duration();
    void visibleText_data();
    void visibleText();
    void segmentSearchRule_data();
    void segmentSearchRule();
    void textBody();
    void currentRowStyle();
    void mediaFileChoice_data();
    void mediaFileChoice();

    // The page.
    void rowsOfTheRecord();
    void rowWidgets();
    void rowValues();
    void hiddenEntriesShownByTheUserRecord();
    void clickSelects();
    void setCurrent();
    void segmentHeaderToggles();
    void gates();
    void search_data();
    void search();
    void searchThroughTheBox();
    void searchWhatWasSaid();
    void saidHitDirection_data();
    void saidHitDirection();
    void menuOffersDeleteOnlyForAFile_data();
    void menuOffersDeleteOnlyForAFile();
    void addToDownloadListRequests_data();
    void addToDownloadListRequests();
    void deleteFileAsksThenRequests();
    void rebuildSignalsBeforeTheOldRowsGo();
    void screenReader();
    void keyboardThroughTheContents();
    void longPageMakesRowsAsTheyComeIntoView();
    void rebuildFromARowsPress();
    void progressStates();

private:
    // A member, so that the translator stays installed while the tests run: menus, dialogs and
    // spoken states are compared with their English texts.
    EnglishCatalogue english;
    // Loaded once and shared. A test that needs other data copies the part it changes; the Qt JSON
    // types copy on write, so the record itself stays as loaded.
    CourseRecord record;
};

// The catalogue and the icons have to be ready before the first page is made, since pages take
// their texts and pictures from them. A failure here makes QtTest skip the tests that follow.
void TestCourse::initTestCase() {
    QVERIFY(english.Install());
    FillIcons();
    record = LoadRecord();
    // Stops the run when the record is missing or unreadable, since LoadRecord then returns an
    // empty one. The number has to follow changes to course.json.
    QCOMPARE(record.content.size(), 15);
}

// Runs before each test function and each data row. Tests switch these global settings and may end
// early on a failed check, so resetting them here keeps one test from changing the outcome of the
// next.
void TestCourse::init() {
    Config::Get().ltr = true;
    Config::Get().vlow = false;
}

// --- Pure rules ---

void TestCourse::jsonInt_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("value");
    QTest::newRow("whole") << QByteArray("[42]") << 42;
    QTest::newRow("negative") << QByteArray("[-7]") << -7;
    QTest::newRow("largest") << QByteArray("[2147483647]") << 2147483647;
    QTest::newRow("smallest") << QByteArray("[-2147483648]") << int(-2147483648LL);
    // One above the largest int: such a value reads as 0, neither clamped to 2147483647 nor
    // wrapped to a negative number.
    QTest::newRow("beyond") << QByteArray("[2147483648]") << 0;
    QTest::newRow("far beyond") << QByteArray("[1e300]") << 0;
    // A fraction is refused as a whole and not cut to 1. The duration table meets the same rule,
    // where a time of 5000.5 gives no duration.
    QTest::newRow("fraction") << QByteArray("[1.5]") << 0;
    QTest::newRow("text") << QByteArray("[\"12\"]") << 0;
    QTest::newRow("true") << QByteArray("[true]") << 0;
    QTest::newRow("null") << QByteArray("[null]") << 0;
    QTest::newRow("object") << QByteArray("[{}]") << 0;
}

void TestCourse::jsonInt() {
    QFETCH(QByteArray, json);
    QFETCH(int, value);
    // The value sits in an array because QJsonDocument parses only an object or an array at the
    // top level.
    QCOMPARE(JsonInt(QJsonDocument::fromJson(json).array().at(0)), value);
    QCOMPARE(JsonInt(QJsonValue(QJsonValue::Undefined)), 0); // a missing key
}

void TestCourse::classifyEntry_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("showHidden");
    QTest::addColumn<int>("kind");
    // Wraps newRow so that a case fits on a line. The kind travels as an int, which needs no
    // metatype registration for the enum.
    const auto row = [](const char* name, const char* entry, bool showHidden, EntryKind kind) {
        QTest::newRow(name) << QByteArray(entry) << showHidden << int(kind);
    };
    row("segment", R"({"type":"seg","stat":1})", false, EntryKind::Segment);
    // A media id must be exactly 24 hex digits, in either case. The cases below try it empty,
    // missing, as a path, too long, too short and as a number; all of them give Unknown.
    row("video", R"({"type":"vid","stat":1,"cdn":[1,0],"_id":"0123456789abcdef01234567"})", false,
        EntryKind::Media);
    row("audio", R"({"type":"aud","stat":2,"cdn":[1],"_id":"0123456789ABCDEF01234567"})", false, EntryKind::Media);
    // A media entry whose id names no file is left out, keeping its number.
    row("video with an empty id", R"({"type":"vid","stat":1,"cdn":[1],"_id":""})", false, EntryKind::Unknown);
    row("video without an id", R"({"type":"vid","stat":1,"cdn":[1]})", false, EntryKind::Unknown);
    row("audio with a path for an id", R"({"type":"aud","stat":1,"cdn":[1],"_id":"../../../escape-media"})",
        false, EntryKind::Unknown);
    row("video with 26 digits", R"({"type":"vid","stat":1,"cdn":[1],"_id":"0123456789abcdef0123456789"})",
        false, EntryKind::Unknown);
    row("video with 23 digits", R"({"type":"vid","stat":1,"cdn":[1],"_id":"0123456789abcdef0123456"})", false,
        EntryKind::Unknown);
    row("video with a number for an id", R"({"type":"vid","stat":1,"cdn":[1],"_id":12})", false,
        EntryKind::Unknown);
    // Visibility is decided before the id: a hidden entry is Skipped whatever its id looks like.
    // The difference matters for numbering, since Unknown takes a number and Skipped does not.
    row("hidden video with a bad id stays hidden", R"({"type":"vid","stat":0,"cdn":[1],"_id":"x"})", false,
        EntryKind::Skipped);
    row("text", R"({"type":"txt","stat":1})", false, EntryKind::Text);
    // Just 0 hides an entry; a negative stat shows it like a positive one.
    row("download page", R"({"type":"dls","stat":-1})", false, EntryKind::Text);
    row("exam", R"({"type":"exm","stat":1})", false, EntryKind::Exam);
    row("other type", R"({"type":"quiz","stat":1})", false, EntryKind::Unknown);
    row("no type", R"({"stat":1})", false, EntryKind::Unknown);
    row("stat 0 hidden", R"({"type":"txt","stat":0})", false, EntryKind::Skipped);
    // A missing stat reads as 0 and so hides the entry.
    row("stat missing hidden", R"({"type":"txt"})", false, EntryKind::Skipped);
    row("stat 0 shown with the bit", R"({"type":"txt","stat":0})", true, EntryKind::Text);
    row("hidden segment", R"({"type":"seg","stat":0})", false, EntryKind::Skipped);
    row("hidden other type", R"({"type":"quiz","stat":0})", false, EntryKind::Skipped);
    // Media without a host is Skipped, and this entry has no id either, so the hosts are looked at
    // before the id. Otherwise the result would be Unknown and take a number.
    row("video without hosts", R"({"type":"vid","stat":1,"cdn":[]})", false, EntryKind::Skipped);
    // Here showHidden is true and the entry is still Skipped: the bit lifts the stat rule, not the
    // need for a host.
    row("audio without cdn key", R"({"type":"aud","stat":1})", true, EntryKind::Skipped);
    row("text needs no hosts", R"({"type":"txt","stat":1,"cdn":[]})", false, EntryKind::Text);
}

void TestCourse::classifyEntry() {
    QFETCH(QByteArray, entry);
    QFETCH(bool, showHidden);
    QFETCH(int, kind);
    QCOMPARE(int(ClassifyEntry(QJsonDocument::fromJson(entry).object(), showHidden)), kind);
}

void TestCourse::planNumbersSegmentsAndGates_data() {
    // Each planned entry written as "kind:number:segment:gate" (segment and gate
    // as content indexes), kinds s(kipped) g (segment) m t e u(nknown).
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QStringList>("plan");
    // Content indexes are 0 to 2. The first text has number 1 and no segment; the header takes no
    // number (0); the second text goes on with 2 and names the header's index, 1, as its segment.
    QTest::newRow("items before the first segment stand on the page")
        << QByteArray(R"([{"type":"txt","stat":1},{"type":"seg","stat":1},{"type":"txt","stat":1}])")
        << QByteArray("{}") << QStringList{"t:1:-1:-1", "g:0:-1:-1", "t:2:1:-1"};
    // The quiz takes number 2 without getting a row later on. The hidden text and the video
    // without hosts take none, so the audio entry at index 4 gets number 3.
    QTest::newRow("unknown type takes a number, hidden entries do not")
        << QByteArray(R"([{"type":"txt","stat":1},{"type":"quiz","stat":1},{"type":"txt","stat":0},)"
                      R"({"type":"vid","stat":1,"cdn":[]},{"type":"aud","stat":1,"cdn":[1],)"
                      R"("_id":"0123456789abcdef01234567"}])")
        << QByteArray("{}") << QStringList{"t:1:-1:-1", "u:2:-1:-1", "s:0:-1:-1", "s:0:-1:-1", "m:3:-1:-1"};
    // The hidden header at index 2 opens nothing, so the text at index 3 still belongs to the
    // segment at index 0, and the numbering runs on from 1 to 2.
    QTest::newRow("hidden segment: its items join the one before")
        << QByteArray(R"([{"type":"seg","stat":1},{"type":"txt","stat":1},{"type":"seg","stat":0},)"
                      R"({"type":"txt","stat":1}])")
        << QByteArray("{}") << QStringList{"g:0:-1:-1", "t:1:0:-1", "s:0:-1:-1", "t:2:0:-1"};
    QTest::newRow("hidden first segment: its items stand on the page")
        << QByteArray(R"([{"type":"seg","stat":0},{"type":"txt","stat":1}])") << QByteArray("{}")
        << QStringList{"s:0:-1:-1", "t:1:-1:-1"};
    // The bits are tested singly: 3 is binary 11, with bit 0 set, so both entries show. In the
    // next case 2 is binary 10 and both stay hidden, although the value is not zero.
    QTest::newRow("confs bit 0 shows hidden entries")
        << QByteArray(R"([{"type":"seg","stat":0},{"type":"txt","stat":0}])") << QByteArray(R"({"confs":3})")
        << QStringList{"g:0:-1:-1", "t:1:0:-1"};
    QTest::newRow("confs without bit 0")
        << QByteArray(R"([{"type":"seg","stat":0},{"type":"txt","stat":0}])") << QByteArray(R"({"confs":2})")
        << QStringList{"s:0:-1:-1", "s:0:-1:-1"};
    // The exam at index 1 gates the entries at 3 and 4, but neither itself nor the segment header
    // at 2: both keep -1. A segment boundary does not end the gate.
    QTest::newRow("a prerequisite gates every later entry across segments")
        << QByteArray(
               R"([{"type":"txt","stat":1},{"type":"exm","stat":1,"exam":{"preq":1}},)"
               R"({"type":"seg","stat":1},{"type":"vid","stat":1,"cdn":[1],"_id":"0123456789abcdef01234567"},)"
               R"({"type":"quiz","stat":1}])")
        << QByteArray("{}") << QStringList{"t:1:-1:-1", "e:2:-1:-1", "g:0:-1:-1", "m:3:2:1", "u:4:2:1"};
    // The exam at index 1 does not bar the way itself, so it leaves the gate alone: it stands
    // behind exam 0, and so does the text after it.
    QTest::newRow("an exam without preq is gated and keeps the gate")
        << QByteArray(
               R"([{"type":"exm","stat":1,"exam":{"preq":1}},{"type":"exm","stat":1,"exam":{"preq":0}},)"
               R"({"type":"txt","stat":1}])")
        << QByteArray("{}") << QStringList{"e:1:-1:-1", "e:2:-1:0", "t:3:-1:0"};
    // A preq of 7 counts like 1: what matters is that it is not 0. Exam 1 stands behind exam 0,
    // and the text names just its nearest gate, 1. The older gate still holds through exam 1.
    QTest::newRow("a later prerequisite is gated by the earlier and takes over")
        << QByteArray(
               R"([{"type":"exm","stat":1,"exam":{"preq":1}},{"type":"exm","stat":1,"exam":{"preq":7}},)"
               R"({"type":"txt","stat":1}])")
        << QByteArray("{}") << QStringList{"e:1:-1:-1", "e:2:-1:0", "t:3:-1:1"};
    QTest::newRow("a hidden prerequisite gates nothing")
        << QByteArray(R"([{"type":"exm","stat":0,"exam":{"preq":1}},{"type":"txt","stat":1}])")
        << QByteArray("{}") << QStringList{"s:0:-1:-1", "t:1:-1:-1"};
    // Entries that are no objects are planned as Skipped and not dropped, so the plan keeps one
    // entry per content entry and its positions still match the content indexes.
    QTest::newRow("not an object") << QByteArray(R"([3, "x"])") << QByteArray("{}")
                                   << QStringList{"s:0:-1:-1", "s:0:-1:-1"};
}

void TestCourse::planNumbersSegmentsAndGates() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, user);
    QFETCH(QStringList, plan);
    const QVector<PlannedEntry> planned =
        PlanContents(QJsonDocument::fromJson(content).array(), QJsonDocument::fromJson(user).object());
    QStringList got;
    // Indexed by the numeric value of EntryKind, so the letters must keep the order of the enum:
    // skipped, segment, media, text, exam, unknown. Reordering the enum needs the same change
    // here.
    const char* letters = "sgmteu";
    for (int i = 0; i < planned.size(); ++i) {
        const PlannedEntry& p = planned.at(i);
        // The plan is as long as the content and in its order, so segment and gate can be used as
        // indexes into either.
        QCOMPARE(p.index, i);
        got << QStringLiteral("%1:%2:%3:%4")
                   .arg(QLatin1Char(letters[int(p.kind)]))
                   .arg(p.number)
                   .arg(p.segment)
                   .arg(p.gate);
    }
    QCOMPARE(got, plan);
}

void TestCourse::examPassed_data() {
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<bool>("passed");
    // The rule gets the id as 12 raw bytes, while the user record holds it as 24 hex digits. That
    // is why the case of the digits must not matter.
    const QByteArray id = QByteArray::fromHex("aabbccddeeff001122334455");
    QTest::newRow("lower case") << QByteArray(R"({"exams":["aabbccddeeff001122334455"]})") << id << true;
    QTest::newRow("upper case") << QByteArray(R"({"exams":["AABBCCDDEEFF001122334455"]})") << id << true;
    QTest::newRow("mixed case among others")
        << QByteArray(R"({"exams":["000000000000000000000000","AaBbCcDdEeFf001122334455"]})") << id << true;
    QTest::newRow("another exam") << QByteArray(R"({"exams":["aabbccddeeff001122334456"]})") << id << false;
    QTest::newRow("prefix only") << QByteArray(R"({"exams":["aabbccddeeff0011"]})") << id << false;
    // QByteArray::fromHex passes over characters that are not hex digits, so this text would
    // decode to the very same 12 bytes. The rule must look at the text's form as well and refuse
    // it.
    QTest::newRow("separators skipped by a lenient reader")
        << QByteArray(R"({"exams":["aa-bb-cc-dd-ee-ff-00-11-22-33-44-55"]})") << id << false;
    QTest::newRow("not a text") << QByteArray(R"({"exams":[12]})") << id << false;
    QTest::newRow("no exams") << QByteArray("{}") << id << false;
    // The right id as a bare text does not count; just members of an array do.
    QTest::newRow("exams not an array")
        << QByteArray(R"({"exams":"aabbccddeeff001122334455"})") << id << false;
    // An empty text decodes to no bytes and would equal an empty id. An exam without an id would
    // then be passed by a blank entry, so the empty id is refused.
    QTest::newRow("empty id never passed") << QByteArray(R"({"exams":[""]})") << QByteArray() << false;
}

void TestCourse::examPassed() {
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, id);
    QFETCH(bool, passed);
    QCOMPARE(ExamPassed(QJsonDocument::fromJson(user).object(), id), passed);
}

void TestCourse::duration_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // Media times are milliseconds: 307000 gives 307 s, which is 5 minutes and 7 seconds.
    QTest::newRow("video 5:07") << "vid" << QByteArray(R"({"time":307000})") << qint64(307) << "5:07";
    // Milliseconds are cut off, not rounded: 907999 gives 907 s, so 15:07 and not 15:08.
    QTest::newRow("video truncated") << "vid" << QByteArray(R"({"time":907999})") << qint64(907) << "15:07";
    QTest::newRow("audio 0:45") << "aud" << QByteArray(R"({"time":45000})") << qint64(45) << "0:45";
    QTest::newRow("video 1:02:03") << "vid" << QByteArray(R"({"time":3723000})") << qint64(3723) << "1:02:03";
    QTest::newRow("video 10:00:00") << "vid" << QByteArray(R"({"time":36000000})") << qint64(36000)
                                    << "10:00:00";
    // Less than a second gives 0, which means no duration at all; a row then has no time label.
    QTest::newRow("below a second") << "vid" << QByteArray(R"({"time":999})") << qint64(0) << "";
    // Text and download pages give their time in minutes: 15 times 60 is 900 s.
    QTest::newRow("text minutes") << "txt" << QByteArray(R"({"time":15})") << qint64(900) << "15:00";
    QTest::newRow("download page minutes") << "dls" << QByteArray(R"({"time":1})") << qint64(60) << "1:00";
    // An exam takes its minutes from the inner "exam" object: 90 gives 5400 s. The 99 outside is
    // there to show that it is not read.
    QTest::newRow("exam minutes") << "exm" << QByteArray(R"({"time":99,"exam":{"time":90}})") << qint64(5400)
                                  << "1:30:00";
    // 1440 minutes are 86400 s, a whole day. The seconds are still returned, but the text is
    // empty: the longest time that can be written is 23:59:59, tested next.
    QTest::newRow("a day is no time of day")
        << "txt" << QByteArray(R"({"time":1440})") << qint64(86400) << "";
    QTest::newRow("just under a day")
        << "vid" << QByteArray(R"({"time":86399000})") << qint64(86399) << "23:59:59";
    // 2147483647 times 60 is 128849018820, far beyond 32 bits. The multiplication has to be done
    // in 64 bits, or the result could wrap into a believable short time.
    QTest::newRow("largest minutes do not wrap")
        << "txt" << QByteArray(R"({"time":2147483647})") << qint64(2147483647) * 60 << "";
    // The sign is kept in the seconds, and the text for a negative duration is empty.
    QTest::newRow("negative") << "vid" << QByteArray(R"({"time":-5000})") << qint64(-5) << "";
    QTest::newRow("fraction reads 0") << "vid" << QByteArray(R"({"time":5000.5})") << qint64(0) << "";
    QTest::newRow("other type") << "seg" << QByteArray(R"({"time":60})") << qint64(0) << "";
}

void TestCourse::duration() {
    QFETCH(QString, type);
    QFETCH(QByteArray, entry);
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    const int64_t got = RowDurationSeconds(type, QJsonDocument::fromJson(entry).object());
    QCOMPARE(qint64(got), seconds);
    // A duration of 0 is never turned into text, so the text column of such rows is not compared.
    if (got != 0) QCOMPARE(DurationText(got), text);
}

void TestCourse::visibleText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("visible");
    QTest::newRow("plain") << "Hello" << true;
    QTest::newRow("markup around text") << "<p><b>x</b></p>" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("white space") << " \t\n " << false;
    // Tags and line breaks alone do not count as text. A description like this gets no label,
    // which would be an empty gap in the row.
    QTest::newRow("markup only") << "<div> <br/> <p></p></div>" << false;
    // The entity decodes to U+00A0, which has to count as white space like an ordinary blank.
    QTest::newRow("non-breaking space") << "<p>&nbsp;</p>" << false;
    QTest::newRow("a link") << "<a href='https://example.org'>go</a>" << true;
}

void TestCourse::visibleText() {
    QFETCH(QString, html);
    QFETCH(bool, visible);
    QCOMPARE(HasVisibleText(html), visible);
}

void TestCourse::segmentSearchRule_data() {
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("anyRow");
    QTest::addColumn<bool>("visible");
    QTest::newRow("empty term") << ""
                                << "A"
                                << "" << false << true;
    // The term occurs nowhere in the segment's own texts. It shows because one of its rows does;
    // otherwise that row would match and still be out of sight.
    QTest::newRow("a row is visible") << "zzz"
                                      << "A"
                                      << "" << true << true;
    // The term is given in lower case, and the segment's texts are compared without regard to
    // case.
    QTest::newRow("name with capitals") << "chapter"
                                        << "Chapter One"
                                        << "" << false << true;
    QTest::newRow("description with capitals") << "signals"
                                               << "A"
                                               << "<b>Basics</b> of Signals" << false << true;
    // The description is searched as written, markup included, so a tag can match. The page's rows
    // do the same, as the "href" case of the page search shows.
    QTest::newRow("inside the markup") << "<b>"
                                       << "A"
                                       << "<b>Basics</b>" << false << true;
    QTest::newRow("nothing") << "convolution"
                             << "Chapter One"
                             << "Basics" << false << false;
}

void TestCourse::segmentSearchRule() {
    QFETCH(QString, term);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, anyRow);
    QFETCH(bool, visible);
    QCOMPARE(SegmentMatches(term, name, description, anyRow), visible);
}

void TestCourse::textBody() {
    const QDir folder(QStringLiteral("/courses/signals"));
    // A path starting with /img/ in lower case is pointed at the course folder's data folder,
    // behind either kind of quote. /IMG/c and /Img stay as they are, so the replacement must be
    // case-sensitive.
    QCOMPARE(
        TextBody(QStringLiteral("<img src=\"/img/a.png\"><img src='/img/b.png'> /IMG/c /Img"), folder),
        QStringLiteral("<img src=\"/courses/signals/data/a.png\"><img src='/courses/signals/data/b.png'> "
                       "/IMG/c /Img"));
    QCOMPARE(TextBody(QString(), folder), QString());
}

void TestCourse::currentRowStyle() {
    // A row that is not current gets an empty style sheet, which removes the highlight entirely
    // and lets the inherited style show again.
    QCOMPARE(CurrentRowStyle(false, "#111", "#222"), QString());
    QCOMPARE(CurrentRowStyle(true, "#111", "#222"),
             QStringLiteral("WContent {background: #111} #name {font-weight: bold} #desc, #time, #name "
                            "{color: #222}"));
    // The direction mark stands inside the div, right before the description, so that it sets the
    // direction of the text and not of the style block.
    QCOMPARE(
        ContentDescriptionHtml("#FF0", QStringLiteral("\u200E"), "<b>x</b>"),
        QStringLiteral("<style>a {color: #FF0}</style><div style='line-height: 1.1;'>\u200E<b>x</b></div>"));
    QCOMPARE(NumberedName(12, "Intro"), QStringLiteral("12. Intro"));
}

// The media sizes are 10 bytes for the regular file and lowSize for the low one, and a version-3
// header adds 184. A whole regular file therefore has 194 bytes and a whole low one 189. "shorter"
// is true for a missing file as well, which is how a caller sees that something is left to fetch.
void TestCourse::mediaFileChoice_data() {
    QTest::addColumn<bool>("vlow");
    QTest::addColumn<qint64>("lowSize");
    QTest::addColumn<int>("regularBytes"); // -1: no file
    QTest::addColumn<int>("lowBytes");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("shorter");
    QTest::newRow("regular, none") << false << qint64(5) << -1 << -1 << "0a0b.mova" << false << true;
    // The low file is there, but the regular one is meant: the choice does not fall back to
    // whatever exists.
    QTest::newRow("regular missing, low there")
        << false << qint64(5) << -1 << 5 << "0a0b.mova" << false << true;
    QTest::newRow("regular, partial") << false << qint64(5) << 4 << -1 << "0a0b.mova" << true << true;
    // 10 bytes equal the media size, yet a whole file has 184 more for its header, so this one is
    // still incomplete.
    QTest::newRow("regular, media size without the header")
        << false << qint64(5) << 10 << -1 << "0a0b.mova" << true << true;
    QTest::newRow("regular, whole") << false << qint64(5) << 194 << -1 << "0a0b.mova" << true << false;
    // An empty file exists but has no version byte to tell the header's length, and it counts as
    // shorter.
    QTest::newRow("regular, empty file") << false << qint64(5) << 0 << -1 << "0a0b.mova" << true << true;
    QTest::newRow("low setting, low file")
        << true << qint64(5) << 194 << 189 << "0a0bL.mova" << true << false;
    // With the low setting the missing low file is named, even though a regular file lies beside
    // it.
    QTest::newRow("low setting, low missing")
        << true << qint64(5) << 10 << -1 << "0a0bL.mova" << false << true;
    // A low size of 0 means that there is no low variant. The setting then has no effect and the
    // regular file is chosen; the stray 5-byte low file is ignored.
    QTest::newRow("low setting, no low variant")
        << true << qint64(0) << 194 << 5 << "0a0b.mova" << true << false;
}

void TestCourse::mediaFileChoice() {
    QFETCH(bool, vlow);
    QFETCH(qint64, lowSize);
    QFETCH(int, regularBytes);
    QFETCH(int, lowBytes);
    QFETCH(QString, file);
    QFETCH(bool, exists);
    QFETCH(bool, shorter);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A negative count makes no file, and 0 makes an empty one, so "missing" and "empty" remain
    // separate cases.
    const auto make = [&](const QString& name, int bytes) {
        if (bytes < 0) return;
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray content(bytes, 'x');
        if (bytes > 0) content[0] = 3; // version 3: a header of 184 bytes
        f.write(content);
    };
    make("0a0b.mova", regularBytes);
    make("0a0bL.mova", lowBytes);
    // Index 0 is the regular size and index 1 the low one, the order of the "size" array in the
    // course data.
    const int64_t size[2] = {10, lowSize};
    const MediaFileChoice choice = ChooseMediaFile(QDir(dir.path()), QByteArray::fromHex("0a0b"), size, vlow);
    QCOMPARE(choice.path, dir.filePath(file));
    // The expected name tells which variant is meant: the id's hex digits are lower case, so an L
    // can come only from the low file's suffix.
    QCOMPARE(choice.low, file.contains('L'));
    QCOMPARE(qint64(choice.expected), choice.low ? lowSize : qint64(10));
    QCOMPARE(choice.exists, exists);
    QCOMPARE(choice.shorter, shorter);
}

// --- The page ---

void TestCourse::rowsOfTheRecord() {
    PageWindow w;
    // The folder need not exist for this test. It is kept and used to form paths, and the page
    // fills without it.
    w.page->Fill(QDir("/courses/signals"), record.info, record.content, record.user);
    QVERIFY(w.page->isVisible());
    QCOMPARE(w.page->Title()->text(), QStringLiteral("Signals and Systems"));

    // Number, name, time, kind, segment, gate of every row in display order.
    QStringList rows;
    for (WContent* row : w.page->Rows()) {
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(row->VisibleName())
                    .arg(row->TimeLabel() ? row->TimeLabel()->text() : QStringLiteral("-"))
                    .arg(int(row->ContentKind()))
                    .arg(row->Segment() ? row->Segment()->Name() : QStringLiteral("page"))
                    .arg(row->Gate() ? row->Gate()->Name() : QStringLiteral("none"));
    }
    // Number 4 is absent: the entry of unknown type takes it but gets no row, while hidden entries
    // leave no gap. The final exam has no duration and so no time label. It stands behind the
    // checkpoint, and the rows after it stand behind it. The practice quiz is no prerequisite, so
    // the last row still names the final exam.
    QCOMPARE(rows, (QStringList{
                       "1. Welcome|5:07|0|page|none",
                       "2. Narration|0:45|0|Chapter One|none",
                       "3. Reading|15:00|1|Chapter One|none",
                       "5. Checkpoint|10:00|2|Chapter One|none",
                       "6. Convolution|1:02:03|0|Chapter One|Checkpoint",
                       "7. Final Exam|-|2|Chapter Two|Checkpoint",
                       "8. Slides|-|1|Chapter Two|Final Exam",
                       "9. Practice Quiz|5:00|2|Chapter Two|Final Exam",
                       "10. Wrap-up|-|0|Chapter Two|Final Exam",
                   }));
    // The record holds three headers, one of them hidden; hiddenEntriesShownByTheUserRecord sees
    // all three.
    QCOMPARE(w.page->Segments().size(), 2);

    // The page: the first row, both segments, a stretch; margins 0 0 0 10.
    auto* box = qobject_cast<QVBoxLayout*>(w.page->Content()->layout());
    QVERIFY(box);
    QCOMPARE(box->spacing(), 0);
    QCOMPARE(box->contentsMargins(), QMargins(0, 0, 0, 10));
    QCOMPARE(box->count(), 4);
    QCOMPARE(box->itemAt(0)->widget(), w.Row("Welcome"));
    QCOMPARE(box->itemAt(1)->widget(), w.Segment("Chapter One"));
    QCOMPARE(box->itemAt(2)->widget(), w.Segment("Chapter Two"));
    QVERIFY(box->itemAt(3)->spacerItem());
    QCOMPARE(w.page->ScrollArea()->widget(), w.page->Content());

    // A segment: its description label first, then its rows; collapsed at first.
    WSegment* one = w.Segment("Chapter One");
    QVERIFY(!one->Expanded());
    QVERIFY(one->Contents()->isHidden());
    QVERIFY(one->DescriptionLabel());
    // The description takes place 0 in the segment's layout, so the first row comes at 1. In a
    // segment without a description label the rows would start at 0.
    QCOMPARE(one->ContentsLayout()->itemAt(0)->widget(), one->DescriptionLabel());
    QCOMPARE(one->ContentsLayout()->itemAt(1)->widget(), w.Row("Narration"));
    QCOMPARE(one->ContentsLayout()->contentsMargins(), QMargins(0, 7, 0, 7));
    // Unlike a row's description, a segment's has no direction mark before it.
    QCOMPARE(one->DescriptionLabel()->text(),
             QStringLiteral("<style>a {color: ") + Branding.c12 +
                 QStringLiteral("}</style><div style='line-height: 1.1;'><b>Basics</b> of Signals</div>"));
    QCOMPARE(one->DescriptionLabel()->contentsMargins(), QMargins(15, 0, 15, 7));
    QVERIFY(!w.Segment("Chapter Two")->DescriptionLabel()); // empty description
    QCOMPARE(one->Head()->objectName(), QStringLiteral("head"));
    QCOMPARE(one->Head()->NameLabel()->text(), QStringLiteral("Chapter One"));
    QCOMPARE(one->Head()->NameLabel()->toolTip(), QStringLiteral("Chapter One"));
    QCOMPARE(PixmapKey(one->Head()->Arrow()), IconFor(QStringLiteral("uw")).cacheKey());
    QCOMPARE(one->Head()->ArrowEffect()->opacity(), 1.0);

    // Lookups by id and gate.
    WContent* convolution = w.Row("Convolution");
    // Rows are found by the raw 12 bytes of the id, not by its hex text.
    QCOMPARE(w.page->FindRow(QByteArray::fromHex("0123456789abcdef01234508")), convolution);
    QVERIFY(!w.page->FindRow(QByteArray::fromHex("0123456789abcdef01234504"))); // the unknown type
    // An empty id finds nothing, although rows may come without an id.
    QVERIFY(!w.page->FindRow(QByteArray()));
    QCOMPARE(w.page->GateOf(convolution), w.Row("Checkpoint"));
    QVERIFY(!w.page->GateOf(w.Row("Welcome")));
    QCOMPARE(w.page->Folder(), QDir("/courses/signals"));
}

void TestCourse::rowWidgets() {
    PageWindow w;
    w.page->Fill(QDir("/courses/signals"), record.info, record.content, record.user);
    for (WContent* row : w.page->Rows()) {
        // Asking for the name label makes the row's labels if they do not exist yet. The loop can
        // thus check rows inside closed segments, whose labels would otherwise wait for the
        // segment to open.
        QCOMPARE(row->NameLabel()->objectName(), QStringLiteral("name"));
        // The mark sets the text's base direction, so the number stays in front of the name
        // whichever script the name is in. The tooltip has the bare name, with neither mark nor
        // number.
        QCOMPARE(row->NameLabel()->text().front(), QChar(0x200E));
        QCOMPARE(row->NameLabel()->toolTip(), row->Name());
        QVERIFY(!row->IconLabel()->pixmap(Qt::ReturnByValue).isNull());
        // The picture is looked up by the entry's type, such as "vid" or "dls", so rows of one C++
        // class can still show different icons.
        QCOMPARE(PixmapKey(row->IconLabel()), IconFor(row->Type()).cacheKey());
        QCOMPARE(row->layout()->contentsMargins(), QMargins(15, 6, 15, 6));
        QCOMPARE(row->NameLabel()->parentWidget()->cursor().shape(), Qt::PointingHandCursor);
        if (row->TimeLabel()) {
            QCOMPARE(row->TimeLabel()->objectName(), QStringLiteral("time"));
            QCOMPARE(row->TimeLabel()->contentsMargins(), QMargins(4, 3, 4, 0));
        }
    }
    // The description label: only with visible text, hidden until current.
    WContent* welcome = w.Row("Welcome");
    QVERIFY(welcome->DescriptionLabel());
    QVERIFY(welcome->DescriptionLabel()->isHidden());
    QCOMPARE(welcome->DescriptionLabel()->objectName(), QStringLiteral("desc"));
    QVERIFY(welcome->DescriptionLabel()->wordWrap());
    QVERIFY(welcome->DescriptionLabel()->openExternalLinks());
    QCOMPARE(welcome->DescriptionLabel()->contentsMargins(), QMargins(0, 5, 0, 0));
    QCOMPARE(welcome->DescriptionLabel()->text(),
             QStringLiteral("<style>a {color: ") + Branding.c12 +
                 QStringLiteral("}</style><div style='line-height: 1.1;'>\u200E<p>Start <a "
                                "href='https://example.org/start'>here</a></p></div>"));
    // The description without its markup; this is the text that the row gives to a screen reader
    // after its state.
    QCOMPARE(welcome->VisibleDescription(), QStringLiteral("Start here"));
    QVERIFY(!w.Row("Reading")->DescriptionLabel()); // markup and white space only
    QVERIFY(!w.Row("Narration")->DescriptionLabel());
    QVERIFY(w.Row("Checkpoint")->DescriptionLabel());

    // Right-to-left languages mark their labels with U+200F.
    Config::Get().ltr = false;
    PageWindow rtl;
    rtl.page->Fill(QDir("/c"), record.info, record.content, record.user);
    QCOMPARE(rtl.Row("Welcome")->NameLabel()->text(), QStringLiteral("\u200F1. Welcome"));
    QVERIFY(rtl.Row("Welcome")->DescriptionLabel()->text().contains(QStringLiteral("\u200F<p>")));
}

void TestCourse::rowValues() {
    PageWindow w;
    const QDir folder("/courses/signals");
    w.page->Fill(folder, record.info, record.content, record.user);

    auto* welcome = qobject_cast<WMedia*>(w.Row("Welcome"));
    QVERIFY(welcome);
    // The item is checked field by field, as it is what a media row hands on: id, sizes, hosts,
    // name, duration and marks.
    const MediaItem& item = welcome->Item();
    QCOMPARE(item.id, QByteArray::fromHex("0123456789abcdef01234567"));
    QCOMPARE(welcome->Id(), item.id);
    QCOMPARE(qint64(item.size[0]), qint64(1000));
    QCOMPARE(qint64(item.size[1]), qint64(500));
    QCOMPARE(item.cdn[0], 3);
    QCOMPARE(item.cdn[1], 1);
    QVERIFY(!item.audio);
    QCOMPARE(item.name, QStringLiteral("Welcome"));
    // Media rows turn the record's milliseconds into whole seconds: 307000 becomes 307, shown as
    // 5:07.
    QCOMPARE(item.duration, 307);
    QCOMPARE(item.marks.size(), 2);
    QCOMPARE(item.marks.at(1).name, QStringLiteral("Outline"));
    QCOMPARE(item.marks.at(1).start, 65);
    QCOMPARE(welcome->Picture(), QStringLiteral("welcome.webp"));
    QCOMPARE(welcome->Folder(), folder);
    QCOMPARE(welcome->Page(), w.page);
    QCOMPARE(welcome->Duration(), 307);

    auto* narration = qobject_cast<WMedia*>(w.Row("Narration"));
    QVERIFY(narration && narration->Audio());
    // A low size of 0 stands for no low variant, as in the file choice.
    QCOMPARE(qint64(narration->Item().size[1]), qint64(0));
    QVERIFY(narration->Item().marks.isEmpty());

    auto* reading = qobject_cast<WText*>(w.Row("Reading"));
    QVERIFY(reading);
    QCOMPARE(reading->Duration(), 900);
    // The body already has its lower-case /img/ path pointed at the course folder, so a view can
    // show it as it is.
    QCOMPARE(reading->Body(),
             QStringLiteral("<p>See <img src=\"/courses/signals/data/fig.png\"> and /IMG/other.png</p>"));
    QCOMPARE(reading->Item().name, QStringLiteral("Reading"));
    QCOMPARE(reading->Item().text, reading->Body());
    // Download pages share WText with ordinary text pages; Type() keeps them apart.
    QCOMPARE(qobject_cast<WText*>(w.Row("Slides"))->Type(), QStringLiteral("dls"));

    auto* checkpoint = qobject_cast<WExam*>(w.Row("Checkpoint"));
    QVERIFY(checkpoint);
    QVERIFY(checkpoint->Passed()); // listed in upper case
    QVERIFY(checkpoint->Prerequisite());
    QVERIFY(!checkpoint->Online());
    QCOMPARE(checkpoint->PassMark(), 60);
    QCOMPARE(checkpoint->WaitMinutes(), 30);
    QCOMPARE(checkpoint->Duration(), 10); // minutes, as the exam view reads it
    QCOMPARE(checkpoint->QuestionCount(), 2);
    QCOMPARE(checkpoint->Questions().at(1).toObject().value("desc").toString(),
             QStringLiteral("Unit of frequency?"));
    // Content index 5 and number 5 agree by chance. The index starts at 0 and counts the segment
    // header; the number starts at 1 and does not.
    QCOMPARE(checkpoint->Entry(), record.content.at(5).toObject());
    QCOMPARE(checkpoint->property("active").toBool(), false);
    // setProperty returns true only for a property the class declares; a name unknown to the class
    // would be stored as a dynamic property and return false. The next check shows that the value
    // reaches the row.
    QVERIFY(checkpoint->setProperty("active", true));
    QVERIFY(checkpoint->Active());

    auto* final = qobject_cast<WExam*>(w.Row("Final Exam"));
    QVERIFY(final && !final->Passed() && final->Online() && final->Prerequisite());
    QCOMPARE(final->QuestionCount(), 1);
    QVERIFY(!qobject_cast<WExam*>(w.Row("Practice Quiz"))->Prerequisite());
}

void TestCourse::hiddenEntriesShownByTheUserRecord() {
    PageWindow w;
    QJsonObject user = record.user;
    // 1 sets bit 0, the bit that shows hidden entries. The user object is a copy, so the shared
    // record keeps its value.
    user.insert("confs", 1);
    w.page->Fill(QDir("/c"), record.info, record.content, user);
    QStringList rows;
    for (WContent* row : w.page->Rows())
        rows << row->VisibleName() + QLatin1Char('@') + (row->Segment() ? row->Segment()->Name() : "page");
    // Showing the hidden entries changes more than their own rows. The hidden lesson takes number
    // 6 and moves the later ones up by one, and Convolution now belongs to the hidden chapter,
    // whose header is no longer passed over.
    QCOMPARE(rows, (QStringList{"1. Welcome@page", "2. Narration@Chapter One", "3. Reading@Chapter One",
                                "5. Checkpoint@Chapter One", "6. Hidden Lesson@Chapter One",
                                "7. Convolution@Hidden Chapter", "8. Final Exam@Chapter Two",
                                "9. Slides@Chapter Two", "10. Practice Quiz@Chapter Two",
                                "11. Wrap-up@Chapter Two"}));
    QCOMPARE(w.page->Segments().size(), 3);
}

void TestCourse::clickSelects() {
    PageWindow w;
    w.page->Fill(QDir("/c"), record.info, record.content, record.user);
    QSignalSpy selected(w.page, &SCourse::Selected);
    // Rows directly on the page and inside an opened segment, of every kind.
    QTest::mouseClick(w.Row("Welcome")->NameLabel(), Qt::LeftButton);
    // Opened first, so that the rows inside have their labels and their places before they are
    // clicked.
    w.Segment("Chapter One")->SetExpanded(true);
    QTest::mouseClick(w.Row("Reading"), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseClick(w.Row("Checkpoint")->NameLabel(), Qt::LeftButton);
    // Four clicks, but three signals: the middle button must not select.
    QTest::mouseClick(w.Row("Checkpoint")->NameLabel(), Qt::MiddleButton);
    QCOMPARE(selected.size(), 3);
    QCOMPARE(selected.at(0).at(0).value<WContent*>(), w.Row("Welcome"));
    QCOMPARE(selected.at(1).at(0).value<WContent*>(), w.Row("Reading"));
    QCOMPARE(selected.at(2).at(0).value<WContent*>(), w.Row("Checkpoint"));
    // Selecting is the window's business: a click alone changes no row.
    QVERIFY(!w.page->Current());

    // A disabled row handles nothing.
    WContent* welcome = w.Row("Welcome");
    welcome->setEnabled(false);
    // A release of the left button with no button still held, which is the event a row acts on.
    QMouseEvent left(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // QWidget::event is protected while QObject::event is public, hence the cast; the call still
    // reaches the row's override. A false result means that the row did not take the event, so the
    // widgets above it could.
    QVERIFY(!static_cast<QObject*>(welcome)->event(&left));
    // Calling Press directly must be refused too, or a screen reader could open a disabled row
    // that the mouse cannot.
    welcome->Press();
    QCOMPARE(selected.size(), 3);
    // An enabled one handles the release itself.
    QVERIFY(static_cast<QObject*>(w.Row("Reading"))->event(&left));
    QCOMPARE(selected.size(), 4);
}

void TestCourse::setCurrent() {
    PageWindow w;
    w.page->Fill(QDir("/c"), record.info, record.content, record.user);
    WSegment* one = w.Segment("Chapter One");
    WContent* checkpoint = w.Row("Checkpoint");
    // Making a row current also acts on its segment: it is opened, so the row can be seen, and
    // locked, so the row cannot be folded away. The checks below follow both, then the way back.
    w.page->SetCurrent(checkpoint, true);
    QCOMPARE(w.page->Current(), checkpoint);
    QVERIFY(checkpoint->Current());
    QCOMPARE(checkpoint->styleSheet(), CurrentRowStyle(true, Branding.c5, Branding.c6));
    QVERIFY(checkpoint->DescriptionLabel()->isVisible());
    // Its segment opened and locked, its arrow dimmed.
    QVERIFY(one->Expanded());
    QVERIFY(one->Contents()->isVisible());
    QCOMPARE(PixmapKey(one->Head()->Arrow()), IconFor(QStringLiteral("dw")).cacheKey());
    QVERIFY(!one->Head()->Clickable());
    // The dimmed arrow is the visible sign of the lock.
    QCOMPARE(one->Head()->ArrowEffect()->opacity(), 0.3);
    // The header of the segment holding the current row ignores clicks.
    QTest::mouseClick(one->Head(), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(one->Expanded());
    QVERIFY(one->Contents()->isVisible());
    // The bold name comes from the row's style sheet.
    QVERIFY(checkpoint->NameLabel()->font().bold());
    QCOMPARE(checkpoint->NameLabel()->palette().color(QPalette::WindowText), QColor(Branding.c6));

    // No longer current: plain again, the segment stays open but is unlocked.
    w.page->SetCurrent(checkpoint, false);
    QVERIFY(!w.page->Current());
    QCOMPARE(checkpoint->styleSheet(), QString());
    QVERIFY(checkpoint->DescriptionLabel()->isHidden());
    QVERIFY(!checkpoint->NameLabel()->font().bold());
    QVERIFY(one->Expanded());
    QVERIFY(one->Head()->Clickable());
    // Unlocking sets 0.999, not the 1.0 of a header that was never locked. QCOMPARE's tolerance
    // for doubles is far smaller than this difference, so the two values cannot be swapped here.
    QCOMPARE(one->Head()->ArrowEffect()->opacity(), 0.999);
    QTest::mouseClick(one->Head(), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(!one->Expanded());

    // A row on the page itself has no segment to touch; a row without a
    // description shows none.
    w.page->SetCurrent(w.Row("Welcome"), true);
    QVERIFY(w.Row("Welcome")->DescriptionLabel()->isVisible());
    // The type icon stays visible on the highlight (3 : 1 at least for a picture),
    // and is the table's own off the highlight.
    const QColor highlight(QLatin1String(Branding.c5));
    // The highlight is another background than the page's, so the icon is recoloured for a current
    // row. The check measures the drawn pixels and does not compare pictures.
    QVERIFY2(IconContrast(w.Row("Welcome")->IconLabel(), highlight) >= 3.0,
             qPrintable(QString::number(IconContrast(w.Row("Welcome")->IconLabel(), highlight))));
    w.page->SetCurrent(w.Row("Welcome"), false);
    QCOMPARE(PixmapKey(w.Row("Welcome")->IconLabel()), IconFor(w.Row("Welcome")->Type()).cacheKey());
    QVERIFY(IconContrast(w.Row("Welcome")->IconLabel(), QColor(QLatin1String(Branding.c2))) >= 3.0);
    // Chapter One was closed again by the click above; a current row opens it anew, also when the
    // row has no description.
    w.page->SetCurrent(w.Row("Narration"), true);
    QVERIFY(!w.Row("Narration")->DescriptionLabel());
    QVERIFY(one->Expanded());
    // A null row must leave the current one in place; taking the highlight off needs the row
    // itself and false.
    w.page->SetCurrent(nullptr, true); // ignored
    QCOMPARE(w.page->Current(), w.Row("Narration"));
}

void TestCourse::segmentHeaderToggles() {
    PageWindow w;
    w.page->Fill(QDir("/c"), record.info, record.content, record.user);
    WSegment* two = w.Segment("Chapter Two");
    QCOMPARE(two->Head()->cursor().shape(), Qt::PointingHandCursor);
    // Rows on the page have their labels at once; those of a closed segment get
    // them when it first opens.
    QVERIFY(w.Row("Welcome")->Built());
    QVERIFY(!w.Row("Slides")->Built());
    QVERIFY(!w.Row("Wrap-up")->Built());
    QTest::mouseClick(two->Head(), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(w.Row("Slides")->Built());
    QVERIFY(w.Row("Wrap-up")->Built());
    QVERIFY(w.Row("Slides")->NameLabel()->isVisible());
    // Opening one segment makes the labels of its own rows and leaves those of other closed
    // segments unmade.
    QVERIFY(!w.Row("Narration")->Built());
    QVERIFY(two->Expanded());
    QVERIFY(two->Contents()->isVisible());
    QVERIFY(w.Row("Slides")->isVisible());
    QCOMPARE(PixmapKey(two->Head()->Arrow()), IconFor(QStringLiteral("dw")).cacheKey());
    // Just the left button toggles, so a right click leaves the segment open.
    QTest::mouseClick(two->Head(), Qt::RightButton, {}, QPoint(20, 20));
    QVERIFY(two->Expanded());
    QTest::mouseClick(two->Head(), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(!two->Expanded());
    QVERIFY(two->Contents()->isHidden());
    QCOMPARE(PixmapKey(two->Head()->Arrow()), IconFor(QStringLiteral("uw")).cacheKey());
    // The arrows are turned copies of each other.
    QCOMPARE(IconFor("dw").toImage(), IconFor("uw").transformed(QTransform().rotate(180)).toImage());
}

void TestCourse::gates() {
    PageWindow w;
    w.page->Fill(QDir("/c"), record.info, record.content, record.user);
    // Names the rows that may be opened. A gated exam that is not passed is itself in the list
    // once the gate before it is open; what it holds back are the rows after it.
    const auto allowed = [&] {
        QStringList names;
        for (WContent* row : w.page->Rows())
            if (row->Allowed()) names << row->Name();
        return names;
    };
    // The checkpoint was passed (listed in upper case); the final exam was not.
    QCOMPARE(allowed(),
             (QStringList{"Welcome", "Narration", "Reading", "Checkpoint", "Convolution", "Final Exam"}));
    auto* final = qobject_cast<WExam*>(w.Row("Final Exam"));
    // Passing the last gate opens the remaining rows on the standing page, without another Fill.
    w.page->PassExam(final);
    QCOMPARE(allowed().size(), w.page->Rows().size());

    // Without the checkpoint in the user record everything behind it stays shut.
    QJsonObject user = record.user;
    // Replaces the whole list with an id that differs in its last digit from the listed one, so
    // neither prerequisite counts as passed.
    user.insert("exams", QJsonArray{"aabbccddeeff001122334456"});
    // Fill makes new rows from the user record and so forgets the PassExam above. The pointer
    // `final` belongs to the old rows and must not be used from here on; the exams are looked up
    // again by name.
    w.page->Fill(QDir("/c"), record.info, record.content, user);
    QCOMPARE(allowed(), (QStringList{"Welcome", "Narration", "Reading", "Checkpoint"}));
    // The pass opens what stands behind the checkpoint up to the next gate, the final exam. The
    // rows after that one stay shut, as their nearest gate is not passed.
    w.page->PassExam(qobject_cast<WExam*>(w.Row("Checkpoint")));
    QCOMPARE(allowed(),
             (QStringList{"Welcome", "Narration", "Reading", "Checkpoint", "Convolution", "Final Exam"}));
    w.page->PassExam(nullptr); // ignored

    // A final exam the program cannot hold (no questions) locks nothing: the rows
    // after it keep the gate the exam had itself, the checkpoint.
    QJsonArray content = record.content;
    for (int i = 0; i < content.size(); ++i) {
        QJsonObject entry = content.at(i).toObject();
        if (entry.value("name").toString() != QLatin1String("Final Exam")) continue;
        // An exam without questions gets no row. Were it still used as a gate, the rows behind it
        // could never be opened, because nobody could pass it.
        entry.insert("items", QJsonArray{});
        content.replace(i, entry);
    }
    w.page->Fill(QDir("/c"), record.info, content, user);
    QCOMPARE(w.Row("Slides")->Gate(), qobject_cast<WExam*>(w.Row("Checkpoint")));
    QCOMPARE(w.Row("Wrap-up")->Gate(), qobject_cast<WExam*>(w.Row("Checkpoint")));
    QCOMPARE(allowed(), (QStringList{"Welcome", "Narration", "Reading", "Checkpoint"}));
    w.page->PassExam(qobject_cast<WExam*>(w.Row("Checkpoint")));
    // With the final exam gone the checkpoint is the single gate left, so passing it opens the
    // whole page.
    QCOMPARE(allowed().size(), w.page->Rows().size());
}

void TestCourse::search_data() {
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("segments");
    QTest::addColumn<QStringList>("rows");
    const QStringList allRows{"Welcome",    "Narration", "Reading",       "Checkpoint", "Convolution",
                              "Final Exam", "Slides",    "Practice Quiz", "Wrap-up"};
    QTest::newRow("empty") << "" << QStringList{"Chapter One", "Chapter Two"} << allRows;
    QTest::newRow("a row's name") << "convolution" << QStringList{"Chapter One"}
                                  << QStringList{"Convolution"};
    // No row of either chapter matches and neither do the chapters' own texts, so both headers are
    // hidden as well.
    QTest::newRow("a row on the page") << "welcome" << QStringList{} << QStringList{"Welcome"};
    // Matches the checkpoint's description, "Pass it to go on", though its name does not hold the
    // term.
    QTest::newRow("a row's description")
        << "go on" << QStringList{"Chapter One"} << QStringList{"Checkpoint"};
    // Row descriptions are searched with their markup, so a word from a link's tag finds the row.
    QTest::newRow("markup of a description") << "href" << QStringList{} << QStringList{"Welcome"};
    // The segment's own title, written with capitals: the segment shows, its rows
    // stay filtered by their own texts.
    QTest::newRow("segment title") << "chapter two" << QStringList{"Chapter Two"} << QStringList{};
    QTest::newRow("segment description") << "basics" << QStringList{"Chapter One"} << QStringList{};
    // "example.org" in the first row's link holds the term as well.
    QTest::newRow("a name and an address")
        << "exam" << QStringList{"Chapter Two"} << QStringList{"Welcome", "Final Exam"};
    QTest::newRow("nothing") << "zebra" << QStringList{} << QStringList{};
}

void TestCourse::search() {
    QFETCH(QString, term);
    QFETCH(QStringList, segments);
    QFETCH(QStringList, rows);
    PageWindow w;
    w.page->Fill(QDir("/c"), record.info, record.content, record.user);
    // The search neither opens nor closes segments.
    w.Segment("Chapter One")->SetExpanded(true);
    w.Segment("Chapter Two")->SetExpanded(true);
    // A search for something absent hides all rows first. The real term must then bring its
    // matches back, which a search that can only hide would fail to do.
    w.page->Search("zebra");
    w.page->Search(term);
    QCOMPARE(w.VisibleSegments(), segments);
    QStringList visible;
    for (WContent* row : w.page->Rows())
        if (!row->isHidden()) visible << row->Name();
    QCOMPARE(visible, rows);
    QVERIFY(w.Segment("Chapter One")->Expanded());
    QVERIFY(w.Segment("Chapter Two")->Expanded());
}

// A hit row reads from its language's side: under a lesson in a right-to-left
// panel its text stands at the right, also for words said in English; in a
// left-to-right panel at the left, and a Farsi excerpt at the right.
void TestCourse::saidHitDirection_data() {
    QTest::addColumn<bool>("ltr");
    QTest::addColumn<QString>("excerpt");
    QTest::addColumn<bool>("right"); // the text stands at the right
    QTest::newRow("English panel, English words") << true << "\u2026 the exposure \u2026" << false;
    QTest::newRow("English panel, Farsi words")
        << true << QString::fromUtf8("\u2026 \u0646\u0648\u0631\u062f\u0647\u06cc \u2026") << true;
    QTest::newRow("Farsi panel, English words") << false << "\u2026 the exposure \u2026" << true;
    QTest::newRow("Farsi panel, Farsi words")
        << false << QString::fromUtf8("\u2026 \u0646\u0648\u0631\u062f\u0647\u06cc \u2026") << true;
}

void TestCourse::saidHitDirection() {
    QFETCH(bool, ltr);
    QFETCH(QString, excerpt);
    QFETCH(bool, right);
    // Set before the row is made, since the row reads it while it is built. The setting goes back
    // to true before anything is painted, so the drawn side cannot depend on a later reading.
    Config::Get().ltr = ltr;
    QWidget panel;
    panel.setLayoutDirection(ltr ? Qt::LeftToRight : Qt::RightToLeft);
    panel.resize(340, 60);
    CaptionHit hit;
    // 151000 ms is 2:31, the time written before the excerpt.
    hit.ms = 151000;
    hit.excerpt = excerpt;
    // The lesson row is null: the hit is only drawn here and never pressed.
    auto* row = new WSaidHit(hit, nullptr, &panel);
    Config::Get().ltr = true;
    row->setGeometry(0, 0, 340, row->sizeHint().height());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Where the ink is: the columns that differ from the row's background.
    const QImage image = row->grab().toImage();
    // The background colour is sampled near the top right corner, beside the text, and the columns
    // holding another colour give the first and last inked column.
    const auto [left, rightmost] = InkColumns(image, image.pixel(image.width() - 2, 1));
    QVERIFY(rightmost > left);
    // The blank beside the text: much more of it on the side away from where it stands.
    const int blankLeft = left;
    // Columns count from 0, so with an image 340 wide and ink from 10 to 200 there are 10 blank
    // columns at the left and 339 - 200 = 139 at the right. 139 is more than 10 + 40, so that text
    // stands at the left.
    const int blankRight = image.width() - 1 - rightmost;
    const QString where = QStringLiteral("ink from %1 to %2 of %3").arg(left).arg(rightmost).arg(image.width());
    if (right)
        QVERIFY2(blankLeft > blankRight + 40, qPrintable(where));
    else
        QVERIFY2(blankRight > blankLeft + 40, qPrintable(where));
}

void TestCourse::searchWhatWasSaid() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Returns whether all bytes were written and leaves the check to the caller, because a QVERIFY
    // inside a lambda would leave just the lambda and not the test.
    const auto write = [&dir](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // Welcome (on the page) and Convolution (in the closed Chapter One) have captions.
    QVERIFY(write("0123456789abcdef01234567.vtt",
                  "WEBVTT\n\n00:10.000 --> 00:12.000\nWelcome all\n\n"
                  "02:31.000 --> 02:34.000\nnow the <b>exposure</b>\ntriangle\n\n"
                  "03:00.000 --> 03:02.000\n\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8\n"));
    // A caption file is found by its name, the lesson's id in hex, in the course folder. This one
    // is an .srt with commas in its times, the other a .vtt with points; both have to be read.
    QVERIFY(write("0123456789abcdef01234508.srt", "1\n01:00:05,000 --> 01:00:07,000\nThe EXPOSURE again\n"));
    PageWindow w;
    w.page->Fill(QDir(dir.path()), record.info, record.content, record.user);
    // The words said are indexed apart from Fill, so the page is up before they can be found.
    // Searching before this point could miss hits.
    QTRY_VERIFY_WITH_TIMEOUT(w.page->SaidIndexReady(), 10000);
    QVERIFY(!w.Segment("Chapter One")->Expanded());
    QSignalSpy at(w.page, &SCourse::SelectedAt);
    QSignalSpy selected(w.page, &SCourse::Selected);

    w.page->Search("exposure");
    // Plain pointers, valid until the next search, which replaces the hit rows. The list is
    // therefore fetched again after each Search below.
    QList<WSaidHit*> hits = w.page->Hits();
    QCOMPARE(hits.size(), 2);
    WContent* welcome = w.Row("Welcome");
    QCOMPARE(hits[0]->Row(), welcome);
    // The caption's tag is dropped and its line break becomes a blank. The label below differs in
    // one thing: it sets the word searched for in bold.
    QCOMPARE(hits[0]->accessibleName(), QStringLiteral("2:31 \u2026 now the exposure triangle \u2026"));
    QCOMPARE(hits[0]->Label()->text(), QStringLiteral("2:31 \u2026 now the <b>exposure</b> triangle \u2026"));
    // Right under its lesson, which shows although its own texts do not match.
    auto* layout = qobject_cast<QBoxLayout*>(welcome->parentWidget()->layout());
    QVERIFY(layout);
    QCOMPARE(layout->indexOf(hits[0]), layout->indexOf(welcome) + 1);
    QVERIFY(!welcome->isHidden());
    WContent* convolution = w.Row("Convolution");
    QCOMPARE(hits[1]->Row(), convolution);
    QCOMPARE(hits[1]->accessibleName(), QStringLiteral("1:00:05 \u2026 The EXPOSURE again \u2026"));
    QVERIFY(!convolution->isHidden());
    QVERIFY(!w.Segment("Chapter One")->isHidden());
    // Chapter One was closed before this search. A hit under one of its rows opens it, as the hit
    // would otherwise stay out of sight.
    QVERIFY(w.Segment("Chapter One")->Expanded());
    QVERIFY(hits[1]->isVisible());

    // Pressed as a screen reader does: that lesson from that second.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(hits[1]);
    QVERIFY(face && face->actionInterface());
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(at.count(), 1); // a button pressed this way clicks a moment later
    QCOMPARE(at[0][0].value<WContent*>(), convolution);
    // The caption starts at 01:00:05, which is 3600 + 5 seconds.
    QCOMPARE(at[0][1].toInt(), 3605);

    // Farsi spelling of a word said with the Arabic kaf.
    w.page->Search(QString::fromUtf8("\xDA\xA9\xD8\xAA\xD8\xA7\xD8\xA8"));
    hits = w.page->Hits();
    QCOMPARE(hits.size(), 1);
    // The third caption starts at 03:00, that is 180 seconds.
    QCOMPARE(hits[0]->Second(), 180);

    // A text page's words: pressing opens the page.
    w.page->Search("see");
    hits = w.page->Hits();
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits[0]->Row(), w.Row("Reading"));
    // Words on a page have no time, so none stands in front. The image tag between "See" and "and"
    // is gone, but the /IMG/ path is plain text and stays.
    QCOMPARE(hits[0]->accessibleName(), QStringLiteral("\u2026 See and /IMG/other.png \u2026"));
    hits[0]->click();
    // A hit without a time sends Selected, the same signal as a press on the row; one with a time
    // sends SelectedAt with its second.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected[0][0].value<WContent*>(), w.Row("Reading"));

    // One letter finds nothing said; neither does a word nobody said, and the
    // earlier rows go.
    w.page->Search("e");
    QVERIFY(w.page->Hits().isEmpty());
    w.page->Search("zebra");
    QVERIFY(w.page->Hits().isEmpty());
    // The old hit rows are deleted through the event loop. Sending the deferred deletions by hand
    // makes the check below see what is really left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.page->findChildren<WSaidHit*>().isEmpty());
}

void TestCourse::searchThroughTheBox() {
    PageWindow w;
    w.page->Fill(QDir("/c"), record.info, record.content, record.user);
    w.page->SearchButton()->click();
    // Typed in capitals although the name is not, so the box ignores case as well.
    QTest::keyClicks(w.page->SearchEdit(), QStringLiteral("CONVOL"));
    // Typing does not search at once: the search stays pending for a while, so the result has to
    // be waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!w.page->SearchPending(), 5000);
    QCOMPARE(w.VisibleSegments(), QStringList{"Chapter One"});
    QVERIFY(w.Row("Welcome")->isHidden());
    QVERIFY(!w.Row("Convolution")->isHidden());
    // A new course keeps the open search's text, and all its rows are visible.
    w.page->Fill(QDir("/c"), record.info, record.content, record.user);
    QCOMPARE(w.page->SearchEdit()->text(), QStringLiteral("CONVOL"));
    QVERIFY(w.page->SearchRow()->isVisible());
    for (WContent* row : w.page->Rows())
        QVERIFY(!row->isHidden());
    QCOMPARE(w.VisibleSegments(), (QStringList{"Chapter One", "Chapter Two"}));
}

void TestCourse::menuOffersDeleteOnlyForAFile_data() {
    QTest::addColumn<bool>("vlow");
    QTest::addColumn<QString>("file"); // made in the course folder; "" for none
    QTest::addColumn<int>("bytes");    // its length: a version-3 header (184 bytes) and media
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QByteArray>("sizes"); // the item's "size" array
    // The record's sizes are 1000 and 500 bytes of media, so with the 184-byte header a whole
    // regular file has 1184 bytes and a whole low one 684. "Add" is offered while the file meant
    // is incomplete and has a size to fetch, "Delete" when that file exists. An empty "sizes"
    // column leaves the record's own sizes in place.
    const QString add = QStringLiteral("Add to Download List");
    const QString remove = QStringLiteral("Delete File");
    QTest::newRow("no file") << false << "" << 0 << QStringList{add} << QByteArray();
    // An expected size of 0: there is no file to fetch.
    QTest::newRow("size 0, no file") << false << "" << 0 << QStringList{} << QByteArray("[0, 500]");
    // Nothing can be fetched, but the file is there, so deleting it is still offered.
    QTest::newRow("size 0, an empty file")
        << false << "0123456789abcdef01234567.mova" << 0 << QStringList{remove} << QByteArray("[0, 0]");
    // The low setting meets a low size of 0 and turns to the regular file, whose 1000 bytes can be
    // fetched.
    QTest::newRow("low size 0, low meant: the regular one")
        << true << "" << 0 << QStringList{add} << QByteArray("[1000, 0]");
    // A size that is no array reads like sizes of 0, so there is nothing to add to the list.
    QTest::newRow("sizes missing") << false << "" << 0 << QStringList{} << QByteArray("null");
    QTest::newRow("regular file, partial")
        << false << "0123456789abcdef01234567.mova" << 3 << QStringList{add, remove} << QByteArray();
    QTest::newRow("regular file, media size without the header")
        << false << "0123456789abcdef01234567.mova" << 1000 << QStringList{add, remove} << QByteArray();
    QTest::newRow("regular file, whole")
        << false << "0123456789abcdef01234567.mova" << 1184 << QStringList{remove} << QByteArray();
    // The low file is complete, but it is not the one the setting means. It neither keeps "Add"
    // away nor brings "Delete".
    QTest::newRow("only the low file, regular meant")
        << false << "0123456789abcdef01234567L.mova" << 684 << QStringList{add} << QByteArray();
    QTest::newRow("low file whole, low meant")
        << true << "0123456789abcdef01234567L.mova" << 684 << QStringList{remove} << QByteArray();
    QTest::newRow("only the regular file, low meant")
        << true << "0123456789abcdef01234567.mova" << 1184 << QStringList{add} << QByteArray();
}

void TestCourse::menuOffersDeleteOnlyForAFile() {
    QFETCH(bool, vlow);
    QFETCH(QString, file);
    QFETCH(int, bytes);
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, sizes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!file.isEmpty()) {
        QFile f(dir.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray content(bytes, 'x');
        if (bytes > 0) content[0] = 3;
        f.write(content);
    }
    QJsonArray content = record.content;
    if (!sizes.isEmpty()) {
        QJsonObject welcome = content.at(0).toObject();
        // The value is parsed as a member of an object, since QJsonDocument would not take a bare
        // null at the top level.
        welcome.insert("size", QJsonDocument::fromJson("{\"s\": " + sizes + "}").object().value("s"));
        content.replace(0, welcome);
    }
    Config::Get().vlow = vlow;
    PageWindow w;
    w.page->Fill(QDir(dir.path()), record.info, content, record.user);
    QStringList shown;
    bool ran = false;
    // Has to exist before the click: the right click runs the menu in an event loop of its own and
    // comes back when the menu has closed. The watch's timer fires inside that loop, and closing
    // the menu there lets the test go on.
    const WhenShown<QMenu> watch(
        [&](QMenu* menu) {
            ran = true;
            shown = MenuEntries(menu);
            menu->close();
        },
        true);
    QTest::mouseClick(w.Row("Welcome"), Qt::RightButton, {}, QPoint(4, 4));
    QVERIFY(ran); // a menu without entries still runs
    QCOMPARE(shown, entries);
}

void TestCourse::addToDownloadListRequests_data() {
    QTest::addColumn<bool>("vlow");
    QTest::newRow("regular") << false;
    QTest::newRow("low-complexity") << true;
}

void TestCourse::addToDownloadListRequests() {
    QFETCH(bool, vlow);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Config::Get().vlow = vlow;
    PageWindow w;
    w.page->Fill(QDir(dir.path()), record.info, record.content, record.user);
    auto* row = qobject_cast<WMedia*>(w.Row("Welcome"));
    QVERIFY(row);
    QSignalSpy requested(w.page, &SCourse::AddDownloadRequested);
    const WhenShown<QMenu> watch(
        [](QMenu* menu) {
            QAction* action = menu->actions().at(0);
            QCOMPARE(action->text(), QStringLiteral("Add to Download List"));
            // A real click on the entry's place, so the menu closes and reports its choice the way
            // it does for a user.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        },
        true);
    QTest::mouseClick(row, Qt::RightButton, {}, QPoint(4, 4));
    QTRY_COMPARE(requested.size(), 1);
    QCOMPARE(requested.at(0).at(0).value<WMedia*>(), row);
    // The signal carries which variant is wanted, taken from the setting, so the receiver need not
    // read it again.
    QCOMPARE(requested.at(0).at(1).toBool(), vlow);
    Config::Get().vlow = false;
}

void TestCourse::deleteFileAsksThenRequests() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile f(dir.filePath("0123456789abcdef01234567.mova"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 3 bytes are fewer than a whole file, so the menu has both entries and the deletion is the
    // last one.
    f.write("abc");
    f.close();
    QJsonArray content = record.content;
    QJsonObject welcome = content.at(0).toObject();
    welcome.insert("name", "Intro <b>1</b>");
    content.replace(0, welcome);
    PageWindow w;
    w.page->Fill(QDir(dir.path()), record.info, content, record.user);
    auto* row = qobject_cast<WMedia*>(w.Row("Intro <b>1</b>"));
    QVERIFY(row);
    QSignalSpy requested(w.page, &SCourse::DeleteFileRequested);

    // Chooses the deletion from the row's menu and returns the dialog that this opens, or null.
    // The watch ends with the call, so it cannot act on a later menu. The QPointer turns null when
    // the dialog deletes itself.
    const auto openDialog = [&]() -> QPointer<WDialog> {
        const WhenShown<QMenu> watch(
            [](QMenu* menu) {
                QAction* action = menu->actions().last(); // "Delete File" follows "Add to Download List"
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            },
            true);
        QTest::mouseClick(row, Qt::RightButton, {}, QPoint(4, 4));
        for (WDialog* d : row->findChildren<WDialog*>())
            if (d->isVisible()) return d;
        return nullptr;
    };
    const auto button = [](WDialog* dialog, const QString& text) -> QPushButton* {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    };

    QPointer<WDialog> dialog = openDialog();
    QVERIFY(dialog);
    QStringList buttons;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        buttons << b->text();
    QCOMPARE(buttons, (QStringList{"Cancel", "Delete File"}));
    QString message;
    // The message is the visible label without an object name; named labels belong to the dialog's
    // frame or its other parts.
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->isVisible() && l->objectName().isEmpty()) message = l->text();
    // The name is shown as written, never as markup.
    QVERIFY2(
        message.contains(QStringLiteral("Are you sure you want to delete the file of “Intro &lt;b&gt;1&lt;/b&gt;”?")),
        qPrintable(message));
    button(dialog, "Cancel")->click();
    QCOMPARE(requested.size(), 0);
    // Waits for the first dialog to be deleted, so that the second one starts without leftovers.
    QTRY_VERIFY(dialog.isNull());

    dialog = openDialog();
    QVERIFY(dialog);
    button(dialog, "Delete File")->click();
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.front().at(0).value<WMedia*>(), row);
    // Removing the files is the window's work: the row only asks.
    QVERIFY(QFile::exists(dir.filePath("0123456789abcdef01234567.mova")));
}

void TestCourse::rebuildSignalsBeforeTheOldRowsGo() {
    PageWindow w;
    w.page->Fill(QDir("/c"), record.info, record.content, record.user);
    // QPointers turn null when their objects are deleted, so the test can ask whether the old rows
    // still live without touching freed memory.
    QPointer<WContent> old = w.Row("Convolution");
    QPointer<QWidget> oldContent = w.page->Content();
    w.page->SetCurrent(old, true);
    int cleared = 0;
    bool aliveWhenCleared = false;
    bool currentWhenCleared = false;
    // The values are taken while the signal is being sent. A listener that keeps a row has its
    // last chance here to let go of it, so the old rows must be alive and the current one still
    // set.
    connect(w.page, &SCourse::Cleared, this, [&] {
        ++cleared;
        aliveWhenCleared = !old.isNull();
        currentWhenCleared = w.page->Current() == old;
    });
    QJsonObject info = record.info;
    info.insert("name", "Another Course");
    w.page->Fill(QDir("/d"), info, JsonArray(R"([{"type":"txt","stat":1,"name":"Only"}])"), QJsonObject());
    QCOMPARE(cleared, 1);
    QVERIFY(aliveWhenCleared);
    QVERIFY(currentWhenCleared);
    QCOMPARE(w.page->Title()->text(), QStringLiteral("Another Course"));
    QCOMPARE(w.page->Rows().size(), 1);
    QVERIFY(!w.page->Current());
    QVERIFY(w.page->Segments().isEmpty());
    // Allows the old rows to go a moment later; once the row is gone, the old content widget that
    // held it must be gone too.
    QTRY_VERIFY(old.isNull());
    QVERIFY(oldContent.isNull());
    // An empty course: an empty page with only its stretch.
    w.page->Fill(QDir("/e"), QJsonObject(), QJsonArray(), QJsonObject());
    QCOMPARE(cleared, 2);
    QVERIFY(w.page->Rows().isEmpty());
    // With neither rows nor segments the stretch is still there, so the layout has one item.
    QCOMPARE(w.page->Content()->layout()->count(), 1);
    QCOMPARE(w.page->Title()->text(), QString());
}

// The contents by keyboard: Return on a segment header unfolds it, Down goes on to
// its first lesson, Return plays that lesson, Space on the header folds it again.
void TestCourse::keyboardThroughTheContents() {
    PageWindow w;
    QApplication::setActiveWindow(&w.window);
    // Offscreen or not, a widget gets the keyboard focus only in the active window, so the
    // activation has to be complete first.
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.page->Fill(QDir("/c"), record.info, record.content, record.user);
    QSignalSpy selected(w.page, &SCourse::Selected);
    WSegment* one = w.Segment("Chapter One");
    QVERIFY(one && !one->Expanded());
    WSegHead* head = one->Head();
    // The header is reached with the Tab key, while a click on it does not take the focus.
    QCOMPARE(head->focusPolicy(), Qt::TabFocus);
    head->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(head->hasFocus());
    QTest::keyClick(head, Qt::Key_Return);
    QVERIFY(one->Expanded());
    QTRY_VERIFY(one->Contents()->isVisible());
    WContent* first = nullptr;
    // The segment's children include its description label, which is no WContent and is passed
    // over. The first visible row found is the one Down should reach.
    for (QObject* child : one->Contents()->children())
        if (auto* row = qobject_cast<WContent*>(child); row && row->isVisible() && !first) first = row;
    QVERIFY(first);
    QTest::keyClick(head, Qt::Key_Down);
    QTRY_VERIFY(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.front().at(0).value<WContent*>(), first);
    // Up from the first row leads back to its header, which is needed to fold the segment without
    // the mouse.
    QTest::keyClick(first, Qt::Key_Up);
    QTRY_VERIFY(head->hasFocus());
    QTest::keyClick(head, Qt::Key_Space);
    QVERIFY(!one->Expanded());
}

void TestCourse::screenReader() {
    PageWindow w;
    w.page->Fill(QDir("/c"), record.info, record.content, record.user);
    QSignalSpy selected(w.page, &SCourse::Selected);
    WContent* checkpoint = w.Row("Checkpoint");
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(checkpoint);
    QVERIFY(row);
    QCOMPARE(row->role(), QAccessible::ListItem);
    QCOMPARE(row->text(QAccessible::Name), QStringLiteral("5. Checkpoint"));
    // Its state first, then its description.
    QCOMPARE(row->text(QAccessible::Description), QStringLiteral("Passed\nPass it to go on"));
    QAccessibleActionInterface* actions = row->actionInterface();
    QVERIFY(actions);
    // Press first; the keyboard can rest on the row, so it can also be given focus.
    QCOMPARE(actions->actionNames(), (QStringList{QAccessibleActionInterface::pressAction(),
                                                  QAccessibleActionInterface::setFocusAction()}));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.front().at(0).value<WContent*>(), checkpoint);
    // A press asks for the row but does not make it current. The state changes only when
    // SetCurrent is called, which is the window's part.
    QVERIFY(!row->state().selected);
    w.page->SetCurrent(checkpoint, true);
    QVERIFY(row->state().selected);

    // Media rows offer their menu too.
    QAccessibleInterface* media = QAccessible::queryAccessibleInterface(w.Row("Narration"));
    QVERIFY(media && media->actionInterface());
    QVERIFY(media->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    bool menuRan = false;
    {
        const WhenShown<QMenu> watch(
            [&](QMenu* menu) {
                menuRan = true;
                menu->close();
            },
            true);
        // The menu's event loop runs inside this call, so the watch has to be in place already,
        // and its scope ends as soon as the menu is done.
        media->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    }
    QVERIFY(menuRan);

    // A segment header: a button named by its segment whose press opens it.
    WSegment* two = w.Segment("Chapter Two");
    QAccessibleInterface* head = QAccessible::queryAccessibleInterface(two->Head());
    QVERIFY(head);
    QCOMPARE(head->role(), QAccessible::Button);
    QCOMPARE(head->text(QAccessible::Name), QStringLiteral("Chapter Two"));
    QVERIFY(head->state().collapsed);
    head->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(two->Expanded());
    QVERIFY(head->state().expanded);
    // Locked while it holds the current row.
    w.page->SetCurrent(w.Row("Slides"), true);
    // The press of a screen reader is held back by the lock just like a mouse click, so the
    // current row stays in view.
    head->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(two->Expanded());
}

// A long course with every row on the page: the rows of the first screen get their
// labels with the page, the others when they come into view (scrolled to, or
// brought up by a search), always before they are painted; meanwhile each keeps the
// room of its labels, so the page lays out exactly as with every row made.
void TestCourse::longPageMakesRowsAsTheyComeIntoView() {
    QJsonArray content;
    for (int i = 1; i <= 300; ++i) {
        // The loop counter as 24 hex digits with leading zeros gives each entry an id of valid
        // length: 300 becomes 12c behind 21 zeros.
        QJsonObject entry{{"_id", QStringLiteral("%1").arg(i, 24, 16, QLatin1Char('0'))},
                          {"stat", 1},
                          {"name", QStringLiteral("Lesson %1").arg(i)},
                          {"desc", QStringLiteral("<p>About lesson %1</p>").arg(i)}};
        // Every third lesson is a text page, so rows with and without a time label alternate and
        // the reserved room has to be right for both.
        if (i % 3 == 0) { // a text page without a reading time: no time label
            entry.insert("type", "txt");
        } else {
            entry.insert("type", "vid");
            // Milliseconds: 61 s for the first lesson, so 1:01, and longer from there. The labels
            // thus come in different lengths, up to hours.
            entry.insert("time", 61000 * i);
            entry.insert("cdn", QJsonArray{1, 0});
            entry.insert("size", QJsonArray{1000, 0});
        }
        content.append(entry);
    }
    // Every row made at once, for reference.
    PageWindow all;
    all.page->Fill(QDir("/c"), record.info, content, QJsonObject());
    for (WContent* row : all.page->Rows())
        row->NameLabel();
    QCoreApplication::processEvents();
    // The places of all rows in order. Comparing them with the fully built page shows whether a
    // row without labels keeps exactly the room that its labels will need; otherwise rows would
    // jump while scrolling.
    const auto places = [](const PageWindow& w) {
        QList<QRect> rects;
        for (WContent* row : w.page->Rows())
            rects << row->geometry();
        return rects;
    };
    // The rows built while the page is in the window, and those in view.
    const auto built = [](const PageWindow& w) {
        QStringList names;
        for (WContent* row : w.page->Rows())
            if (row->Built()) names << row->Name();
        return names;
    };
    const auto inView = [](const PageWindow& w) {
        QWidget* page = w.page->Content();
        // Scrolling moves the page up inside the viewport, so its position is negative: at -500
        // the view begins 500 pixels down the page.
        const QRect view(-page->pos(), w.page->ScrollArea()->viewport()->size());
        QStringList names;
        for (WContent* row : w.page->Rows())
            if (row->isVisibleTo(page) && row->geometry().intersects(view)) names << row->Name();
        return names;
    };
    const auto madeInView = [&](const PageWindow& w) {
        for (const QString& name : inView(w))
            if (!w.Row(name)->Built()) return false;
        // No row in view would leave the loop with nothing to check, so that case counts as a
        // failure.
        return !inView(w).isEmpty();
    };

    // No row is ever painted without its labels.
    QStringList paintedBare;
    int paints = 0;
    // Watching the application sees the paint events of all widgets before they are handled. A row
    // that has no labels at that moment would show up empty, and its name is kept for the check
    // further down.
    EventWatch watch(qApp, QEvent::Paint, [&](QObject* o) {
        if (auto* row = qobject_cast<WContent*>(o)) {
            ++paints;
            if (!row->Built()) paintedBare << row->Name();
        }
    });

    PageWindow w;
    w.page->Fill(QDir("/c"), record.info, content, QJsonObject());
    QTRY_VERIFY(paints > 0);
    QVERIFY(madeInView(w));
    // A loose upper bound, well above what 900 pixels can show and well below 300, so it does not
    // depend on the exact font.
    QVERIFY(built(w).size() < 60); // the first screen, not the whole page
    QVERIFY(!w.Row("Lesson 300")->Built());
    QCOMPARE(places(w), places(all));

    // Scrolled to the end: the last rows are made before they are painted.
    QScrollBar* bar = w.page->ScrollArea()->verticalScrollBar();
    // Set back to 0 so that the wait below is for a paint caused by the scrolling and not
    // satisfied by an earlier one.
    paints = 0;
    bar->setValue(bar->maximum());
    QTRY_VERIFY(paints > 0);
    QVERIFY(w.Row("Lesson 300")->Built());
    QVERIFY(madeInView(w));
    // Jumping to the end passes over the middle without making it; just what comes into view is
    // built.
    QVERIFY(!w.Row("Lesson 150")->Built());
    QCOMPARE(places(w), places(all));

    // A search brings rows from the middle up into view.
    bar->setValue(0);
    QTest::qWait(20);
    paints = 0;
    // Matches Lesson 15 and Lessons 150 to 159, eleven rows. They close up at the top of the page,
    // so rows from far down come into view without any scrolling.
    w.page->Search(QStringLiteral("lesson 15"));
    QTRY_VERIFY(paints > 0);
    QVERIFY(w.Row("Lesson 150")->Built());
    QVERIFY(w.Row("Lesson 159")->Built());
    QVERIFY(madeInView(w));
    w.page->Search(QString());
    QTest::qWait(20);
    QVERIFY(madeInView(w));
    QCOMPARE(places(w), places(all));
    // Covers all paints so far: the first screen, the jump to the end, the search and its
    // clearing.
    QCOMPARE(paintedBare, QStringList());

    // A row made current far down gets its labels and its description at once.
    WContent* far = w.Row("Lesson 200");
    // Nothing up to here brought this row into view, which is what makes the next check
    // meaningful.
    QVERIFY(!far->Built());
    w.page->SetCurrent(far, true);
    QVERIFY(far->Built());
    QVERIFY(far->DescriptionLabel());
    QVERIFY(!far->DescriptionLabel()->isHidden());
}

// The old rows go at once when the page is rebuilt, except while one of them runs
// its press: then they wait for the event loop, and the press returns into a row
// that is still there.
void TestCourse::rebuildFromARowsPress() {
    PageWindow w;
    w.page->Fill(QDir("/c"), record.info, record.content, record.user);
    QPointer<WContent> pressed = w.Row("Welcome");
    QPointer<WContent> other = w.Row("Convolution");
    bool aliveAfterFill = false;
    connect(w.page, &SCourse::Selected, this, [&](WContent* row) {
        // Fills the page again from within the old row's own Press. Were the row deleted at once,
        // Press would return into freed memory.
        w.page->Fill(QDir("/d"), record.info, JsonArray(R"([{"type":"txt","stat":1,"name":"Only"}])"),
                     QJsonObject());
        aliveAfterFill = !pressed.isNull() && pressed == row;
    });
    pressed->Press();
    QVERIFY(aliveAfterFill);
    QVERIFY(!pressed.isNull());
    // The whole old page waits, not just the pressed row: this one lies in a segment and was never
    // touched.
    QVERIFY(!other.isNull());
    QCOMPARE(w.page->Rows().size(), 1);
    QTRY_VERIFY(pressed.isNull());
    QVERIFY(other.isNull());

    // Rebuilt from outside any row, the old rows are gone on return.
    QPointer<WContent> only = w.page->Rows().value(0);
    QVERIFY(only);
    // From here on a press must not rebuild the page; this part is about a Fill called from
    // outside.
    disconnect(w.page, &SCourse::Selected, this, nullptr);
    w.page->Fill(QDir("/c"), record.info, record.content, record.user);
    // No waiting here: with no press running, Fill deletes the old rows before it returns.
    QVERIFY(only.isNull());
}

// What the learner did, stored in a real library, shows on the rows, the segment
// headers and the page's share, in words for a screen reader and as marks.
void TestCourse::progressStates() {
    // Opens the default database connection that the progress store works on. Declared before the
    // page, so it is closed after the page has gone.
    LibraryFixture library;
    QVERIFY(library.Ok());
    const auto id = [](const char* hex) { return QByteArray::fromHex(hex); };
    // Welcome (307 s): its first 124 s, 25 of its 62 stretches.
    QByteArray welcome;
    // The calls show stretches of 5 s: 307 s make 62 of them, the last one shorter, and 124 s
    // reach into the 25th.
    Progress::MarkPlayed(welcome, 307, 0, 124);
    QVERIFY(ProgressStore::SetItem(id("0123456789abcdef01234567"), 62, welcome));
    // Narration (45 s) to its end; Reading opened.
    QByteArray narration;
    // 45 s are 9 full stretches, all played, which makes the lesson complete.
    Progress::MarkPlayed(narration, 45, 0, 45);
    QVERIFY(ProgressStore::SetItem(id("0123456789abcdef01234502"), 9, narration));
    // A text page has a single stretch, and opening the page sets its one bit.
    QVERIFY(ProgressStore::SetItem(id("0123456789abcdef01234503"), 1, QByteArray(1, '\x01')));

    PageWindow w;
    w.page->Fill(QDir("/c"), record.info, record.content, record.user);
    // Reads what a screen reader would say about a row: its state, then its description on a new
    // line if it has one. A row without an interface gives a text that matches no expected state.
    const auto said = [&](const char* name) {
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(w.Row(name));
        return row ? row->text(QAccessible::Description) : QStringLiteral("no row");
    };
    // 25 of 62 stretches are 40.3 %, shown as 40.
    QCOMPARE(said("Welcome"), QStringLiteral("In progress, 40 %\nStart here"));
    QCOMPARE(said("Narration"), QStringLiteral("Completed"));
    QCOMPARE(said("Reading"), QStringLiteral("Completed"));
    QCOMPARE(said("Checkpoint"), QStringLiteral("Passed\nPass it to go on"));
    QCOMPARE(said("Convolution"), QStringLiteral("Not started"));
    QCOMPARE(said("Final Exam"), QStringLiteral("Not started"));
    // Behind the final exam, which was not passed.
    QCOMPARE(said("Slides"), QStringLiteral("Locked"));
    QCOMPARE(said("Wrap-up"), QStringLiteral("Locked"));

    // The marks: one per state, the lock not the error icon.
    const auto mark = [&](const char* name) {
        // Compared as images and not by cache key, so marks count as different only when they look
        // different.
        return w.Row(name)->MarkLabel()->pixmap(Qt::ReturnByValue).toImage();
    };
    QVERIFY(!mark("Slides").isNull());
    QVERIFY(mark("Slides") != mark("Final Exam"));
    QVERIFY(mark("Slides") != IconFor(QStringLiteral("error")).toImage());
    QVERIFY(mark("Narration") != mark("Final Exam"));
    QVERIFY(mark("Narration") != mark("Checkpoint"));
    QVERIFY(mark("Welcome") != mark("Final Exam"));
    QCOMPARE(mark("Slides"), mark("Wrap-up"));
    QCOMPARE(w.Row("Welcome")->MarkLabel()->toolTip(), QStringLiteral("In progress, 40 %"));

    // Chapter One: Narration, Reading and the passed Checkpoint of its rows are done.
    WSegment* one = w.Segment("Chapter One");
    QVERIFY(one);
    const int inOne = one->Rows().size();
    // At least one row must be left undone, or "3 of 3" would not tell a count of finished rows
    // from a count of all.
    QVERIFY(inOne > 3);
    QCOMPARE(one->Head()->CountLabel()->text(), QStringLiteral("3 of %1 done").arg(inOne));
    QAccessibleInterface* head = QAccessible::queryAccessibleInterface(one->Head());
    QVERIFY(head);
    QCOMPARE(head->text(QAccessible::Description),
             QStringLiteral("3 of %1 done\nBasics of Signals").arg(inOne));
    const int rows = w.page->Rows().size();
    // Integer division: with the page's 9 rows, 300 / 9 gives 33. Welcome is merely in progress
    // and adds nothing, not even its 40 %.
    QCOMPARE(w.page->Percent(), 100 * 3 / rows);

    // Passing the final exam opens what it gated; Welcome played to its end is done.
    w.page->PassExam(qobject_cast<WExam*>(w.Row("Final Exam")));
    QCOMPARE(said("Final Exam"), QStringLiteral("Passed"));
    QCOMPARE(said("Slides"), QStringLiteral("Not started"));
    QCOMPARE(mark("Slides"), mark("Convolution"));
    // Adds the rest to the bits already set for the first 124 s, so that all 62 stretches are
    // played.
    Progress::MarkPlayed(welcome, 307, 124, 307);
    w.Row("Welcome")->SetPlayed(welcome);
    QCOMPARE(said("Welcome"), QStringLiteral("Completed\nStart here"));
    // Done are now Narration, Reading, Checkpoint, Final Exam and Welcome: 500 / 9 gives 55. The
    // call counts the rows afresh and returns the new share.
    QCOMPARE(w.page->RefreshProgress(), 100 * 5 / rows);

    // A page filled again reads the same from the library.
    w.page->Fill(QDir("/c"), record.info, record.content, record.user);
    // SetPlayed changed the row and not the library, so the new rows read the 25 stretches stored
    // at the start of the test.
    QCOMPARE(said("Welcome"), QStringLiteral("In progress, 40 %\nStart here"));
}

QTEST_MAIN(TestCourse)
#include "tst_course.moc"
