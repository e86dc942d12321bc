// The loading and error overlays on the offscreen platform: the whole error
// catalogue, the buttons and help links each error shows, the loading page's
// spinner and status, and what a screen reader finds on both pages. Help links go
// through the desktop's address handler, caught here by a handler of our own.
#include "app/Branding.h"
#include "controls/WLoad.h"
#include "player/MError.h"
#include "player/MLoad.h"
#include "resources/Resources.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <QUrl>

namespace {

// Takes the addresses the program asks the desktop to open.
class Opened final : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they were opened. The list outlives a single test, so the tests that
    // count its entries clear it first.
    QList<QUrl> urls;
public slots:
    // The desktop service finds this slot by the name "Open" given as a string in initTestCase. A
    // rename or a changed argument would still compile, but addresses would no longer arrive here.
    void Open(const QUrl& url) { urls << url; }
};

// The buttons of a page a screen reader can reach, by name, in tree order.
QStringList Buttons(QAccessibleInterface* node) {
    QStringList names;
    // An invisible node cuts off its whole subtree, so a button inside a hidden bar is not
    // reported. A null node ends the walk with an empty list in the same way.
    if (!node || node->state().invisible) return names;
    if (node->role() == QAccessible::Button) {
        // A button without a press action still appears, but under a marked name. It then fails
        // the comparison with the expected plain names, and the failure output tells why.
        if (node->actionInterface() &&
            node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
            names << node->text(QAccessible::Name);
        else
            names << QStringLiteral("(no press action) ") + node->text(QAccessible::Name);
    }
    // The node comes before its children and the children go in index order. errorPage relies on
    // this when it compares the result with the buttons from left to right.
    for (int i = 0; i < node->childCount(); ++i)
        names << Buttons(node->child(i));
    return names;
}

} // namespace

// Qt Test runs the private slots in order of declaration, with initTestCase first and
// cleanupTestCase last. A slot ending in _data fills the rows for the slot of the same name
// without that ending. The tests make their own pages, so what they share is the opened list and
// the application-wide settings made in initTestCase.
class TestOverlays : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void catalogue_data();
    void catalogue();
    void catalogueInEnglish();

    void errorPage_data();
    void errorPage();
    void errorLayout();
    void codeZeroHides();
    void errorTextIsPlain();
    void errorHelpOpens_data();
    void errorHelpOpens();
    void errorButtonsSignal();

    void loading_data();
    void loading();
    void loadingStop();
    void loadingTextWraps_data();
    void loadingTextWraps();
    void loadingHelpOpens();
    void loadingAccessible();

private:
    // Registered by pointer as the desktop's https handler, so it has to live until
    // cleanupTestCase has taken the handler away.
    Opened opened;
};

void TestOverlays::initTestCase() {
    // Comes before the style sheet is set and before catalogueInEnglish loads its translation from
    // a resource path.
    QuorvelInitResources();
    qApp->setStyleSheet(AppStyleSheet(Branding));
    SiteAddress = QStringLiteral("example.org/en");
    // Covers the https scheme alone, which is what the help addresses use. An address with another
    // scheme would go to the real desktop and leave the opened list empty.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "Open");
}

void TestOverlays::cleanupTestCase() {
    // The desktop service still holds a pointer to the opened member, so the handler is removed
    // while that object exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

// ---- the catalogue

void TestOverlays::catalogue_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("detail");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // untranslated: the key filled
    // A sum of flags, one per button. Read together with the rows of errorPage, 1 is the help
    // link, 4 Retry, 8 Redownload and 16 Go to Exam. So 13 is 8 + 4 + 1: Redownload, Retry and a
    // help link.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("help");
    // Place of the help text relative to the help folder. Code 1 expects one that begins with
    // "../" and so leaves that folder.
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<bool>("warning");
    using L = QStringList;
    // A null string stands for "nothing expected". Qt compares null and empty strings as equal, so
    // the rows do not depend on which of the two the catalogue returns.
    const QString none;
    QTest::newRow("1 new version") << 1 << 0 << none << "App UpNew." << L{} << "App UpNew." << 1 << "App DL"
                                   << "../#p1" << true;
    // The detail goes into both the message and the anchor here: 99 gives "App Net 99." and
    // "errors#net99". The anchors of the file errors below are fixed.
    QTest::newRow("3 network") << 3 << 99 << none << "App Net %1." << L{"99"} << "App Net 99." << 4 + 1
                               << "Net Help"
                               << "errors#net99" << false;
    // The detail 7 fills the message but not the anchor, which points to the settings page and not
    // to the errors page.
    QTest::newRow("4 audio") << 4 << 7 << none << "App Aduio %1." << L{"7"} << "App Aduio 7." << 4 + 1
                             << "Err Help"
                             << "settings#aud-err" << false;
    QTest::newRow("5 exam first") << 5 << 0 << none << "App Exam." << L{} << "App Exam." << 16 << none << none
                                  << false;
    QTest::newRow("11 open") << 11 << 2 << none << "File Open %1." << L{"2"} << "File Open 2." << 5
                             << "Err Help"
                             << "errors#fopen" << false;
    QTest::newRow("12 read") << 12 << 5 << none << "File Read %1." << L{"5"} << "File Read 5." << 5
                             << "Err Help"
                             << "errors#fread" << false;
    QTest::newRow("13 write") << 13 << 28 << none << "File Write %1." << L{"28"} << "File Write 28." << 5
                              << "Err Help"
                              << "errors#fwrite" << false;
    // This message takes two arguments from different inputs: the text is the drive in %1 and the
    // detail is the amount in %2.
    QTest::newRow("14 space") << 14 << 500 << "D:"
                              << "File Space %1 < %2." << L{"D:", "500"} << "File Space D: < 500." << 5
                              << "Err Help"
                              << "errors#fspace" << false;
    // Proves that the arguments are filled in one pass. Filling %1 first and %2 afterwards would
    // turn "%2 < %2" into "500 < 500", because the drive's own name would be taken for a place
    // holder.
    QTest::newRow("14 drive named %2 stays itself")
        << 14 << 500 << "%2"
        << "File Space %1 < %2." << L{"%2", "500"} << "File Space %2 < 500." << 5 << "Err Help"
        << "errors#fspace" << false;
    QTest::newRow("15 parse") << 15 << 0 << none << "File Parse." << L{} << "File Parse." << 13 << "Err Help"
                              << "errors#fparse" << false;
    // Same link and anchor as code 1, but with warning false. The flag therefore cannot be derived
    // from the button or the help key.
    QTest::newRow("550 update required")
        << 550 << 0 << none << "App UpReq." << L{} << "App UpReq." << 1 << "App DL"
        << "../#p1" << false;
    QTest::newRow("580 unknown file")
        << 580 << 0 << none << "DL Unknown." << L{} << "DL Unknown." << 0 << none << none << false;
    QTest::newRow("581 newer file") << 581 << 0 << none << "DL UpReq." << L{} << "DL UpReq." << 1 << "App DL"
                                    << "../#p1" << false;
    QTest::newRow("582 incomplete") << 582 << 0 << none << "DL Incomplete." << L{} << "DL Incomplete." << 0
                                    << none << none << false;
    // Code and detail form a single argument with nothing put between them. The minus sign of the
    // detail does the separating, so 600 and -1 read "600-1".
    QTest::newRow("600 play") << 600 << -1 << none << "App Play %1." << L{"600-1"} << "App Play 600-1." << 12
                              << none << none << false;
    QTest::newRow("612 with -22") << 612 << -22 << none << "App Play %1." << L{"612-22"} << "App Play 612-22."
                                  << 12 << none << none << false;
    // The text is passed on purpose and must not show up: a play error is described by its numbers
    // even when a text comes with it.
    QTest::newRow("650 with -22") << 650 << -22 << "ignored"
                                  << "App Play %1." << L{"650-22"} << "App Play 650-22." << 12 << none << none
                                  << false;
    // The lowest int has no positive counterpart, so code that negated the detail before printing
    // it would overflow. Printing the signed number directly gives "600-2147483648".
    QTest::newRow("600 with the lowest detail")
        << 600 << int(INT_MIN) << none << "App Play %1." << L{"600-2147483648"} << "App Play 600-2147483648."
        << 12 << none << none << false;
    // A code without a message of its own shows the given text as it is. Key and arguments stay
    // empty, and the detail 3 is dropped.
    QTest::newRow("16 with text") << 16 << 3 << "Disk gone" << none << L{} << "Disk gone" << 0 << none << none
                                  << false;
    QTest::newRow("16 without text") << 16 << 0 << none << "Unknown Error %1-%2." << L{"16", "0"}
                                     << "Unknown Error 16-0." << 0 << none << none << false;
    // The unknown error has its own dash between the two numbers, so a negative detail gives two:
    // 2 and -3 read "2--3". Compare the play errors, where the sign is the separator.
    QTest::newRow("2 without text") << 2 << -3 << none << "Unknown Error %1-%2." << L{"2", "-3"}
                                    << "Unknown Error 2--3." << 0 << none << none << false;
    // One below the first play code, 600. It has to fall through to the unknown error, which pins
    // the lower end of that range.
    QTest::newRow("599 without text") << 599 << 1 << none << "Unknown Error %1-%2." << L{"599", "1"}
                                      << "Unknown Error 599-1." << 0 << none << none << false;
    QTest::newRow("-5 with text") << -5 << 0 << "odd" << none << L{} << "odd" << 0 << none << none << false;
}

void TestOverlays::catalogue() {
    QFETCH(int, code);
    QFETCH(int, detail);
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(int, buttons);
    QFETCH(QString, help);
    QFETCH(QString, anchor);
    QFETCH(bool, warning);
    const ErrorRow row = ErrorCatalogue(code, detail, text);
    QVERIFY(!row.hidden);
    // Key and arguments are checked apart from the message. With no translation installed the
    // message is just the filled key, and a failure here tells a wrong choice from wrong filling.
    QCOMPARE(row.key, key);
    QCOMPARE(row.arguments, arguments);
    QCOMPARE(row.message, message);
    QCOMPARE(row.buttons, buttons);
    QCOMPARE(row.helpKey, help);
    QCOMPARE(row.anchor, anchor);
    QCOMPARE(row.warning, warning);
    // Code 0 means no error. It is tried with the detail and text of every row, so neither of them
    // can bring a message back.
    QVERIFY(ErrorCatalogue(0, detail, text).hidden);
}

// With the English catalogue installed the keys become the English sentences.
void TestOverlays::catalogueInEnglish() {
    QTranslator english;
    // Without this check a catalogue that failed to load would show up below as a puzzling
    // mismatch between keys and sentences.
    QVERIFY(english.load(QStringLiteral(":/qm/English")));
    QCoreApplication::installTranslator(&english);
    const ErrorRow space = ErrorCatalogue(14, 500, QStringLiteral("D:"));
    const ErrorRow play = ErrorCatalogue(612, -22, QString());
    // Made and shown while the translation is installed, since the texts are looked up at the time
    // they are needed.
    MError page;
    page.Show(3, 99, QString());
    // The button texts are copied now because removing a translator sends a language change to the
    // widgets, which may then set their texts again. The message is read after the removal, so it
    // must keep the language it was shown in.
    const QString netHelp = page.HelpButton()->text();
    const QString retry = page.RetryButton()->text();
    // Removed ahead of the comparisons, because a failing one returns from the function at once
    // and the other tests expect bare keys.
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(space.message, QStringLiteral("Free up at least 500 MB of space on drive D:."));
    QCOMPARE(play.message, QStringLiteral("Error 612-22 occured while playing the file."));
    QCOMPARE(page.Message(), QStringLiteral("Network error 99 occurred while connecting to the server."));
    QCOMPARE(netHelp, QStringLiteral("Network Error Help"));
    QCOMPARE(retry, QStringLiteral("Retry"));
}

// ---- the error page

void TestOverlays::errorPage_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("detail");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("buttons"); // what a screen reader finds, left to right
    QTest::addColumn<bool>("foot");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QString>("anchor");
    using L = QStringList;
    const QString none;
    QTest::newRow("1: warning, only the update link")
        << 1 << 0 << none << "App UpNew." << L{"App DL"} << true << true << "../#p1";
    QTest::newRow("550: the same bar, error icon")
        << 550 << 0 << none << "App UpReq." << L{"App DL"} << true << false << "../#p1";
    QTest::newRow("3 with 99") << 3 << 99 << none << "App Net 99." << L{"Retry", "Net Help"} << true << false
                               << "errors#net99";
    QTest::newRow("4") << 4 << 1 << none << "App Aduio 1." << L{"Retry", "Err Help"} << true << false
                       << "settings#aud-err";
    QTest::newRow("5: go to the exam")
        << 5 << 0 << none << "App Exam." << L{"Go to Exam"} << true << false << none;
    QTest::newRow("11") << 11 << 2 << none << "File Open 2." << L{"Retry", "Err Help"} << true << false
                        << "errors#fopen";
    QTest::newRow("12") << 12 << 2 << none << "File Read 2." << L{"Retry", "Err Help"} << true << false
                        << "errors#fread";
    QTest::newRow("13") << 13 << 2 << none << "File Write 2." << L{"Retry", "Err Help"} << true << false
                        << "errors#fwrite";
    QTest::newRow("14 with D: and 500")
        << 14 << 500 << "D:"
        << "File Space D: < 500." << L{"Retry", "Err Help"} << true << false << "errors#fspace";
    // Code 15 has the fullest bar in this table, with three buttons. errorPage, errorLayout and
    // errorButtonsSignal start from it for that reason.
    QTest::newRow("15") << 15 << 0 << none << "File Parse." << L{"Redownload", "Retry", "Err Help"} << true
                        << false << "errors#fparse";
    // With no buttons the whole foot is expected to be hidden, not just left empty.
    QTest::newRow("580: no bar at all") << 580 << 0 << none << "DL Unknown." << L{} << false << false << none;
    QTest::newRow("581") << 581 << 0 << none << "DL UpReq." << L{"App DL"} << true << false << "../#p1";
    QTest::newRow("582") << 582 << 0 << none << "DL Incomplete." << L{} << false << false << none;
    QTest::newRow("650 with -22") << 650 << -22 << none << "App Play 650-22." << L{"Redownload", "Retry"}
                                  << true << false << none;
    QTest::newRow("16 with text") << 16 << 0 << "Gone"
                                  << "Gone" << L{} << false << false << none;
    QTest::newRow("16 without text") << 16 << 0 << none << "Unknown Error 16-0." << L{} << false << false
                                     << none;
}

void TestOverlays::errorPage() {
    QFETCH(int, code);
    QFETCH(int, detail);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QStringList, buttons);
    QFETCH(bool, foot);
    QFETCH(bool, warning);
    QFETCH(QString, anchor);
    MError page;
    page.resize(800, 600);
    QVERIFY(!page.isVisible());
    // Every row starts from a page showing the fullest bar, so that each row proves
    // it hides what it does not show.
    page.Show(15, 0, QString());
    // Puts another message and the anchor "errors#net1" on the page last. A value left over from
    // it would show, for example in the row for code 3 with 99, which expects "errors#net99".
    page.Show(3, 1, QString());
    page.Show(code, detail, text);
    QVERIFY(page.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.Message(), message);
    QCOMPARE(page.ShowsWarning(), warning);
    QCOMPARE(page.Foot()->isVisible(), foot);
    QCOMPARE(page.Anchor(), anchor);
    // Compares names and order as assistive tools get them. An extra button, a wrong order or a
    // missing press action would all fail here.
    QCOMPARE(Buttons(QAccessible::queryAccessibleInterface(&page)), buttons);
    // The same, as widgets.
    QCOMPARE(page.RetryButton()->isVisible(), buttons.contains(QStringLiteral("Retry")));
    QCOMPARE(page.RedownloadButton()->isVisible(), buttons.contains(QStringLiteral("Redownload")));
    QCOMPARE(page.ExamButton()->isVisible(), buttons.contains(QStringLiteral("Go to Exam")));
    // The help button is recognised by the anchor and not by its name, because its text changes
    // with the error: "App DL", "Net Help" or "Err Help".
    QCOMPARE(page.HelpButton()->isVisible(), !anchor.isEmpty());
}

// The box in the middle of the veil, its column and the bar as laid out.
void TestOverlays::errorLayout() {
    MError page;
    page.resize(800, 600);
    page.Show(15, 0, QString());
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The box is reached as the parent of the foot, so the foot has to stay a direct child of it.
    QWidget* box = page.Foot()->parentWidget();
    QCOMPARE(box->maximumSize(), QSize(350, 210));
    // Centred in the 800 by 600 page: (800 - 350) / 2 = 225 and (600 - 210) / 2 = 195.
    QCOMPARE(box->geometry(), QRect(225, 195, 350, 210));
    QCOMPARE(page.Foot()->objectName(), QStringLiteral("Foot"));
    QCOMPARE(page.Foot()->layout()->contentsMargins(), QMargins(5, 0, 5, 0));
    auto* bar = page.findChild<QWidget*>(QStringLiteral("Btns"));
    QVERIFY(bar);
    QCOMPARE(bar->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(bar->layout()->spacing(), 1);
    // Left to right: Redownload, Retry, the help button.
    QVERIFY(page.RedownloadButton()->x() < page.RetryButton()->x());
    QVERIFY(page.RetryButton()->x() < page.HelpButton()->x());
    // The message is in the middle of the box, under the icon.
    const auto labels = box->findChildren<QLabel*>();
    // One label for the icon and one for the message. A third label in the box would make the
    // check below incomplete.
    QCOMPARE(labels.size(), 2);
    // Which of the two labels comes first in the list is left open, so both orders are accepted.
    // What counts is that they do not overlap vertically.
    QVERIFY(labels[0]->y() + labels[0]->height() <= labels[1]->y() ||
            labels[1]->y() + labels[1]->height() <= labels[0]->y());
}

void TestOverlays::codeZeroHides() {
    MError page;
    page.Show(3, 1, QString());
    QVERIFY(page.isVisible());
    // The text given with code 0 must not keep the page open or be shown.
    page.Show(0, 0, QStringLiteral("ignored"));
    QVERIFY(!page.isVisible());
}

// An engine's text is shown as it stands: markup in it is never interpreted.
void TestOverlays::errorTextIsPlain() {
    MError page;
    // Code 16 hands the text through as the message, so this markup reaches the label unchanged.
    page.Show(16, 0, QStringLiteral("<img src=\"http://example.org/x.png\"><b>x</b>"));
    QCOMPARE(page.Message(), QStringLiteral("<img src=\"http://example.org/x.png\"><b>x</b>"));
    for (QLabel* label : page.findChildren<QLabel*>())
        if (label->text() == page.Message()) QCOMPARE(label->textFormat(), Qt::PlainText);
}

void TestOverlays::errorHelpOpens_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("detail");
    QTest::addColumn<QString>("address");
    QTest::newRow("network section") << 3 << 7 << "https://example.org/en/player/help/errors#net7";
    QTest::newRow("free space") << 14 << 9 << "https://example.org/en/player/help/errors#fspace";
    // The ".." is expected to stay in the opened address. It is not resolved before the desktop
    // gets it.
    QTest::newRow("update link") << 1 << 0 << "https://example.org/en/player/help/../#p1";
}

void TestOverlays::errorHelpOpens() {
    QFETCH(int, code);
    QFETCH(int, detail);
    QFETCH(QString, address);
    // Checks the address builder by itself with fixed input, apart from the page and from the
    // global site address.
    QCOMPARE(ErrorHelpAddress(QStringLiteral("example.org/en"), QStringLiteral("errors#net7")),
             QStringLiteral("https://example.org/en/player/help/errors#net7"));
    // Addresses from earlier rows are still in the shared list and would spoil the count below.
    opened.urls.clear();
    MError page;
    page.resize(800, 600);
    page.Show(code, detail, QStringLiteral("E:"));
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTest::mouseClick(page.HelpButton(), Qt::LeftButton);
    // The count comes first because a failing comparison returns, so the index below is not used
    // on an empty list.
    QCOMPARE(opened.urls.size(), 1);
    QCOMPARE(opened.urls[0], QUrl(address));
}

// The three action buttons are what the main window connects to.
void TestOverlays::errorButtonsSignal() {
    MError page;
    int retry = 0, redownload = 0, exam = 0;
    // The lambdas hold the counters by reference. That works because the clicks are sent from
    // within this function, while the counters exist.
    connect(page.RetryButton(), &QPushButton::clicked, [&] { ++retry; });
    connect(page.RedownloadButton(), &QPushButton::clicked, [&] { ++redownload; });
    connect(page.ExamButton(), &QPushButton::clicked, [&] { ++exam; });
    page.resize(800, 600);
    page.Show(15, 0, QString());
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTest::mouseClick(page.RetryButton(), Qt::LeftButton);
    QTest::mouseClick(page.RedownloadButton(), Qt::LeftButton);
    // Among the codes tested, the exam button is shown for code 5 alone, so the page has to change
    // before it can be clicked.
    page.Show(5, 0, QString());
    QTest::mouseClick(page.ExamButton(), Qt::LeftButton);
    // Exactly one for each counter also proves that no click reached a second button.
    QCOMPARE(retry, 1);
    QCOMPARE(redownload, 1);
    QCOMPARE(exam, 1);
}

// ---- the loading page

void TestOverlays::loading_data() {
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("percent");
    QTest::newRow("0.42 without text") << 0.42 << QString() << "42%";
    QTest::newRow("0.42 with text") << 0.42 << "Connecting to host 2"
                                    << "42%";
    // A progress of 0 leaves the spinner without a figure, so "0%" is not expected.
    QTest::newRow("0 shows no percentage") << 0.0 << QString() << "";
    // 0.995 is 99.5 per cent, which rounds to 100; cutting off the fraction would give 99%. The
    // page must still be up, since a progress just under 1 is not the final report.
    QTest::newRow("0.995 rounds up") << 0.995 << "x"
                                     << "100%";
}

void TestOverlays::loading() {
    QFETCH(double, progress);
    QFETCH(QString, text);
    QFETCH(QString, percent);
    MLoad page;
    page.resize(800, 600);
    QVERIFY(!page.isVisible());
    page.Show(0.1, QStringLiteral("earlier status")); // the status of a previous report goes
    page.Show(progress, text);
    QVERIFY(page.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(!page.Stopped());
    QVERIFY(page.Spinner()->isVisible());
    QVERIFY(page.Spinner()->Spinning());
    QCOMPARE(page.Spinner()->Text(), percent);
    // The status line and the help button depend on the text alone: both are there with a text and
    // both are hidden without one, whatever the progress.
    QCOMPARE(page.Status()->isVisible(), !text.isEmpty());
    QCOMPARE(page.HelpButton()->isVisible(), !text.isEmpty());
    QCOMPARE(page.Status()->text(), text);
    QCOMPARE(page.Status()->textFormat(), Qt::PlainText);
    QCOMPARE(page.Spinner()->size(), QSize(91, 91));
    // The spinner in the middle of the box, the box in the middle of the page.
    QWidget* box = page.Spinner()->parentWidget();
    QCOMPARE(box->geometry(), QRect(225, 195, 350, 210));
    // Half the box is 175, but a 91 pixel spinner cannot be centred exactly in 350: it starts at
    // 129 or 130, which puts its integer centre at 174 or 175. Hence the tolerance of one pixel.
    QVERIFY(qAbs(page.Spinner()->geometry().center().x() - box->width() / 2) <= 1);
}

void TestOverlays::loadingTextWraps_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(800, 600);
    // Narrower than the 350 pixel box of the other layout tests, so the content has to give way to
    // fit the page.
    QTest::newRow("narrow") << QSize(300, 260);
}

// The longest loading text is wrapped within the page, whole, at wide and narrow sizes.
void TestOverlays::loadingTextWraps() {
    QFETCH(QSize, size);
    const QString text = QStringLiteral("Cannot reach the download servers. Trying again in 2 s (attempt 128).");
    MLoad page;
    page.resize(size);
    page.Show(0.2, text);
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QLabel* status = page.Status();
    QVERIFY(status->wordWrap());
    QCOMPARE(status->text(), text);
    // Every line of the text fits: the label is as tall as the wrapped text needs,
    // and it lies inside the page, like the help button under it.
    QVERIFY2(status->height() >= status->heightForWidth(status->width()),
             qPrintable(QStringLiteral("%1 < %2").arg(status->height()).arg(status->heightForWidth(status->width()))));
    // Guards the test itself: if the text fitted on one line, the checks above would say nothing
    // about wrapping.
    QVERIFY(status->fontMetrics().horizontalAdvance(text) > status->width()); // it did have to wrap
    // A widget's own geometry is relative to its parent, so the label is mapped to the page before
    // it is compared with the page's rectangle.
    const QRect inPage(status->mapTo(&page, QPoint(0, 0)), status->size());
    QVERIFY2(page.rect().contains(inPage), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(inPage.x()).arg(inPage.y()).arg(inPage.width()).arg(inPage.height())));
    const QRect help(page.HelpButton()->mapTo(&page, QPoint(0, 0)), page.HelpButton()->size());
    QVERIFY(page.rect().contains(help));
    // The bottom of a QRect is its last row, top + height - 1. A label from 100 with height 40
    // ends at 139, so a button starting at 140 passes.
    QVERIFY(inPage.bottom() < help.top());
    QVERIFY(page.Spinner()->geometry().bottom() < status->geometry().top());
    // Saves a picture of the page when the variable names a folder, one file per width, such as
    // loading-800.png. Without the variable nothing is written.
    if (const QByteArray out = qgetenv("QUORVEL_PICTURES"); !out.isEmpty())
        page.grab().save(QStringLiteral("%1/loading-%2.png").arg(QString::fromLocal8Bit(out)).arg(size.width()));
}

void TestOverlays::loadingStop() {
    MLoad page;
    page.Show(0.3, QString());
    QVERIFY(page.Spinner()->Spinning());
    // The final report (1 with no text) stops the page.
    page.Show(1, QString());
    QVERIFY(page.Stopped());
    QVERIFY(!page.isVisible());
    QVERIFY(!page.Spinner()->Spinning());
    // Once stopped, another 1 changes nothing: a page the player area shows stays.
    page.show();
    page.Show(1, QString());
    QVERIFY(page.isVisible());
    QVERIFY(page.Stopped());
    // Stopping a page that is already stopped must not hide it either. Stop and the final report
    // behave alike in this respect.
    page.Stop();
    QVERIFY(page.isVisible());
    // A new report starts it again.
    page.Show(0.5, QString());
    QVERIFY(!page.Stopped());
    QVERIFY(page.Spinner()->Spinning());
    // A direct call ends a running page just as the final report did above: hidden, with the
    // spinner at rest.
    page.Stop();
    QVERIFY(!page.isVisible());
    QVERIFY(!page.Spinner()->Spinning());
}

void TestOverlays::loadingHelpOpens() {
    // The language folder comes from the site address given, here "fa". The click below uses the
    // global address with "en".
    QCOMPARE(NetworkHelpAddress(QStringLiteral("example.org/fa")),
             QStringLiteral("https://example.org/fa/player/"));
    opened.urls.clear();
    MLoad page;
    page.resize(800, 600);
    // A text is needed here, as the help button stays hidden without one.
    page.Show(0.2, QStringLiteral("Waiting for the host"));
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.HelpButton()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(page.HelpButton(), Qt::LeftButton);
    QCOMPARE(opened.urls.size(), 1);
    QCOMPARE(opened.urls[0], QUrl(QStringLiteral("https://example.org/en/player/")));
}

void TestOverlays::loadingAccessible() {
    MLoad page;
    page.Show(0.42, QString());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&page);
    // The help button exists but is hidden while there is no text, and Buttons skips invisible
    // nodes.
    QCOMPARE(Buttons(face), QStringList());
    page.Show(0.42, QStringLiteral("Slow host"));
    // The same interface is asked again after the page has changed, so the answer has to follow
    // the live state of the widgets.
    QCOMPARE(Buttons(face), QStringList{QStringLiteral("Network Help")});
    QAccessibleInterface* spinner = QAccessible::queryAccessibleInterface(page.Spinner());
    QCOMPARE(spinner->role(), QAccessible::ProgressBar);
    // The value read out is the same string the spinner draws, percent sign included.
    QCOMPARE(spinner->text(QAccessible::Value), QStringLiteral("42%"));
}

QTEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
