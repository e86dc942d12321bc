// The courses list and its rows on real widgets (offscreen platform) over a real
// SQLite library: order, texts, search, the context menu and its dialogs, deleting
// files and courses, changing the storage location, and what a screen reader sees.
#include "LibraryFixture.h"
#include "app/Branding.h"
#include "app/Config.h"
#include "app/WDialog.h"
#include "controls/BButton.h"
#include "library/LibraryRules.h"
#include "library/RichText.h"
#include "library/SCourses.h"
#include "library/WAction.h"
#include "library/WCourse.h"
#include "progress/ProgressStore.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace {

// Both names count as a course's own media: 24 hexadecimal digits, without and with an L before
// the extension. deleteFilesRemovesOnlyItsOwn expects both to be deleted while notes.txt stays.
const QString kMedia = QStringLiteral("0123456789abcdef01234567.mova");
const QString kMediaL = QStringLiteral("0123456789abcdef01234567L.mova");

// Creates the missing parent folders first, so a name such as data/pic.webp needs no data folder
// beforehand. One byte is enough because the tests check only whether a file exists, never what is
// in it.
void MakeFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// The message and the button texts of a row's open dialog.
struct DialogView {
    // Null when no dialog is open, and it turns null again by itself once the dialog is deleted.
    // Tests rely on that to wait until a closed dialog is really gone.
    QPointer<WDialog> dialog;
    QString message;
    QStringList buttons;
    // Searches the live dialog by exact button text, and gives nullptr when no button matches. It
    // goes through the dialog pointer, so check that view.dialog is set before calling it.
    QPushButton* Button(const QString& text) const {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
};
// Searches all descendants of the owner, so it finds a dialog only if the row is its ancestor.
// Hidden dialogs are skipped, because one that was just closed may still wait for its deletion.
// The texts are a snapshot taken at the call; only the dialog pointer follows later changes.
DialogView OpenDialog(QWidget* owner) {
    DialogView view;
    const QList<WDialog*> dialogs = owner->findChildren<WDialog*>();
    for (WDialog* d : dialogs)
        if (d->isVisible()) view.dialog = d;
    if (!view.dialog) return view;
    // The message is recognised as the visible label without an object name. Giving that label a
    // name, or adding another visible nameless one to the dialog, changes what the tests read
    // here.
    for (QLabel* l : view.dialog->findChildren<QLabel*>())
        if (l->isVisible() && l->objectName().isEmpty()) view.message = l->text();
    // The texts keep the order in which the buttons are found, and the tests compare the whole
    // list, so an extra, missing or reordered button fails them.
    for (QPushButton* b : view.dialog->findChildren<QPushButton*>())
        view.buttons << b->text();
    return view;
}

// Receives the addresses the list hands to the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this slot by its name, given as the string "Open". Renaming it would
    // still compile, but the addresses would no longer arrive.
    void Open(const QUrl& url) { urls << url; }
};

// The main window stand-in: a top-level widget holding the page.
struct ListWindow {
    // Owns the page through the parent-child relation, so the raw page pointer below needs no
    // delete and is valid as long as this struct.
    QWidget window;
    SCourses* page;
    QList<QSqlError> errors;
    ListWindow() {
        // The error handler only records each error, so a test can check both how many came and of
        // which type. The lambda keeps this pointer, so the struct has to stay where it was made.
        page = new SCourses(
            &window,
            [this](const QSqlError& e) {
                errors << e;
                return true;
            },
            &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(page);
        window.resize(350, 700);
        // A widget counts as visible only when its ancestors are shown too. Showing the window
        // before a test calls Load makes page->isVisible() tell about the page itself.
        window.show();
    }
    // value() gives nullptr for an index out of range instead of asserting.
    WCourse* Row(int i) const { return page->Rows().value(i); }
    QStringList Names() const {
        QStringList names;
        for (WCourse* r : page->Rows())
            names << r->VisibleName();
        return names;
    }
    // Asks isHidden rather than isVisible because it reflects the row's own state: a row passing
    // the filter still counts when something above it, such as the scroll area, is hidden.
    QStringList VisibleNames() const {
        QStringList names;
        for (WCourse* r : page->Rows())
            if (!r->isHidden()) names << r->VisibleName();
        return names;
    }
};

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. initTestCase runs once,
// init before each test, and a slot ending in _data supplies the rows for the test of the same
// name.
class TestCourses : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void listedByLastOpening();
    void emptyLibraryStaysHidden();
    void failingQueryGoesToTheErrorHandler();
    void rowTexts();
    void search_data();
    void search();
    void typedCapitalsMatchNameAndDescription();
    void clickOpensTheCourse();
    void disabledRowIgnoresClicks();
    void menuEntriesInOrder();
    void confirmationTexts_data();
    void confirmationTexts();
    void deleteCourseRebuildsAfterTheMenu();
    void deleteFilesRemovesOnlyItsOwn();
    void deleteFilesRefused_data();
    void deleteFilesRefused();
    void changeStorageLocation_data();
    void changeStorageLocation();
    void showStorageLocationFallsBackToCopy();
    void supportPageAddress();
    void screenReaderSeesRowsAndControls();
    void shareDone();
    void largeLibraryIsMadeInSteps();
    void newLoadStopsTheSteps();
    void descriptionHeightMatchesALabel_data();
    void descriptionHeightMatchesALabel();

private:
    // A member rather than a local of initTestCase, so that the catalogue lives as long as the
    // tests that compare English texts.
    EnglishCatalogue english;
    std::unique_ptr<LibraryFixture> lib;
    QString home;
};

// Sets what the expected texts depend on: the English catalogue for menus and dialogs,
// left-to-right for the U+200E mark rowTexts expects in front of a name, and the site address for
// the link in supportPageAddress.
void TestCourses::initTestCase() {
    QVERIFY(english.Install());
    Config::Get().ltr = true;
    SiteAddress = QStringLiteral("example.org/en");
}

// Runs before each test and again for each data row, so no test sees another's courses. The old
// library has to go first: a plain assignment would build the new one while the old one still held
// the default connection.
void TestCourses::init() {
    lib.reset(); // one default connection at a time
    lib = std::make_unique<LibraryFixture>();
    QVERIFY(lib->Ok());
    // The home folder the refusals compare against is a scratch folder of its own.
    home = lib->ScratchHome();
    QVERIFY(!home.isEmpty());
}

// Orphan has the highest opening time, 99, but its group was never added. It would be first if it
// were listed, so its absence shows that courses without a known group are left out. The others
// are added out of order, which rules out insertion order as the sorting.
void TestCourses::listedByLastOpening() {
    QVERIFY(lib->AddGroup("g1"));
    QVERIFY(lib->AddGroup("g2"));
    QVERIFY(lib->AddCourse("g1", "a", "Old", "", "/p/a", 10));
    QVERIFY(lib->AddCourse("g2", "b", "Newest", "", "/p/b", 30));
    QVERIFY(lib->AddCourse("nogroup", "c", "Orphan", "", "/p/c", 99));
    QVERIFY(lib->AddCourse("g1", "d", "Middle", "", "/p/d", 20));
    ListWindow w;
    QVERIFY(w.page->Load());
    QCOMPARE(w.Names(), (QStringList{"Newest", "Middle", "Old"}));
    QVERIFY(w.page->isVisible());
    QVERIFY(w.page->isEnabled());
    QVERIFY(w.errors.isEmpty());
    // Content: margins and spacing 15, the rows then a stretch.
    auto* box = qobject_cast<QVBoxLayout*>(w.page->Content()->layout());
    QVERIFY(box);
    QCOMPARE(box->spacing(), 15);
    QCOMPARE(box->contentsMargins(), QMargins(15, 15, 15, 15));
    // Three rows plus the stretch make four items, so the stretch has index 3. It takes up the
    // spare height below the last row.
    QCOMPARE(box->count(), 4);
    QVERIFY(box->itemAt(3)->spacerItem());

    // Opening a course moves it to the top at the next load.
    QVERIFY(lib->Exec(QStringLiteral("UPDATE courses SET last = 40 WHERE cid = x'61'")));
    // The byte 61 in the update is the id "a", so Old now has 40 against 30 and 20. The pointer
    // watches the first content widget, which the second Load replaces. Its deletion may wait for
    // the event loop, hence the retrying check at the end.
    QPointer<QWidget> oldContent = w.page->Content();
    QVERIFY(w.page->Load());
    QCOMPARE(w.Names(), (QStringList{"Old", "Newest", "Middle"}));
    QTRY_VERIFY(oldContent.isNull()); // the previous rows are released
}

// The library has a course, but none in a known group. Load then returns false and hides the page
// without reporting an error: having nothing to list is a normal result, unlike the failing query
// in the next test.
void TestCourses::emptyLibraryStaysHidden() {
    QVERIFY(lib->AddCourse("nogroup", "c", "Orphan", "", "/p/c", 1));
    ListWindow w;
    QVERIFY(!w.page->Load());
    QVERIFY(w.page->isHidden());
    QVERIFY(w.page->Rows().isEmpty());
    QVERIFY(w.errors.isEmpty());
}

void TestCourses::failingQueryGoesToTheErrorHandler() {
    QVERIFY(lib->AddGroup("g"));
    QVERIFY(lib->AddCourse("g", "c", "One", "", "/p", 1));
    // The course query reads this table, so without it the statement itself fails. Load has to
    // return false as it does for an empty library, but this time with exactly one error handed
    // on.
    QVERIFY(lib->Exec(QStringLiteral("DROP TABLE licenses")));
    ListWindow w;
    QVERIFY(!w.page->Load());
    QVERIFY(w.page->isHidden());
    QCOMPARE(w.errors.size(), 1);
    QCOMPARE(w.errors.front().type(), QSqlError::StatementError);
}

void TestCourses::rowTexts() {
    QVERIFY(lib->AddGroup("g"));
    // Five characters repeated 400 times make 2000, far more than a row shows, so the visible name
    // has to be shorter than the stored one.
    const QString longName = QStringLiteral("Long ").repeated(400);
    QVERIFY(lib->AddCourse("g", "a", "Linear ALGEBRA", "<p>Matrices &amp; <b>Vectors</b></p>", "/p/a", 2));
    QVERIFY(lib->AddCourse("g", "b", longName, "", "/p/b", 1));
    ListWindow w;
    QVERIFY(w.page->Load());
    WCourse* row = w.Row(0);
    QCOMPARE(row->objectName(), QStringLiteral("course"));
    QCOMPARE(row->NameLabel()->objectName(), QStringLiteral("name"));
    QCOMPARE(row->NameLabel()->text(), QStringLiteral("\u200ELinear ALGEBRA"));
    QCOMPARE(row->NameLabel()->toolTip(), QStringLiteral("linear algebra"));
    QCOMPARE(row->NameLabel()->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(row->DescriptionLabel()->objectName(), QStringLiteral("desc"));
    QCOMPARE(
        row->DescriptionLabel()->text(),
        QStringLiteral("<div style='line-height: 1.1;'>\u200E<p>Matrices &amp; <b>Vectors</b></p></div>"));
    QCOMPARE(row->DescriptionLabel()->textFormat(), Qt::RichText);
    QVERIFY(row->DescriptionLabel()->wordWrap());
    QVERIFY(row->DescriptionLabel()->openExternalLinks());
    // The text kept for searching is only lower-cased; tags and entities stay in it. That is why
    // the search test can find a course by a tag name.
    QCOMPARE(row->SearchDescription(), QStringLiteral("<p>matrices &amp; <b>vectors</b></p>"));
    // A long name is cut with an ellipsis; the tool tip keeps all of it.
    const QString shown = w.Row(1)->VisibleName();
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(shown.size() < longName.size());
    QCOMPARE(w.Row(1)->NameLabel()->toolTip(), longName.toLower());
}

void TestCourses::search_data() {
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("visible");
    const QStringList all{"Linear Algebra", "Organic Chemistry", "Physics"};
    QTest::newRow("empty term") << "" << all;
    QTest::newRow("name") << "algebra" << QStringList{"Linear Algebra"};
    QTest::newRow("description only") << "vectors" << QStringList{"Linear Algebra"};
    // Only Organic Chemistry contains this term, in the tag around Carbon.
    QTest::newRow("markup of a description") << "div" << QStringList{"Organic Chemistry"};
    // The letter occurs in the names Chemistry and Physics, and neither in the name nor in the
    // description of Linear Algebra.
    QTest::newRow("several rows") << "y" << QStringList{"Organic Chemistry", "Physics"};
    QTest::newRow("no row") << "zzz" << QStringList{};
}

// Calls Search directly with terms that are already lower case, matching the lower-cased texts the
// rows keep. Capitals typed by a user take the way through the search box, which the next test
// covers.
void TestCourses::search() {
    QFETCH(QString, term);
    QFETCH(QStringList, visible);
    QVERIFY(lib->AddGroup("g"));
    QVERIFY(lib->AddCourse("g", "a", "Linear Algebra", "<p>Matrices and <b>Vectors</b></p>", "/p/a", 3));
    QVERIFY(lib->AddCourse("g", "b", "Organic Chemistry", "<div>Carbon</div>", "/p/b", 2));
    QVERIFY(lib->AddCourse("g", "c", "Physics", "Motion", "/p/c", 1));
    ListWindow w;
    QVERIFY(w.page->Load());
    // Hides all three rows first, so the second search has to bring matching rows back and not
    // just hide the others. With the empty term all three must return.
    w.page->Search(QStringLiteral("zzz")); // a previous filter
    w.page->Search(term);
    QCOMPARE(w.VisibleNames(), visible);
}

// Through the search box: the term is typed with capitals and runs after the delay.
void TestCourses::typedCapitalsMatchNameAndDescription() {
    QVERIFY(lib->AddGroup("g"));
    QVERIFY(lib->AddCourse("g", "a", "Linear Algebra", "", "/p/a", 3));
    QVERIFY(lib->AddCourse("g", "b", "Statistics", "<p>Uses ALGEBRA</p>", "/p/b", 2));
    QVERIFY(lib->AddCourse("g", "c", "Physics", "", "/p/c", 1));
    ListWindow w;
    QVERIFY(w.page->Load());
    w.page->SearchButton()->click();
    QTest::keyClicks(w.page->SearchEdit(), QStringLiteral("ALGEBRA"));
    // Checked right after the last key, before the delay has run out: the filter is still to come,
    // and the list stays hidden until it has been applied.
    QVERIFY(w.page->SearchPending());
    QVERIFY(w.page->ScrollArea()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!w.page->SearchPending(), 3000);
    QVERIFY(w.page->ScrollArea()->isVisible());
    QCOMPARE(w.VisibleNames(), (QStringList{"Linear Algebra", "Statistics"}));
    QCOMPARE(w.page->SearchEdit()->text(), QStringLiteral("ALGEBRA")); // the box keeps what was typed
}

void TestCourses::clickOpensTheCourse() {
    QVERIFY(lib->AddGroup(QByteArray::fromHex("0a0b")));
    // Ids are raw bytes, not text. The signal carries the group id first and the course id second,
    // both unchanged.
    QVERIFY(lib->AddCourse(QByteArray::fromHex("0a0b"), QByteArray::fromHex("0c0d"), "One", "", "/p", 1));
    ListWindow w;
    QVERIFY(w.page->Load());
    QSignalSpy opened(w.page, &SCourses::OpenCourse);
    // A click on the name label reaches the row.
    QTest::mouseClick(w.Row(0)->NameLabel(), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.front().at(0).toByteArray(), QByteArray::fromHex("0a0b"));
    QCOMPARE(opened.front().at(1).toByteArray(), QByteArray::fromHex("0c0d"));
    // The count stays at one: the middle button must not open a course.
    QTest::mouseClick(w.Row(0), Qt::MiddleButton);
    QCOMPARE(opened.size(), 1);
}

void TestCourses::disabledRowIgnoresClicks() {
    QVERIFY(lib->AddGroup("g"));
    QVERIFY(lib->AddCourse("g", "a", "One", "", "/p", 1));
    ListWindow w;
    QVERIFY(w.page->Load());
    QSignalSpy opened(w.page, &SCourses::OpenCourse);
    bool menuShown = false;
    // Records a menu if one appears and closes it at once, since an open menu would otherwise hold
    // the test in its event loop.
    const WhenShown<QMenu> watch(
        [&](QMenu* menu) {
            menuShown = true;
            menu->close();
        },
        true);
    // Deactivating both hides the page and disables its rows, and the row has to refuse input on
    // its own account, as the direct events below show.
    w.page->Deactivate();
    QVERIFY(w.page->isHidden());
    QVERIFY(!w.Row(0)->isEnabled());
    // Delivered straight to the row, as a pending event would be.
    QMouseEvent left(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent right(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
    // QWidget::event is protected while QObject::event is public, so the cast makes the call
    // possible; being virtual, it still reaches the row's own handler. A false result means the
    // row did not handle the event.
    QVERIFY(!static_cast<QObject*>(w.Row(0))->event(&left));
    QVERIFY(!static_cast<QObject*>(w.Row(0))->event(&right));
    // Leaves time for a menu that would be opened from the event loop to show up.
    QTest::qWait(100);
    QVERIFY(!menuShown);
    QCOMPARE(opened.size(), 0);
}

void TestCourses::menuEntriesInOrder() {
    QVERIFY(lib->AddGroup("g"));
    QVERIFY(lib->AddCourse("g", "a", "One", "", lib->Path("course"), 1));
    ListWindow w;
    QVERIFY(w.page->Load());
    QStringList entries;
    bool labels = true;
    // The menu runs inside the right click below, which returns only after the menu has closed.
    // The watch must therefore be in place before the click, and the entries can be compared
    // straight after it.
    const WhenShown<QMenu> watch(
        [&](QMenu* menu) {
            for (QAction* a : menu->actions()) {
                auto* entry = qobject_cast<WAction*>(a);
                // Stays true only if each entry is a WAction whose label is visible and a direct
                // child of the menu. A plain action makes it false, but its text is still
                // recorded, so the order can be compared.
                labels = labels && entry && entry->Label()->isVisible() && entry->Label()->parent() == menu;
                entries << (entry ? entry->Label()->text() : a->text());
            }
            menu->close();
        },
        true);
    QTest::mouseClick(w.Row(0), Qt::RightButton, {}, QPoint(4, 4));
    QCOMPARE(entries, (QStringList{"Package Support Page", "Show Storage Location", "Change Storage Location",
                                   "Delete Files", "Delete Course"}));
    QVERIFY(labels);
}

// The first column is the position in the menu, counted from 0: 3 is Delete Files and 4 is Delete
// Course. A change in the order checked by menuEntriesInOrder has to be carried over here and to
// deleteCourseRebuildsAfterTheMenu.
void TestCourses::confirmationTexts_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("Delete Files")
        << 3
        << "Are you sure you want to delete the files of “Linear ALGEBRA”?<br>Only this course's "
           "video and audio files and its data folder are deleted. The folder itself is "
           "removed only when nothing else is left in it."
        << QStringList{"Cancel", "Delete Files"};
    QTest::newRow("Delete Course")
        << 4
        << "Deleting the course will not delete its files. Are you sure you want to delete “Linear ALGEBRA”?"
        << QStringList{"Cancel", "Delete Course"};
}

// Both questions name the course as it is written; Cancel leaves files and course alone.
void TestCourses::confirmationTexts() {
    QFETCH(int, entry);
    QFETCH(QString, message);
    QFETCH(QStringList, buttons);
    const QString folder = lib->Path(QStringLiteral("course"));
    MakeFile(folder + QLatin1Char('/') + kMedia);
    QVERIFY(lib->AddGroup("g"));
    QVERIFY(lib->AddCourse("g", "a", "Linear ALGEBRA", "", folder, 1));
    ListWindow w;
    QVERIFY(w.page->Load());
    WCourse* row = w.Row(0);
    const WhenShown<QMenu> watch(
        [entry](QMenu* menu) {
            QAction* action = menu->actions().at(entry);
            // Clicks the middle of the entry in the menu, as a user would, instead of triggering
            // the action, so the menu closes by itself and the right click returns.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        },
        true);
    QTest::mouseClick(row, Qt::RightButton, {}, QPoint(4, 4));
    // The question is still open after the right click has returned, so asking it does not block.
    // That is what lets the test read it and press its buttons from here.
    const DialogView view = OpenDialog(row);
    QVERIFY(view.dialog);
    QCOMPARE(view.message, QStringLiteral("<div>") + message + QStringLiteral("</div>"));
    QCOMPARE(view.buttons, buttons);
    view.Button(QStringLiteral("Cancel"))->click();
    QTRY_VERIFY(view.dialog.isNull());
    QVERIFY(QFile::exists(folder + QLatin1Char('/') + kMedia));
    QCOMPARE(lib->Value(QStringLiteral("SELECT COUNT(*) FROM courses")).toInt(), 1);
    QCOMPARE(w.page->Rows().size(), 1);
}

void TestCourses::deleteCourseRebuildsAfterTheMenu() {
    QVERIFY(lib->AddGroup("g"));
    QVERIFY(lib->AddCourse("g", "a", "First", "", "/p/a", 3));
    QVERIFY(lib->AddCourse("g", "b", "Second", "", "/p/b", 2));
    QVERIFY(lib->AddCourse("g", "c", "Third", "", "/p/c", 1));
    ListWindow w;
    // The panel's wiring: a deleted course rebuilds the list.
    int rebuilds = 0;
    // The handler calls Load, which replaces all rows, including the one whose dialog sent the
    // request. The signal therefore has to come from the event loop, after the button's click has
    // finished.
    connect(w.page, &SCourses::CourseDeleted, w.page, [&] {
        ++rebuilds;
        w.page->Load();
    });
    QVERIFY(w.page->Load());
    // Must be a guarded pointer: the test checks that the row is alive right after the click and
    // deleted after the rebuild. The dialog is a descendant of the row, so deleting the row during
    // the click would take away the button still handling it.
    QPointer<WCourse> row = w.Row(1);
    bool menuReturned = false;
    const WhenShown<QMenu> watch(
        [](QMenu* menu) {
            QAction* action = menu->actions().at(4);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        },
        true);
    QTest::mouseClick(row, Qt::RightButton, {}, QPoint(4, 4));
    menuReturned = true;
    QVERIFY(menuReturned);
    const DialogView view = OpenDialog(row);
    QVERIFY(view.dialog);
    view.Button(QStringLiteral("Delete Course"))->click();
    // The course is gone from the database at once, but the rows are rebuilt only
    // from the event loop: the row whose dialog ran is still there.
    QCOMPARE(lib->Value(QStringLiteral("SELECT COUNT(*) FROM courses")).toInt(), 2);
    QCOMPARE(rebuilds, 0);
    QVERIFY(!row.isNull());
    QCOMPARE(w.Names(), (QStringList{"First", "Second", "Third"}));
    QTRY_COMPARE(rebuilds, 1);
    QCOMPARE(w.Names(), (QStringList{"First", "Third"}));
    QTRY_VERIFY(row.isNull());
    // Deleting one of the three courses leaves the licenses table with its one row, while two
    // courses of that group remain.
    QCOMPARE(lib->Value(QStringLiteral("SELECT COUNT(*) FROM licenses")).toInt(), 1);
}

void TestCourses::deleteFilesRemovesOnlyItsOwn() {
    const QString folder = lib->Path(QStringLiteral("course"));
    // The first three belong to the course: both forms of the media name and a file in its data
    // folder. The text file is foreign and must keep the folder from being removed.
    for (const QString& f : {kMedia, kMediaL, QStringLiteral("data/pic.webp"), QStringLiteral("notes.txt")})
        MakeFile(folder + QLatin1Char('/') + f);
    QVERIFY(lib->AddGroup("g"));
    QVERIFY(lib->AddCourse("g", "a", "One", "", folder, 1));
    ListWindow w;
    QVERIFY(w.page->Load());
    WCourse* row = w.Row(0);
    row->AskDeleteFiles();
    const DialogView view = OpenDialog(row);
    QVERIFY(view.dialog);
    view.Button(QStringLiteral("Delete Files"))->click();
    // AllEntries lists folders as well, so a data folder left behind would fail the comparison.
    // There is no waiting, so the files have to be gone when the click returns.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"notes.txt"});
    // The course stays in the list and in the library.
    QCOMPARE(lib->Value(QStringLiteral("SELECT COUNT(*) FROM courses")).toInt(), 1);
    // Lets the event loop run, so that a change to the list queued by the deletion would show
    // before the rows are counted.
    QTest::qWait(20);
    QCOMPARE(w.page->Rows().size(), 1);

    // Once the other file is gone too, the folder goes with the course's files; a
    // folder that no longer exists is then nothing to do.
    QVERIFY(QFile::remove(folder + QStringLiteral("/notes.txt")));
    MakeFile(folder + QLatin1Char('/') + kMedia);
    // The first pass deletes the media file and then the emptied folder. The second finds no
    // folder at all, yet still asks and has to finish without recreating anything.
    for (int pass = 0; pass < 2; ++pass) {
        row->AskDeleteFiles();
        const DialogView again = OpenDialog(row);
        QVERIFY(again.dialog);
        again.Button(QStringLiteral("Delete Files"))->click();
        QTRY_VERIFY(again.dialog.isNull());
        QVERIFY(!QDir(folder).exists());
    }
}

// The marks are replaced in the test itself, because both folders are known only after init has
// built the library.
void TestCourses::deleteFilesRefused_data() {
    QTest::addColumn<QString>("path"); // "~" is the home folder, "@" the scratch folder
    QTest::newRow("empty") << "";
    QTest::newRow("relative") << "course";
    QTest::newRow("root") << "/";
    QTest::newRow("home") << "~";
    // The folder course exists in home, so this path leads back to home itself. Comparing the
    // plain strings would not notice; the path has to be resolved first.
    QTest::newRow("home through dot-dot") << "~/course/..";
    // The link has a path of its own outside home, so it is recognised only by following it to its
    // target.
    QTest::newRow("a link to home") << "@/homelink";
}

// No confirmation is offered for a folder that is not the course's own; every file
// stays where it is.
void TestCourses::deleteFilesRefused() {
    QFETCH(QString, path);
    // These lie in home and in home/course and have the names a deletion looks for. If one of the
    // paths were accepted, files would really disappear and the last loop would name the first one
    // missing.
    const QStringList files{kMedia, kMediaL, "data/pic.webp", "course/" + kMedia, "course/data/x.webp"};
    for (const QString& f : files)
        MakeFile(home + QLatin1Char('/') + f);
    QVERIFY(QFile::link(home, lib->Path(QStringLiteral("homelink"))));
    path.replace(QLatin1Char('~'), home).replace(QLatin1Char('@'), lib->Root());
    QVERIFY(lib->AddGroup("g"));
    QVERIFY(lib->AddCourse("g", "a", "One", "", path, 1));
    // The current folder belongs to the whole process, so it is remembered here and put back after
    // the dialog has closed.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(home)); // relative and empty paths would land here
    ListWindow w;
    QVERIFY(w.page->Load());
    WCourse* row = w.Row(0);
    row->AskDeleteFiles();
    const DialogView view = OpenDialog(row);
    QVERIFY(view.dialog);
    // A single Close button means that nothing in the dialog can start the deletion.
    QCOMPARE(view.buttons, QStringList{"Close"});
    QVERIFY2(view.message.startsWith(QStringLiteral("<div>No files were deleted: “") + path.toHtmlEscaped() +
                                     QStringLiteral("” is not a folder of this course")),
             qPrintable(view.message));
    view.Button(QStringLiteral("Close"))->click();
    QTRY_VERIFY(view.dialog.isNull());
    QDir::setCurrent(previous);
    for (const QString& f : files)
        QVERIFY2(QFile::exists(home + QLatin1Char('/') + f), qPrintable(f));
}

void TestCourses::changeStorageLocation_data() {
    QTest::addColumn<QString>("answer"); // what the chooser gets
    QTest::addColumn<bool>("blockUpdate");
    QTest::addColumn<bool>("changed");
    QTest::newRow("cancelled") << "cancel" << false << false;
    QTest::newRow("a folder chosen") << "choose" << false << true;
    QTest::newRow("the update fails") << "choose" << true << false;
}

void TestCourses::changeStorageLocation() {
    QFETCH(QString, answer);
    QFETCH(bool, blockUpdate);
    QFETCH(bool, changed);
    const QString oldFolder = lib->Path(QStringLiteral("old"));
    const QString newFolder = lib->Path(QStringLiteral("new"));
    MakeFile(oldFolder + QLatin1Char('/') + kMedia);
    QVERIFY(QDir().mkpath(newFolder));
    QVERIFY(lib->AddGroup("g"));
    QVERIFY(lib->AddCourse("g", "a", "One", "", oldFolder, 1));
    // The trigger aborts only updates of the path column, so the course can still be read and
    // listed. It creates the case where a folder is chosen but cannot be stored.
    if (blockUpdate)
        QVERIFY(lib->Exec(QStringLiteral("CREATE TRIGGER keep BEFORE UPDATE OF path ON courses "
                                         "BEGIN SELECT RAISE(ABORT, 'read-only'); END")));
    ListWindow w;
    QVERIFY(w.page->Load());
    WCourse* row = w.Row(0);
    QString title, start;
    bool dirsOnly = false;
    // The chooser runs inside ChangeStorageLocation, so it has to be answered from this callback.
    // What it looked like is copied out, to be checked after the call has returned.
    const WhenShown<QFileDialog> watch(
        [&](QFileDialog* chooser) {
            title = chooser->windowTitle();
            start = chooser->directory().absolutePath();
            // Folders only: no file mode, and only folders listed.
            dirsOnly = chooser->fileMode() != QFileDialog::AnyFile &&
                       chooser->fileMode() != QFileDialog::ExistingFile &&
                       chooser->fileMode() != QFileDialog::ExistingFiles &&
                       chooser->testOption(QFileDialog::ShowDirsOnly);
            if (answer == QLatin1String("cancel")) {
                chooser->reject();
            } else {
                chooser->setDirectory(newFolder);
                // QFileDialog::accept is protected while QDialog::accept is public; the cast
                // allows the call, and as a virtual it still runs the file dialog's version.
                static_cast<QDialog*>(chooser)->accept();
            }
        },
        false);
    row->ChangeStorageLocation();
    QCOMPARE(title, QStringLiteral("Choose New Location"));
    QCOMPARE(start, oldFolder);
    QVERIFY(dirsOnly);
    const QString expected = changed ? newFolder : oldFolder;
    // The row and the database have to agree in all three cases: when the update fails, the row
    // keeps the old folder too. cleanPath removes differences such as a trailing slash, so only
    // the folder itself is compared.
    QCOMPARE(QDir::cleanPath(row->Path()), expected);
    QCOMPARE(QDir::cleanPath(lib->Value(QStringLiteral("SELECT path FROM courses")).toString()), expected);
    // The files are not moved, and the list is not reloaded.
    QVERIFY(QFile::exists(oldFolder + QLatin1Char('/') + kMedia));
    // The same row object is still in the list, so the change was made in place.
    QCOMPARE(w.Row(0), row);
}

void TestCourses::showStorageLocationFallsBackToCopy() {
    // The offscreen platform opens no folders: the refusal shows the path to copy.
    const QString folder = lib->Path(QStringLiteral("a <b> & c"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(lib->AddGroup("g"));
    QVERIFY(lib->AddCourse("g", "a", "One", "", folder, 1));
    ListWindow w;
    QVERIFY(w.page->Load());
    WCourse* row = w.Row(0);
    // Emptied first, so that the check after Copy cannot pass on text left from before.
    QApplication::clipboard()->clear();
    row->ShowStorageLocation();
    const DialogView view = OpenDialog(row);
    QVERIFY(view.dialog);
    QCOMPARE(view.buttons, QStringList{"Copy"});
    // The folder name has characters with a meaning in rich text, so the dialog shows it escaped.
    // The clipboard must get the path unescaped, or it could not be pasted as a path.
    QCOMPARE(view.message, QStringLiteral("<div>") + folder.toHtmlEscaped() + QStringLiteral("</div>"));
    view.Button(QStringLiteral("Copy"))->click();
    QCOMPARE(QApplication::clipboard()->text(), folder);
    QTRY_VERIFY(view.dialog.isNull());

    // A desktop that opens it shows no dialog.
    UrlRecorder recorder;
    // While set, this handler gets the file addresses instead of the desktop. It is removed right
    // after the call, before the recorder goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "Open");
    row->ShowStorageLocation();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    QVERIFY(!OpenDialog(row).dialog);
}

void TestCourses::supportPageAddress() {
    QVERIFY(lib->AddGroup(QByteArray::fromHex("5eed01")));
    QVERIFY(lib->AddCourse(QByteArray::fromHex("5eed01"), QByteArray::fromHex("ABCDEF"), "One", "", "/p", 1));
    ListWindow w;
    QVERIFY(w.page->Load());
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "Open");
    w.Row(0)->OpenSupportPage();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // Both ids appear as lower-case hexadecimal after the site address: the bytes AB CD EF become
    // abcdef. The group comes before the course.
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/en/5eed01/abcdef"))});
}

void TestCourses::screenReaderSeesRowsAndControls() {
    QVERIFY(lib->AddGroup("g"));
    QVERIFY(lib->AddCourse("g", "a", "Linear ALGEBRA", "<p>Matrices <b>first</b></p>", "/p/a", 2));
    QVERIFY(lib->AddCourse("g", "b", "Physics", "", "/p/b", 1));
    ListWindow w;
    QVERIFY(w.page->Load());
    QSignalSpy opened(w.page, &SCourses::OpenCourse);

    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(w.Row(0));
    QVERIFY(row);
    QCOMPARE(row->role(), QAccessible::ListItem);
    QCOMPARE(row->text(QAccessible::Name), QStringLiteral("Linear ALGEBRA"));
    // The share done first, then the description.
    QCOMPARE(row->text(QAccessible::Description), QStringLiteral("0 %\nMatrices first"));
    QAccessibleActionInterface* actions = row->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Pressing through the accessible interface has to emit the same signal as a left click, with
    // the course id as the second argument.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.front().at(1).toByteArray(), QByteArray("a"));
    // The row's context menu is an action too, as it is for a right click.
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    int menuEntries = 0;
    {
        const WhenShown<QMenu> watch(
            [&](QMenu* menu) {
                menuEntries = menu->actions().size();
                menu->close();
            },
            true);
        // Returns only after the menu has closed, so the watch above has to exist first and the
        // count is ready afterwards.
        actions->doAction(QAccessibleActionInterface::showMenuAction());
    }
    QCOMPARE(menuEntries, 5);

    // The rows are found under the page as a screen reader walks it.
    QAccessibleInterface* content = QAccessible::queryAccessibleInterface(w.page->Content());
    QVERIFY(content);
    QStringList names;
    // The content may have children that are not rows, so only those with the list item role are
    // collected.
    for (int i = 0; i < content->childCount(); ++i)
        if (content->child(i)->role() == QAccessible::ListItem)
            names << content->child(i)->text(QAccessible::Name);
    QCOMPARE(names, (QStringList{"Linear ALGEBRA", "Physics"}));

    // Every control of the header has a name.
    const auto name = [](QObject* o) {
        return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name);
    };
    QCOMPARE(name(w.page->SearchEdit()), QStringLiteral("Search"));
    QCOMPARE(name(w.page->SearchButton()), QStringLiteral("Search"));
    QCOMPARE(name(w.page->CloseSearchButton()), QStringLiteral("Close Search"));
    QCOMPARE(name(w.page->DownloadsButton()), QStringLiteral("Scheduled Downloads"));
    QCOMPARE(name(w.page->SettingsButton()), QStringLiteral("Settings"));

    // A disabled row opens nothing from the reader either.
    w.Row(1)->setEnabled(false);
    QAccessible::queryAccessibleInterface(w.Row(1))->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    // Still the one opening from the first row: the action on the disabled row added none.
    QCOMPARE(opened.size(), 1);
}

// The first rows come at once, the rest from the event loop; a search made in
// between holds for the rows that come later, and every row ends up laid out in
// list order.
void TestCourses::largeLibraryIsMadeInSteps() {
    QVERIFY(lib->AddGroup("g"));
    // The first rows, one full step and five more, so the rest takes more than one step.
    const int count = int(SCourses::kFirstRows + SCourses::kRowsPerStep + 5);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Padded to three digits, so 7 gives Course 007. The search for "course 06" then matches
        // 060 to 069 and not number 6.
        names << QStringLiteral("Course %1").arg(i, 3, 10, QLatin1Char('0'));
        // The opening time falls as the number rises, so the list order is the order of names.
        QVERIFY(lib->AddCourse("g", QByteArray::number(i), names.last(), "", "/p", 10000 - i));
    }
    ListWindow w;
    QVERIFY(w.page->Load());
    QCOMPARE(w.page->Rows().size(), int(SCourses::kFirstRows));
    QVERIFY(w.page->Building());
    QVERIFY(w.page->isVisible());
    const QString term = QStringLiteral("course 06"); // 060 to 069, all made later
    w.page->Search(term);
    QTRY_VERIFY(!w.page->Building());
    QCOMPARE(w.Names(), names);
    QCOMPARE(w.VisibleNames(), names.filter(QStringLiteral("Course 06")));
    w.page->Search(QString());
    QCOMPARE(w.VisibleNames(), names);
    // Laid out one under the other, in list order.
    QTRY_VERIFY(w.Row(count - 1)->y() > 0);
    for (int i = 1; i < count; ++i)
        QVERIFY2(w.Row(i)->y() >= w.Row(i - 1)->y() + w.Row(i - 1)->height(), qPrintable(QString::number(i)));
    auto* box = qobject_cast<QVBoxLayout*>(w.page->Content()->layout());
    // The rows made later have to go in before the stretch: it is still the last item, with all
    // rows ahead of it.
    QCOMPARE(box->count(), count + 1);
    QVERIFY(box->itemAt(count)->spacerItem());
}

void TestCourses::newLoadStopsTheSteps() {
    QVERIFY(lib->AddGroup("g"));
    const int count = int(SCourses::kFirstRows + SCourses::kRowsPerStep + 10);
    // The opening time equals the number, so the highest number is listed first. Deleting the
    // times below 10 later removes exactly Course 0 to Course 9 and makes Course 10 the last one.
    for (int i = 0; i < count; ++i)
        QVERIFY(lib->AddCourse("g", QByteArray::number(i), QStringLiteral("Course %1").arg(i), "", "/p", i));
    ListWindow w;
    QVERIFY(w.page->Load());
    QVERIFY(w.page->Building());
    QVERIFY(lib->Exec(QStringLiteral("DELETE FROM courses WHERE last < 10")));
    // Comes while the first load still has rows to make. If its steps went on, rows of the old
    // list would be added to the new one and the count would be too high.
    QVERIFY(w.page->Load());
    QTRY_VERIFY(!w.page->Building());
    // Gives a step left over from the first load the chance to run before the rows are counted.
    QTest::qWait(50);
    QCOMPARE(w.page->Rows().size(), count - 10);
    QCOMPARE(w.Names().first(), QStringLiteral("Course %1").arg(count - 1));
    QCOMPARE(w.Names().last(), QStringLiteral("Course 10"));
}

void TestCourses::descriptionHeightMatchesALabel_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("width");
    const QString paragraph =
        QStringLiteral("Matrices, vectors and the linear maps between them, with worked "
                       "examples and a final exam at the end of every chapter.");
    QTest::newRow("one line") << "Short" << 318;
    QTest::newRow("a wrapped paragraph") << paragraph << 318;
    QTest::newRow("narrow") << paragraph << 90;
    QTest::newRow("two paragraphs with markup")
        << "<p>" + paragraph + "</p><p><b>Level 3</b>, <i>updated</i> every term.</p>" << 318;
    QTest::newRow("line breaks and a list") << "a<br>b<br><ul><li>one</li><li>two</li></ul>" << 200;
    // There is no space to break at, so this checks that the computed height agrees with the
    // label's where the text does not fit the width.
    QTest::newRow("a word longer than the width")
        << "https://example.org/a/very/long/address/without/spaces" << 120;
    QTest::newRow("right-to-left text")
        << "\u200Fدوره ریاضی برای همه، با تمرین و آزمون پایانی در هر فصل" << 150;
    // This is the form a row really shows: the description with its direction mark inside the
    // wrapper that sets the line height.
    QTest::newRow("in the row's wrapper") << CourseDescriptionHtml(DirectionMark(true), paragraph) << 318;
    QTest::newRow("no description in the row's wrapper")
        << CourseDescriptionHtml(DirectionMark(true), QString()) << 318;
}

// The row's description answers its height for a width as a word-wrapped rich-text
// label would, without laying its own text out.
void TestCourses::descriptionHeightMatchesALabel() {
    QFETCH(QString, html);
    QFETCH(int, width);
    QLabel reference;
    reference.setTextFormat(Qt::RichText);
    reference.setWordWrap(true);
    reference.setText(html);
    // Compares the height calculation alone first, with the same text, font and width. A failure
    // here lies in the calculation; one further down lies in the row's label.
    QCOMPARE(RichTextHeight(html, reference.font(), width), reference.heightForWidth(width));

    QVERIFY(lib->AddGroup("g"));
    QVERIFY(lib->AddCourse("g", "a", "One", html, "/p", 1));
    ListWindow w;
    QVERIFY(w.page->Load());
    QLabel* desc = w.Row(0)->DescriptionLabel();
    // The label in the row may have another font, and its text is the wrapped description, so the
    // reference takes over both before the heights are compared.
    reference.setFont(desc->font());
    reference.setText(desc->text());
    QVERIFY(desc->hasHeightForWidth());
    QCOMPARE(desc->heightForWidth(width), reference.heightForWidth(width));
    // Asks for a second width in between, such as 318, 358 and 318 again, so an answer kept for
    // one width must not be given for another.
    QCOMPARE(desc->heightForWidth(width + 40), reference.heightForWidth(width + 40));
    QCOMPARE(desc->heightForWidth(width), reference.heightForWidth(width)); // from what it keeps
    // Laid out in the list at the height it answers for its width.
    QTRY_COMPARE(desc->height(), desc->heightForWidth(desc->width()));
}

// Each course shows the share done that its progress record keeps: in words, in
// its accessible description and as a thin bar filled that far.
void TestCourses::shareDone() {
    QVERIFY(lib->AddGroup("g"));
    QVERIFY(lib->AddCourse("g", "a", "Linear ALGEBRA", "<p>Matrices</p>", "/p/a", 2));
    QVERIFY(lib->AddCourse("g", "b", "Physics", "", "/p/b", 1));
    // Only the first course gets a record. Physics has none, and that has to read as 0 % rather
    // than as an empty text.
    QVERIFY(ProgressStore::SetCourse("g", "a", {35, QByteArray("item")}));
    ListWindow w;
    QVERIFY(w.page->Load());
    WCourse* algebra = w.Row(0);
    WCourse* physics = w.Row(1);
    QCOMPARE(algebra->ShareLabel()->text(), QStringLiteral("35 %"));
    QCOMPARE(physics->ShareLabel()->text(), QStringLiteral("0 %"));
    QCOMPARE(QAccessible::queryAccessibleInterface(algebra)->text(QAccessible::Description),
             QStringLiteral("35 %\nMatrices"));
    QCOMPARE(QAccessible::queryAccessibleInterface(physics)->text(QAccessible::Description),
             QStringLiteral("0 %"));

    // The bar: filled up to a third of its width, the track after it.
    const QImage bar = algebra->ShareBar()->grab().toImage();
    QVERIFY(bar.width() > 100);
    // With 35 % done, the point at a tenth of the width lies in the filled part and the one at
    // half the width beyond it. The two must differ in colour.
    const QColor filled = bar.pixelColor(bar.width() / 10, 1);
    const QColor track = bar.pixelColor(bar.width() / 2, 1);
    QVERIFY(filled != track);
    const QImage empty = physics->ShareBar()->grab().toImage();
    // Without progress, even the point at a tenth already has the colour of the track.
    QCOMPARE(empty.pixelColor(empty.width() / 10, 1), track);
}

// Supplies main with the QApplication that widgets need. The moc file is included below because
// classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestCourses)
#include "tst_courses.moc"
