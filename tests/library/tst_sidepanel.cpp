// The side panel on real widgets (offscreen platform) over a real SQLite library:
// the panes, the delayed search and the navigation between the pages.
#include "LibraryFixture.h"
#include "app/Config.h"
#include "app/WDialog.h"
#include "controls/BButton.h"
#include "controls/FocusFrame.h"
#include "controls/WLoad.h"
#include "library/RowKeys.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "library/WSegment.h"
#include "library/WSide.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(RowKey)

namespace {

// A searchable page that records the terms its search is run with.
class RecordingPane final : public WSPane {
public:
    QStringList terms;
    void Search(const QString& term) override { terms << term; }
};

QStringList VisibleNames(const SCourses* page) {
    QStringList names;
    for (WCourse* r : page->Rows())
        if (!r->isHidden()) names << r->VisibleName();
    return names;
}

// The main window stand-in with the panel as its child.
struct PanelWindow {
    QWidget window;
    WSide* side;
    QList<QSqlError> errors;
    PanelWindow() {
        side = new WSide(&window, [this](const QSqlError& e) {
            errors << e;
            return true;
        });
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(side);
        window.resize(350, 700);
        window.show();
    }
};

} // namespace

class TestSidePanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void paneShape();
    void searchOpensAndCloses();
    void typingRunsTheSearchOnceAfterTheDelay();
    void closingShowsRowsTheFilterHid();
    void rebuildingResetsTheSearch();
    void panelShape_data();
    void panelShape();
    void listLoadsBeforeTheOtherPagesExist();
    void navigation();
    void settingsPageBuiltWhenFirstShown();
    void courseReplacesSettingsOrDownloads_data();
    void courseReplacesSettingsOrDownloads();
    void deletedCourseRebuildsTheList();
    void errorWhileBuildingGoesToTheHandler();
    void emptyLibraryOffersAddCourse();
    void rowKeyRule_data();
    void rowKeyRule();
    void rowKeys_data();
    void rowKeys();
    void tabReachesButtonsAndRows();
    void openedCourseTakesTheKeyboard_data();
    void openedCourseTakesTheKeyboard();
    void focusFrameShows();

private:
    EnglishCatalogue english;
    std::unique_ptr<LibraryFixture> lib;
};

void TestSidePanel::initTestCase() {
    QVERIFY(english.Install());
}

void TestSidePanel::init() {
    Config::Get().ltr = true;
    lib.reset();
    lib = std::make_unique<LibraryFixture>();
    QVERIFY(lib->Ok());
    QVERIFY(lib->AddGroup("g"));
    QVERIFY(lib->AddCourse("g", "a", "Linear Algebra", "<p>Vectors</p>", "/p/a", 3));
    QVERIFY(lib->AddCourse("g", "b", "Organic Chemistry", "", "/p/b", 2));
    QVERIFY(lib->AddCourse("g", "c", "Physics", "", "/p/c", 1));
}

void TestSidePanel::cleanup() {
    lib.reset();
}

void TestSidePanel::paneShape() {
    RecordingPane pane;
    QVERIFY(pane.isHidden());
    QCOMPARE(pane.BackButton()->toolTip(), QStringLiteral("Back to Courses"));
    QCOMPARE(pane.BackButton()->size(), QSize(30, 30));
    QCOMPARE(pane.BackButton()->iconSize(), QSize(18, 18));
    QCOMPARE(pane.HeaderRow()->parentWidget()->objectName(), QStringLiteral("SHead"));
    QCOMPARE(pane.SearchRow()->objectName(), QStringLiteral("search"));
    QVERIFY(pane.SearchRow()->isHidden());
    QCOMPARE(pane.SearchEdit()->placeholderText(), QStringLiteral("Search"));
    QCOMPARE(pane.SearchButton()->toolTip(), QStringLiteral("Search"));
    QCOMPARE(pane.CloseSearchButton()->toolTip(), QStringLiteral("Close Search"));
    // The header row: back, title, stretch, then the search button last.
    auto* row = qobject_cast<QHBoxLayout*>(pane.HeaderRow()->layout());
    QCOMPARE(row->itemAt(0)->widget(), pane.BackButton());
    QCOMPARE(row->itemAt(row->count() - 1)->widget(), pane.SearchButton());
    // The scroll area: no frame, no horizontal bar, kinetic scrolling by left drag.
    QScrollArea* scroll = pane.ScrollArea();
    QCOMPARE(scroll->frameShape(), QFrame::NoFrame);
    QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(scroll->widgetResizable());
    QVERIFY(QScroller::hasScroller(scroll->viewport()));
    const QScrollerProperties props = QScroller::scroller(scroll->viewport())->scrollerProperties();
    QCOMPARE(props.scrollMetric(QScrollerProperties::VerticalOvershootPolicy)
                 .value<QScrollerProperties::OvershootPolicy>(),
             QScrollerProperties::OvershootAlwaysOff);
    QCOMPARE(props.scrollMetric(QScrollerProperties::HorizontalOvershootPolicy)
                 .value<QScrollerProperties::OvershootPolicy>(),
             QScrollerProperties::OvershootAlwaysOff);
    // Typed text runs right to left whatever the interface language.
    pane.show();
    QTest::keyClicks(pane.SearchEdit(), QStringLiteral("ab"));
    QCOMPARE(pane.SearchEdit()->text(), QStringLiteral("ab"));
    QLineEdit* edit = pane.SearchEdit();
    QVERIFY(edit->isRightToLeft());
}

void TestSidePanel::searchOpensAndCloses() {
    RecordingPane pane;
    pane.show();
    QApplication::setActiveWindow(&pane);
    QVERIFY(QTest::qWaitForWindowActive(&pane));
    pane.SearchButton()->click();
    QVERIFY(pane.SearchRow()->isVisible());
    QVERIFY(pane.HeaderRow()->isHidden());
    QVERIFY(pane.SearchEdit()->hasFocus());
    QVERIFY(pane.terms.isEmpty());

    pane.SearchEdit()->setText(QStringLiteral("not typed")); // no user edit: nothing pending
    QVERIFY(!pane.SearchPending());
    pane.CloseSearchButton()->click();
    QCOMPARE(pane.terms, QStringList{QString()});
    QVERIFY(pane.SearchEdit()->text().isEmpty());
    QVERIFY(pane.HeaderRow()->isVisible());
    QVERIFY(pane.SearchRow()->isHidden());
}

void TestSidePanel::typingRunsTheSearchOnceAfterTheDelay() {
    RecordingPane pane;
    pane.resize(350, 600);
    pane.show();
    pane.SearchButton()->click();
    QTest::keyClicks(pane.SearchEdit(), QStringLiteral("Ab"));
    // Pending: the list gives way to the spinner, which fills the pane.
    QVERIFY(pane.SearchPending());
    QVERIFY(pane.ScrollArea()->isHidden());
    QVERIFY(pane.Spinner()->isVisible());
    QVERIFY(pane.Spinner()->Spinning());
    QVERIFY(pane.Spinner()->height() > 200);
    QTest::qWait(700);
    QTest::keyClick(pane.SearchEdit(), Qt::Key_C, Qt::ShiftModifier);
    QElapsedTimer sinceLast;
    sinceLast.start();
    QTest::qWait(1000); // 1.7 s after the first keystroke, 1 s after the last
    QVERIFY(pane.terms.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(pane.terms, QStringList{QStringLiteral("abc")}, 3000);
    QVERIFY2(sinceLast.elapsed() >= WSPane::kSearchDelayMs - 5,
             qPrintable(QString::number(sinceLast.elapsed())));
    QVERIFY(pane.ScrollArea()->isVisible());
    QVERIFY(pane.Spinner()->isHidden());
    QVERIFY(!pane.Spinner()->Spinning());
    QTest::qWait(200);
    QCOMPARE(pane.terms.size(), 1);
}

void TestSidePanel::closingShowsRowsTheFilterHid() {
    PanelWindow w;
    SCourses* page = w.side->CoursesPage();
    page->SearchButton()->click();
    page->Search(QStringLiteral("physics"));
    QCOMPARE(VisibleNames(page), QStringList{"Physics"});
    page->CloseSearchButton()->click();
    QCOMPARE(VisibleNames(page), (QStringList{"Linear Algebra", "Organic Chemistry", "Physics"}));
    QVERIFY(page->SearchRow()->isHidden());
}

// A rebuild leaves no term in the box that the new rows would not reflect, and a
// search still waiting for its delay is dropped with it.
void TestSidePanel::rebuildingResetsTheSearch() {
    PanelWindow w;
    SCourses* page = w.side->CoursesPage();
    page->SearchButton()->click();
    QTest::keyClicks(page->SearchEdit(), QStringLiteral("phys"));
    QVERIFY(page->SearchPending());
    w.side->ShowCourses();
    QVERIFY(!page->SearchPending());
    QVERIFY(page->SearchEdit()->text().isEmpty());
    QVERIFY(page->SearchRow()->isHidden());
    QVERIFY(page->HeaderRow()->isVisible());
    QVERIFY(page->ScrollArea()->isVisible());
    QVERIFY(page->Spinner()->isHidden());
    QTest::qWait(WSPane::kSearchDelayMs + 200);
    QCOMPARE(VisibleNames(page).size(), 3);

    // After a filter was applied, the rebuilt rows are all shown and the box is empty.
    page->SearchButton()->click();
    QTest::keyClicks(page->SearchEdit(), QStringLiteral("phys"));
    QTRY_VERIFY_WITH_TIMEOUT(!page->SearchPending(), 3000);
    QCOMPARE(VisibleNames(page), QStringList{"Physics"});
    w.side->ShowCourses();
    QVERIFY(page->SearchEdit()->text().isEmpty());
    QCOMPARE(VisibleNames(page).size(), 3);
}

void TestSidePanel::panelShape_data() {
    QTest::addColumn<bool>("ltr");
    QTest::newRow("left to right") << true;
    QTest::newRow("right to left") << false;
}

void TestSidePanel::panelShape() {
    QFETCH(bool, ltr);
    Config::Get().ltr = ltr;
    PanelWindow w;
    WSide* side = w.side;
    QCOMPARE(side->objectName(), QStringLiteral("side"));
    QCOMPARE(side->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    QCOMPARE(side->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
    QCOMPARE(side->maximumWidth(), 350);
    QCOMPARE(side->minimumHeight(), 0);
    QCOMPARE(side->layoutDirection(), ltr ? Qt::LeftToRight : Qt::RightToLeft);
    QCOMPARE(side->CoursesPage()->layoutDirection(), side->layoutDirection());
    QCOMPARE(side->CoursesPage()->Rows().front()->NameLabel()->text().front(),
             ltr ? QChar(0x200E) : QChar(0x200F));
    // The courses list hides its back button and names its header buttons.
    QVERIFY(side->CoursesPage()->BackButton()->isHidden());
    QCOMPARE(side->CoursesPage()->Title()->text(), QStringLiteral("Courses List"));
    QCOMPARE(side->CoursesPage()->DownloadsButton()->accessibleName(), QStringLiteral("Scheduled Downloads"));
    QCOMPARE(side->CoursesPage()->SettingsButton()->accessibleName(), QStringLiteral("Settings"));
}

void TestSidePanel::listLoadsBeforeTheOtherPagesExist() {
    PanelWindow w;
    QVERIFY(!w.side->CoursePage());
    QVERIFY(w.side->CoursesPage()->isVisible());
    w.side->ShowCourses(); // tolerates the missing pages
    QVERIFY(w.side->CoursesPage()->isVisible());
    w.side->ShowCourse(QDir(QStringLiteral("/p/a")), QJsonObject{{"name", "Linear Algebra"}}, QJsonArray(),
                       QJsonObject());
    QVERIFY(w.side->CoursesPage()->isHidden());
    QCOMPARE(w.side->CourseFolder(), QDir(QStringLiteral("/p/a")));
}

// The settings page (and its list of the system's audio outputs) is built when it
// is first shown: in its place among the pages and in the keyboard order, and it
// works as one built with the others.
void TestSidePanel::settingsPageBuiltWhenFirstShown() {
    PanelWindow w;
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    WSide* side = w.side;
    side->BuildPages();
    QVERIFY(!side->SettingsBuilt());
    QSignalSpy night(side, &WSide::NightWindowChanged);
    QSignalSpy captions(side, &WSide::CaptionSizeChanged);
    SCourses* list = side->CoursesPage();
    list->SettingsButton()->click();
    QVERIFY(side->SettingsBuilt());
    SSettings* settings = side->SettingsPage();
    QVERIFY(settings->isVisible());
    QVERIFY(list->isHidden());
    QCOMPARE(settings->Title()->text(), QStringLiteral("Settings"));
    QCOMPARE(side->layout()->itemAt(2)->widget(), settings);
    QCOMPARE(side->layout()->itemAt(3)->widget(), side->CoursePage());

    // Keyboard order: the page's controls follow the downloads page's and come
    // before the course page's, one after another, as they were made.
    QList<QWidget*> chain;
    for (QWidget* at = w.window.nextInFocusChain(); at != &w.window; at = at->nextInFocusChain())
        if (at->focusPolicy() & Qt::TabFocus) chain << at;
    const auto indices = [&](QWidget* page) {
        QList<int> at;
        for (int i = 0; i < chain.size(); ++i)
            if (page->isAncestorOf(chain[i])) at << i;
        return at;
    };
    const QList<int> before = indices(side->DownloadsPage());
    const QList<int> mine = indices(settings);
    const QList<int> after = indices(side->CoursePage());
    QVERIFY(!before.isEmpty() && mine.size() > 10 && !after.isEmpty());
    QCOMPARE(mine.front(), before.back() + 1);
    QCOMPARE(mine.back(), mine.front() + mine.size() - 1);
    QCOMPARE(after.front(), mine.back() + 1);
    QCOMPARE(chain.at(mine.front()), static_cast<QWidget*>(settings->BackButton()));
    // In the order the page made them: back button, help, then the form from the language box on.
    QCOMPARE(chain.at(mine.front() + 1), static_cast<QWidget*>(settings->HelpButton()));
    QCOMPARE(chain.at(mine.front() + 2), static_cast<QWidget*>(settings->LanguageBox()));
    QCOMPARE(chain.at(mine.back()), static_cast<QWidget*>(settings->ResetButton()));
    // Tab goes from one control to the next.
    settings->LanguageBox()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), chain.at(chain.indexOf(settings->LanguageBox()) + 1));

    // It works: the night window and the caption size reach the window through the
    // panel; a check box stores its setting.
    settings->FromBox()->setCurrentIndex(3);
    QCOMPARE(night.size(), 1);
    settings->CaptionSizeBox()->setCurrentIndex(settings->CaptionSizeBox()->currentIndex() == 2 ? 0 : 2);
    QCOMPARE(captions.size(), 1);
    const bool cont = Config::Get().pcont;
    settings->ContinueBox()->click();
    QCOMPARE(Config::Get().pcont, !cont);

    // Back and again: the same page, built once.
    settings->BackButton()->click();
    QVERIFY(list->isVisible());
    QVERIFY(settings->isHidden());
    list->SettingsButton()->click();
    QCOMPARE(side->SettingsPage(), settings);
    QVERIFY(settings->isVisible());
    QCOMPARE(side->findChildren<SSettings*>().size(), 1);
}

void TestSidePanel::navigation() {
    PanelWindow w;
    WSide* side = w.side;
    side->BuildPages();
    SCourses* list = side->CoursesPage();
    WPane* downloads = side->DownloadsPage();
    WPane* settings = side->SettingsPage();
    WPane* course = side->CoursePage();
    QVERIFY(downloads && settings && course);
    // Pages in the box: list, downloads, settings, course.
    QCOMPARE(side->layout()->itemAt(0)->widget(), list);
    QCOMPARE(side->layout()->itemAt(1)->widget(), downloads);
    QCOMPARE(side->layout()->itemAt(2)->widget(), settings);
    QCOMPARE(side->layout()->itemAt(3)->widget(), course);
    QCOMPARE(downloads->Title()->text(), QStringLiteral("Download List"));
    QCOMPARE(settings->Title()->text(), QStringLiteral("Settings"));
    const auto shown = [&] {
        QStringList pages;
        if (list->isVisible()) pages << "list";
        if (downloads->isVisible()) pages << "downloads";
        if (settings->isVisible()) pages << "settings";
        if (course->isVisible()) pages << "course";
        return pages;
    };
    QCOMPARE(shown(), QStringList{"list"});
    QSignalSpy idle(side, &WSide::ShowIdle);
    QSignalSpy close(side, &WSide::CloseCourse);
    QSignalSpy open(side, &WSide::OpenCourse);

    list->DownloadsButton()->click();
    QCOMPARE(idle.size(), 1);
    QCOMPARE(shown(), QStringList{"downloads"});
    downloads->BackButton()->click();
    QCOMPARE(shown(), QStringList{"list"});

    list->SettingsButton()->click();
    QCOMPARE(idle.size(), 2);
    QCOMPARE(shown(), QStringList{"settings"});
    settings->BackButton()->click();
    QCOMPARE(shown(), QStringList{"list"});

    // A row click asks the window to open the course.
    QTest::mouseClick(list->Rows().at(1)->NameLabel(), Qt::LeftButton);
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.front().at(1).toByteArray(), QByteArray("b"));
    // The window opened it and hands over its data.
    const QJsonObject info{{"name", "Organic Chemistry"}};
    const QJsonArray content{QJsonObject{{"name", "Part 1"}}};
    const QJsonObject user{{"exams", QJsonArray()}};
    side->ShowCourse(QDir(QStringLiteral("/p/b")), info, content, user);
    QCOMPARE(shown(), QStringList{"course"});
    QVERIFY(!list->isEnabled());
    QCOMPARE(course->Title()->text(), QStringLiteral("Organic Chemistry"));
    QCOMPARE(side->CourseInfo(), info);
    QCOMPARE(side->CourseContent(), content);
    QCOMPARE(side->CourseUser(), user);
    QCOMPARE(side->CourseFolder(), QDir(QStringLiteral("/p/b")));

    course->BackButton()->click();
    QCOMPARE(close.size(), 1);
    // The window closes the course and shows the library again.
    side->ShowCourses();
    QCOMPARE(shown(), QStringList{"list"});
    QVERIFY(list->isEnabled());
    QCOMPARE(idle.size(), 2);
}

void TestSidePanel::courseReplacesSettingsOrDownloads_data() {
    QTest::addColumn<bool>("viaSettings");
    QTest::newRow("settings page") << true;
    QTest::newRow("downloads page") << false;
}

void TestSidePanel::courseReplacesSettingsOrDownloads() {
    QFETCH(bool, viaSettings);
    PanelWindow w;
    w.side->BuildPages();
    if (viaSettings)
        w.side->CoursesPage()->SettingsButton()->click();
    else
        w.side->CoursesPage()->DownloadsButton()->click();
    w.side->ShowCourse(QDir(), QJsonObject(), QJsonArray(), QJsonObject());
    QVERIFY(w.side->CoursePage()->isVisible());
    QVERIFY(w.side->SettingsPage()->isHidden());
    QVERIFY(w.side->DownloadsPage()->isHidden());
    QVERIFY(w.side->CoursesPage()->isHidden());
}

void TestSidePanel::deletedCourseRebuildsTheList() {
    PanelWindow w;
    w.side->BuildPages();
    SCourses* list = w.side->CoursesPage();
    WCourse* row = list->Rows().at(0);
    row->AskDeleteCourse();
    WDialog* dialog = row->findChild<WDialog*>();
    QVERIFY(dialog);
    QPushButton* confirm = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Delete Course")) confirm = b;
    QVERIFY(confirm);
    confirm->click();
    QTRY_COMPARE(VisibleNames(list), (QStringList{"Organic Chemistry", "Physics"}));
    QVERIFY(list->isVisible());
}

void TestSidePanel::errorWhileBuildingGoesToTheHandler() {
    QVERIFY(lib->Exec(QStringLiteral("DROP TABLE licenses")));
    PanelWindow w;
    QCOMPARE(w.errors.size(), 1);
    QVERIFY(w.side->CoursesPage()->isHidden());
}

// With no course in the library the panel shows the courses list all the same:
// a note in place of the rows and the "Add Course" entry, reachable by keyboard and
// by a screen reader's press action, and the header buttons to the other pages. A
// course added from there shows in the list; added while another page is shown, it
// waits behind it.
void TestSidePanel::emptyLibraryOffersAddCourse() {
    QVERIFY(lib->Exec(QStringLiteral("DELETE FROM courses")));
    PanelWindow w;
    w.side->BuildPages();
    SCourses* list = w.side->CoursesPage();
    QVERIFY(w.errors.isEmpty());
    QVERIFY(list->isVisible());
    QVERIFY(list->isEnabled());
    QVERIFY(list->EmptyLibrary());
    QVERIFY(list->Rows().isEmpty());
    QLabel* note = list->EmptyNote();
    QVERIFY(note);
    QVERIFY(note->isVisible());
    QVERIFY(list->Content()->isAncestorOf(note));
    const QString says =
        QStringLiteral("Your library has no course yet. Add a course package folder with Add "
                       "Course below, or drop one on this window.");
    QCOMPARE(note->text(), QString(QChar(0x200E)) + says);

    QPushButton* entry = list->AddEntry();
    QVERIFY(entry->isVisible());
    QVERIFY(entry->isEnabled());
    QVERIFY(entry->focusPolicy() & Qt::TabFocus);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(entry);
    QVERIFY(reader);
    QCOMPARE(reader->role(), QAccessible::Button);
    QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Add Course"));
    QCOMPARE(reader->text(QAccessible::Description), says);
    QVERIFY(reader->actionInterface());
    QVERIFY(reader->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // The keyboard (focus, then space) and the screen reader's press both open the
    // folder dialog; cancelled, nothing changes.
    QStringList titles;
    const auto cancel = [&titles](QFileDialog* chooser) {
        titles << chooser->windowTitle();
        static_cast<QDialog*>(chooser)->reject();
    };
    {
        const WhenShown<QFileDialog> watch(cancel);
        entry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entry, Qt::Key_Space);
        QTRY_COMPARE(titles.size(), 1);
    }
    {
        const WhenShown<QFileDialog> watch(cancel);
        reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(titles.size(), 2); // the press is an animated click
    }
    QCOMPARE(titles, (QStringList{"Add Course", "Add Course"}));
    QVERIFY(list->isVisible());
    QVERIFY(list->Rows().isEmpty());

    // The header buttons lead on; back, the list is empty as before.
    list->SettingsButton()->click();
    QVERIFY(w.side->SettingsPage()->isVisible());
    QVERIFY(list->isHidden());
    w.side->SettingsPage()->BackButton()->click();
    QVERIFY(list->isVisible());
    QVERIFY(list->EmptyNote());

    // A package added while the settings page is shown waits behind it.
    const QString package = lib->Path(QStringLiteral("package"));
    QVERIFY(QDir().mkpath(package));
    QFile description(package + QStringLiteral("/course.json"));
    QVERIFY(description.open(QIODevice::WriteOnly));
    description.write(R"({"group": {"lid": "e1000000000000000000000e"},
        "course": {"cid": "e100000000000000000000c1", "description": {"name": "First Course"},
                   "content": []}})");
    description.close();
    list->SettingsButton()->click();
    QVERIFY(list->AddPackage(package));
    QTest::qWait(50);
    QVERIFY(w.side->SettingsPage()->isVisible());
    QVERIFY(list->isHidden());
    QVERIFY(list->Rows().isEmpty());
    // Back on the list, the course is there and the note gone.
    w.side->SettingsPage()->BackButton()->click();
    QCOMPARE(VisibleNames(list), QStringList{"First Course"});
    QVERIFY(!list->EmptyLibrary());
    QVERIFY(!list->EmptyNote());
    QVERIFY(entry->accessibleDescription().isEmpty());
}

void TestSidePanel::rowKeyRule_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<RowKey>("action");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << RowKey::Press;
    QTest::newRow("Enter (keypad)") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << RowKey::Press;
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << RowKey::Press;
    QTest::newRow("Up") << int(Qt::Key_Up) << int(Qt::NoModifier) << RowKey::Previous;
    QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier) << RowKey::Next;
    QTest::newRow("Left: the window's") << int(Qt::Key_Left) << int(Qt::NoModifier) << RowKey::None;
    QTest::newRow("[: the window's") << int(Qt::Key_BracketLeft) << int(Qt::NoModifier) << RowKey::None;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << RowKey::None;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << RowKey::None;
}

void TestSidePanel::rowKeyRule() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(RowKey, action);
    QCOMPARE(RowKeyFor(key, Qt::KeyboardModifiers(modifiers)), action);
}

// A key on a focused course row: what it does to the list.
void TestSidePanel::rowKeys_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("opened");  // the row asked to open, -1 for none
    QTest::addColumn<int>("focused"); // the row with the keyboard afterwards
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Return opens") << 1 << int(Qt::Key_Return) << 1 << 1 << true;
    QTest::newRow("Enter opens") << 0 << int(Qt::Key_Enter) << 0 << 0 << true;
    QTest::newRow("Space opens") << 2 << int(Qt::Key_Space) << 2 << 2 << true;
    QTest::newRow("Down: next row") << 0 << int(Qt::Key_Down) << -1 << 1 << true;
    QTest::newRow("Up: row above") << 2 << int(Qt::Key_Up) << -1 << 1 << true;
    QTest::newRow("Up on the first stays") << 0 << int(Qt::Key_Up) << -1 << 0 << true;
    QTest::newRow("Down on the last stays") << 2 << int(Qt::Key_Down) << -1 << 2 << true;
    QTest::newRow("Right goes on to the window") << 1 << int(Qt::Key_Right) << -1 << 1 << false;
}

void TestSidePanel::rowKeys() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, opened);
    QFETCH(int, focused);
    QFETCH(bool, accepted);
    PanelWindow w;
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    SCourses* list = w.side->CoursesPage();
    const QList<WCourse*> rows = list->Rows();
    QCOMPARE(rows.size(), 3);
    QSignalSpy open(w.side, &WSide::OpenCourse);
    rows.at(start)->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(rows.at(start)->hasFocus());
    QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QApplication::sendEvent(rows.at(start), &press);
    QCOMPARE(press.isAccepted(), accepted);
    QCOMPARE(open.size(), opened < 0 ? 0 : 1);
    if (opened >= 0) QCOMPARE(open.front().at(1).toByteArray(), rows.at(opened)->Cid());
    QTRY_VERIFY(rows.at(focused)->hasFocus());
}

// Tab and Shift+Tab go through the header's buttons and the rows; what took the
// keyboard tells a screen reader it is focused (the focus events themselves need a
// running accessibility bus: the end-to-end test follows them).

void TestSidePanel::tabReachesButtonsAndRows() {
    PanelWindow w;
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.side->BuildPages();
    SCourses* list = w.side->CoursesPage();
    const QList<WCourse*> rows = list->Rows();
    QList<QWidget*> reached;
    list->BackButton()->isVisible() ? list->BackButton()->setFocus() : list->SearchButton()->setFocus();
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        QVERIFY(now);
        if (reached.contains(now)) break;
        reached << now;
        // The widget says it has the keyboard.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(now);
        QVERIFY(face);
        QVERIFY(face->state().focused);
        QVERIFY(face->state().focusable);
    }
    QVERIFY(reached.contains(list->SettingsButton()));
    QVERIFY(reached.contains(list->DownloadsButton()));
    for (WCourse* row : rows)
        QVERIFY2(reached.contains(row), qPrintable(row->VisibleName()));
    // The rows in the order shown.
    QVERIFY(reached.indexOf(rows.at(0)) < reached.indexOf(rows.at(1)));
    QVERIFY(reached.indexOf(rows.at(1)) < reached.indexOf(rows.at(2)));
    // Shift+Tab goes back.
    rows.at(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rows.at(1), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(rows.at(0)->hasFocus());
}

// A course opened with Return on the list's row: the keyboard goes on to the course
// page's first row (the list and its row are hidden now). Opened with a click while
// the keyboard is elsewhere in the window, the keyboard stays where it is.
void TestSidePanel::openedCourseTakesTheKeyboard_data() {
    QTest::addColumn<bool>("fromRow");
    QTest::newRow("keyboard on the course row") << true;
    QTest::newRow("keyboard outside the panel") << false;
}

void TestSidePanel::openedCourseTakesTheKeyboard() {
    QFETCH(bool, fromRow);
    PanelWindow w;
    auto* outside = new QPushButton(QStringLiteral("Play"), &w.window);
    w.window.layout()->addWidget(outside);
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.side->BuildPages();
    WCourse* row = w.side->CoursesPage()->Rows().at(1);
    QWidget* start = fromRow ? static_cast<QWidget*>(row) : outside;
    start->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(start->hasFocus());
    QSignalSpy open(w.side, &WSide::OpenCourse);
    if (fromRow)
        QTest::keyClick(row, Qt::Key_Return);
    else
        QTest::mouseClick(row->NameLabel(), Qt::LeftButton);
    QCOMPARE(open.size(), 1);
    // The window holds the panel disabled while it reads the course, as it does for a
    // click or a key on the row.
    w.side->setEnabled(false);
    QCoreApplication::processEvents();
    w.side->setEnabled(true);
    const QJsonArray content{QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "Chapter One"}},
                             QJsonObject{{"type", "txt"}, {"stat", 1}, {"name", "Notes"}},
                             QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "Chapter Two"}}};
    w.side->ShowCourse(QDir(QStringLiteral("/p/b")), QJsonObject{{"name", "Organic Chemistry"}}, content,
                       QJsonObject{{"exams", QJsonArray()}});
    SCourse* course = w.side->CoursePage();
    QVERIFY(course->isVisible());
    if (!fromRow) {
        QVERIFY(outside->hasFocus());
        return;
    }
    QWidget* now = QApplication::focusWidget();
    QVERIFY(now);
    QVERIFY(now->isVisible());
    QVERIFY(course->isAncestorOf(now));
    QVERIFY(IsKeyRow(now));
    // The first of the page's rows: the head of "Chapter One", which a screen reader names.
    const QList<WSegment*> segments = course->Segments();
    QCOMPARE(segments.size(), 2);
    QCOMPARE(now, static_cast<QWidget*>(segments.at(0)->Head()));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(now);
    QVERIFY(face);
    QVERIFY(face->state().focused);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Chapter One"));
    // The arrow key goes on from there to the next row.
    QTest::keyClick(now, Qt::Key_Down);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(segments.at(1)->Head()));
}

// The row with the keyboard is framed: its edge in the frame's two tones, which the
// same row without the keyboard does not show.
void TestSidePanel::focusFrameShows() {
    PanelWindow w;
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    WCourse* row = w.side->CoursesPage()->Rows().at(0);
    const QImage plain = row->grab().toImage();
    row->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(row->hasFocus());
    const QImage framed = row->grab().toImage();
    QCOMPARE(framed.size(), plain.size());
    const int mid = framed.height() / 2;
    for (const QPoint& edge : {QPoint(0, mid), QPoint(framed.width() - 1, mid), QPoint(framed.width() / 2, 0),
                               QPoint(framed.width() / 2, framed.height() - 1)})
        QCOMPARE(framed.pixelColor(edge).rgb(), FocusFrameOuter().rgb());
    QCOMPARE(framed.pixelColor(FocusFrameWidth - 1, mid).rgb(), FocusFrameInner().rgb());
    QVERIFY(plain.pixelColor(0, mid) != framed.pixelColor(0, mid) ||
            plain.pixelColor(FocusFrameWidth - 1, mid) != framed.pixelColor(FocusFrameWidth - 1, mid));
    int changed = 0;
    for (int x = 0; x < framed.width(); ++x)
        if (framed.pixel(x, 1) != plain.pixel(x, 1)) ++changed;
    QVERIFY(changed > framed.width() / 2);
    // Away from the row, the frame goes.
    row->clearFocus();
    QTRY_COMPARE(row->grab().toImage(), plain);
}

QTEST_MAIN(TestSidePanel)
#include "tst_sidepanel.moc"
