// Build constants, the brand record and the pure rules derived from it.
#include "app/Branding.h"
#include "app/StyleContrast.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

namespace {
// The application style sheet this build must install, written out in full.
const char* const kExpectedStyleSheet =
    "Win {background: #000; border: 0px}WSide {background: #056280}#SHead {background: #04818d}#SHead"
    " QLabel {color: #FFF; font-size: 17px; font-weight:bold}QToolTip {font-family: kvfont; font-size"
    ": 12px; background: #222; color: #FFF; padding: 2px}QLabel, QPushButton, QCheckBox, QRadioButton"
    " {color: #D6D6D6; font-family: kvfont; font-size: 14px; padding: 0; border: none; outline: none;"
    " margin: 0}QCheckBox::indicator {border: 2px solid #D6D6D6; border-radius: 3px; background-color"
    ": #EEE; width: 10px; height: 10px; margin-left: 2px}QCheckBox::indicator:checked {background-col"
    "or: #04818d}QGroupBox {border: 0; padding: 0; margin: 0}QRadioButton::indicator {border: 2px sol"
    "id #D6D6D6; border-radius: 7px; background-color: #FFF; width: 10px; height: 10px}QRadioButton::"
    "indicator::checked {background-color: #04818d}QLineEdit, QTextEdit, QTimeEdit {padding: 0px; fon"
    "t-family: kvfont; font-size: 14px; background: transparent; color: #D6D6D6; border: 1px solid #7"
    "77; border-radius: 3px;}QTimeEdit:focus, QLineEdit:focus, QTextEdit:focus {border: 1px solid #04"
    "818d;}QTimeEdit::up-arrow {image: url(:/img/arw_up.png)}QTimeEdit::down-arrow {image: url(:/img/"
    "arw_down.png)}#search QLineEdit {border-top: 0; border-right: 0; border-left: 0px; border-bottom"
    ": 1px solid #FFF; border-radius: 0; color: #FFF; padding-bottom: 5px}#search QLineEdit::focus {b"
    "order-top: 0; border-right: 0; border-left: 0px; border-bottom: 1px solid #FFF; border-radius: 0"
    ";}QComboBox {font-size: 14px; padding: 4px; border: 1px solid #999; background: #FFF; color: #44"
    "4}QComboBox:disabled {background: #CCC; color: #555}QComboBox::drop-down {width: 28px; height: 2"
    "8px; border: 0}QComboBox::down-arrow {image: url(:/img/arrow_b.svg); width: 12px; height: 12px}Q"
    "ComboBox QAbstractItemView {selection-background-color: #04818d; selection-color: #FFF; border: "
    "1px solid #999; background: #FFF; color: #444}QComboBox QAbstractItemView QScrollBar {background"
    ": #FFF}QComboBox QAbstractItemView QScrollBar::handle {background: #888}QScrollArea {background:"
    " transparent}QScrollArea > QWidget > QWidget {background: transparent}QScrollBar:horizontal {hei"
    "ght: 2px; margin: 0}QScrollBar:vertical {width: 2px; margin: 0}QScrollBar::handle {background: #"
    "777}QScrollBar::add-line, QScrollBar::sub-line {border: 0; height: 0}QScrollBar::up-arrow, QScro"
    "llBar::down-arrow {border: 0; width: 0; height: 0}QScrollBar::add-page, QScrollBar::sub-page {ba"
    "ckground: none}QTextBrowser {background: #FFF; color: #000; border: 0; padding-top: 10px}QTextBr"
    "owser:focus {border: 0}QTextBrowser QScrollBar::handle {background: #04818d}QSlider {height: 12p"
    "x}QSlider::groove:horizontal {background: #777; height: 2px}QSlider::handle {width: 0; height: 0"
    "; margin-top: -5px; margin-bottom: -5px; border-radius: 6px; background: qlineargradient(x1:0, y"
    "1:0, x2:1, y2:1, stop:0 #d5eaed, stop:1 #51b8c5)}QSlider::handle:hover {width: 12px; height: 12p"
    "x}QDialog {background-color: #222}QDialog > #head {padding: 7px; border-bottom: 1px solid #000; "
    "background: #222}QDialog > #btns {background: #000; padding-top: 1px;}QDialog > #btns QPushButto"
    "n {color: #FFF; padding: 7px 0 10px; background: #222;}QDialog > #btns QPushButton::disabled {co"
    "lor: #AAA}QListWidget {border: none; show-decoration-selected: 0; outline: 0; font-family: kvfon"
    "t; font-size: 15px; color: #FFF; background: transparent}QListWidget:item {border: none; outline"
    ": none; height: 35px; padding-left: 7px}QListWidget:item:selected {background: #04818d}QMenu {ba"
    "ckground-color: #222; padding: 1px}QMenu QFrame {background-color: #222}QMenu QLabel {color: #FF"
    "F; padding: 4px 50px 6px 5px; font-family: kvfont}QMenu QLabel:hover {background: #04818d}QMenu:"
    ":item {color: #FFF; padding: 4px 50px 6px 5px; font-family: kvfont}QMenu::item:selected {backgro"
    "und: #04818d}QSizeGrip {image: url(:/img/grip.svg); width: 16px; height: 16px}MError {background"
    ": rgba(0, 0, 0, 80%)}MError #Foot {border-radius: 5px; background: #DDD}MError #Btns {border-rad"
    "ius: 5px; background: #000}MError QPushButton {padding-top: 3px; padding-bottom: 5px; background"
    ": #DDD; color: #000; font-size: 13px}MLoad {background: rgba(0, 0, 0, 80%)}MLoad QPushButton {pa"
    "dding-top: 3px; padding-bottom: 5px; background: #DDD; color: #000; font-size: 13px; border-radi"
    "us: 5px}#Body {background: #000}#submit {border-radius:5px; background: #0f8800}#submit QLabel {"
    "font-weight: bold; color: #FFF}#reset {background: #e4076b; font-weight: bold; color: #FFF; bord"
    "er-radius: 5px; padding-top: 3px; padding-bottom: 6px; margin-top:15px}#error {color: #e4076b}#m"
    "ain QLabel {color: #FFF}#sect {border-bottom: 1px solid #777; font-size: 16px; font-weight:bold;"
    " margin-bottom: 5px; color: #FFF}#name {font-size: 14px; color: #FFF}#time {font-size: 11px; col"
    "or: #D6D6D6}#desc {font-size: 13px; color: #D6D6D6}#course #name {font-size: 14px; font-weight: "
    "bold;}#pub {font-size: 13px; font-weight:bold; color: #D6D6D6}#size {font-size: 13px; font-weigh"
    "t:bold; color: #D6D6D6}WSegment > #head > #name {font-size: 15px; font-weight: bold}";
} // namespace

// Qt Test pairs a slot with the one of the same name plus _data: the data slot fills a table, and
// the test slot then runs once for each row. Rename both together, or the test runs without its
// table and QFETCH finds no data.
class TestBranding : public QObject {
    Q_OBJECT
private slots:
    void constants();
    void styleSheetOfThisBuild();
    void styleSheetColourSlots();
    void siteAddress_data();
    void siteAddress();
    void serviceUrl_data();
    void serviceUrl();
    void contrastRatio_data();
    void contrastRatio();
    void styleTextPairs_data();
    void styleTextPairs();
    void styleSheetTextsReadable();
    void languageOwnName_data();
    void languageOwnName();
    void languageChoice_data();
    void languageChoice();
    void patterns_data();
    void patterns();
    void textDirection_data();
    void textDirection();
};

// Compares what was compiled in with literals written here, so a change to the version, the
// languages or the brand record needs a change in this slot too. The first mismatch ends the slot.
void TestBranding::constants() {
    QCOMPARE(QString::fromLatin1(AppName), QStringLiteral("Quorvel"));
    QCOMPARE(QString::fromLatin1(AppVersion), QStringLiteral("5.3.3.33"));
    QCOMPARE(BuildNumber, 33);
    // The anchors keep a longer text that merely contains 24 such digits from passing.
    QVERIFY(
        QRegularExpression(QStringLiteral("^[0-9a-f]{24}$")).match(QLatin1String(Branding.brand)).hasMatch());
    QCOMPARE(QString::fromLatin1(Branding.preferred), QStringLiteral("fa"));
    QCOMPARE(QString::fromLatin1(Branding.arrow), QStringLiteral("w"));
    QCOMPARE(OfferedLanguages(Branding), (QStringList{QStringLiteral("English"), QStringLiteral("Farsi"),
                                                      QStringLiteral("Arabic"), QStringLiteral("Kurdi")}));
    // Every offered language has a catalogue and a name of its own.
    for (const QString& name : OfferedLanguages(Branding)) QVERIFY(name == "English" || LanguageOwnName(name) != name);
    QCOMPARE(QString::fromLatin1(Branding.c5), QStringLiteral("#75f0c3"));
    QCOMPARE(QString::fromLatin1(Branding.c6), QStringLiteral("#222"));
    QCOMPARE(QString::fromLatin1(Branding.c9), QStringLiteral("#fec816"));
    QCOMPARE(QString::fromLatin1(Branding.c12), QStringLiteral("#FF0"));
    // The service address of this build carries its own host and brand.
    QVERIFY(ServiceUrl.startsWith(QStringLiteral("https://")));
    // Fixes the whole query, with 33 equal to the build number above and the brand last. Together
    // with the check of the scheme, only the part between them is left open.
    QVERIFY(ServiceUrl.endsWith(QStringLiteral("/?p=1&v=33&u=") + QLatin1String(Branding.brand)));
    QCOMPARE(ServiceUrl.count(QLatin1Char('?')), 1);
}

// Holds the generated sheet against the full literal, so that even a changed blank counts. On a
// mismatch the message gives the position and up to 60 characters of both texts from there,
// instead of two complete sheets.
void TestBranding::styleSheetOfThisBuild() {
    const QString actual = AppStyleSheet(Branding);
    const QString expected = QString::fromLatin1(kExpectedStyleSheet);
    if (actual != expected) {
        // Walks to the first differing character. When one sheet is the beginning of the other,
        // the loop stops at the end of the shorter one, whose excerpt is then empty.
        int i = 0;
        while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
            ++i;
        // Both excerpts go in with one arg() call. Put in one after the other, a marker such as %3
        // inside the first excerpt would be filled with the second.
        QFAIL(qPrintable(QStringLiteral("differs at %1: got \"%2\", want \"%3\"")
                             .arg(i)
                             .arg(actual.mid(i, 60), expected.mid(i, 60))));
    }
}

// A brand with twelve distinct colours: each colour must land in its own slots,
// in the order the pieces name them.
void TestBranding::styleSheetColourSlots() {
    // A copy, so that the shared record keeps its colours for the other slots. The markers are no
    // valid colours, which does not matter, as the sheet is only searched as text here.
    BrandingRecord brand = Branding;
    brand.c1 = "@c1@";
    brand.c2 = "@c2@";
    brand.c3 = "@c3@";
    brand.c4 = "@c4@";
    brand.c5 = "@c5@";
    brand.c6 = "@c6@";
    brand.c7 = "@c7@";
    brand.c8 = "@c8@";
    brand.c9 = "@c9@";
    brand.c10 = "@c10@";
    brand.c11 = "@c11@";
    brand.c12 = "@c12@";
    const QString sheet = AppStyleSheet(brand);
    QStringList order;
    // The closing at sign ends the number, so @c1@ and @c11@ cannot be taken for each other.
    auto it = QRegularExpression(QStringLiteral("@c(\\d+)@")).globalMatch(sheet);
    while (it.hasNext())
        order << it.next().captured(1);
    // The slots from the start of the sheet to its end: c2 for the side panel comes first, then c1
    // for its header. A moved piece or two swapped colours change the sequence. c5, c6, c9 and c12
    // are not in it, so the sheet must not use them.
    QCOMPARE(order.join(QLatin1Char(',')),
             QStringLiteral("2,1,4,4,1,4,1,4,1,1,1,10,11,1,1,1,7,8,8,3,3,4,4,4,4"));
    // The last rule has no colour slot, so the sequence above would not show that it is missing.
    QVERIFY(sheet.endsWith(QStringLiteral("}WSegment > #head > #name {font-size: 15px; font-weight: bold}")));
}

// The expected path is made of the first two letters of the language name in lower case. The last
// two rows cover names that are too short for that: one letter gives a path of one letter, and no
// name leaves just the slash.
void TestBranding::siteAddress_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("address");
    QTest::newRow("English") << "site.example"
                             << "English"
                             << "site.example/en";
    QTest::newRow("Farsi") << "site.example"
                           << "Farsi"
                           << "site.example/fa";
    QTest::newRow("Kurdi") << "site.example"
                           << "Kurdi"
                           << "site.example/ku";
    QTest::newRow("Arabic") << "127.0.0.1:48480"
                            << "Arabic"
                            << "127.0.0.1:48480/ar";
    QTest::newRow("one letter") << "h"
                                << "X"
                                << "h/x";
    QTest::newRow("empty language") << "h"
                                    << ""
                                    << "h/";
}

void TestBranding::siteAddress() {
    QFETCH(QString, host);
    QFETCH(QString, language);
    QFETCH(QString, address);
    QCOMPARE(MakeSiteAddress(host, language), address);
}

void TestBranding::serviceUrl_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("brand");
    QTest::addColumn<QString>("url");
    QTest::newRow("plain") << "api.example" << 33 << "0123456789abcdef01234567"
                           << "https://api.example/?p=1&v=33&u=0123456789abcdef01234567";
    QTest::newRow("host with port") << "127.0.0.1:48443" << 7 << "5eed0000000000000000c0de"
                                    << "https://127.0.0.1:48443/?p=1&v=7&u=5eed0000000000000000c0de";
    // A marker-like text in the brand is taken as it stands.
    QTest::newRow("marker in brand") << "h" << 33 << "%1%2"
                                     << "https://h/?p=1&v=33&u=%1%2";
}

void TestBranding::serviceUrl() {
    QFETCH(QString, host);
    QFETCH(int, build);
    QFETCH(QString, brand);
    QFETCH(QString, url);
    // The row with %1%2 as the brand fails if the brand is put in before a further arg() call,
    // because that call would then replace the markers inside the brand.
    QCOMPARE(MakeServiceUrl(host, build, brand), url);
}

// Each row gives the offered names, the preferred one and the system's language, then whether to
// ask and which row is preselected. An exact match of the preferred name decides first; the
// system's language counts only when no preferred name is given.
void TestBranding::languageChoice_data() {
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("ask");
    QTest::addColumn<int>("current");
    const QStringList two{QStringLiteral("English"), QStringLiteral("Farsi")};
    const QStringList three{QStringLiteral("Arabic"), QStringLiteral("English"), QStringLiteral("Kurdi")};
    // One language leaves nothing to ask, and current is 0 although neither fa nor English is in
    // the list.
    QTest::newRow("single offered, no dialog") << QStringList{QStringLiteral("Kurdi")} << "fa"
                                               << "English" << false << 0;
    // The preferred value is no name in the list, yet the expected row is 1. The system's language
    // would give row 0, so this shows that it is not consulted.
    QTest::newRow("fa preselects the second row") << two << "fa"
                                                  << "English" << true << 1;
    QTest::newRow("preferred English is row 0") << two << "English"
                                                << "Farsi" << true << 0;
    QTest::newRow("preferred Farsi") << two << "Farsi"
                                     << "English" << true << 1;
    // A match without regard to case would give row 0, and so would the system's language. The
    // expected 1 shows that a preferred name without a match takes the second row.
    QTest::newRow("match is case-sensitive") << two << "english"
                                             << "English" << true << 1;
    QTest::newRow("no preferred: system language") << two << ""
                                                   << "English" << true << 0;
    QTest::newRow("no preferred, unknown system") << three << ""
                                                  << "German" << true << 1;
    QTest::newRow("third row") << three << "Kurdi"
                               << "English" << true << 2;
}

// The ratio is (L + 0.05) of the lighter colour divided by (L + 0.05) of the darker one, L being
// the relative luminance. White on black is 1.05 / 0.05 = 21, and equal colours give 1.
void TestBranding::contrastRatio_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << "#000" << "#FFF" << 21.0;
    QTest::newRow("either order") << "#FFF" << "#000" << 21.0;
    QTest::newRow("same colour") << "#056280" << "#056280" << 1.0;
    QTest::newRow("grey on the old side panel") << "#999" << "#056280" << 2.40;
    QTest::newRow("white on the old accent") << "#FFF" << "#06AEBE" << 2.69;
    // This grey and the next lie just below and just above 4.5, the limit that
    // styleSheetTextsReadable applies, so a small error in the luminance shows here.
    QTest::newRow("mid grey on white") << "#777" << "#FFF" << 4.48;
    QTest::newRow("dark grey on white") << "#767676" << "#FFF" << 4.54;
    // Greys cannot reveal wrongly weighted channels, because their three channels are equal. Red
    // alone has the luminance 0.2126, and 1.05 / 0.2626 is 3.998, within the tolerance of 4.00.
    QTest::newRow("pure red on white") << "#F00" << "#FFF" << 4.00;
}

void TestBranding::contrastRatio() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(double, ratio);
    // The table is rounded to two decimals, which is off by 0.005 at most, so a tolerance of 0.01
    // is enough. The message prints the ratio computed.
    QVERIFY2(qAbs(ContrastRatio(QColor(a), QColor(b)) - ratio) < 0.01,
             qPrintable(QString::number(ContrastRatio(QColor(a), QColor(b)))));
}

// Each row is a small sheet and the pairs expected from it, in the order of the sheet. The ground
// passed by the test is #056280, so that colour in a result means that no rule supplied a
// background.
void TestBranding::styleTextPairs_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("pairs"); // "selector text on background"
    QTest::newRow("own background") << "A {color: #111; background: #EEE}" << QStringList{"A #111111 #eeeeee"};
    // The plain background stands later in the rule and still loses, so the order of the
    // declarations does not decide.
    QTest::newRow("background-color wins") << "A {color: #111; background-color: #EEE; background: #000}"
                                           << QStringList{"A #111111 #eeeeee"};
    QTest::newRow("on the ground") << "A {color: #111}" << QStringList{"A #111111 #056280"};
    QTest::newRow("transparent: the ground") << "A {color: #111; background: transparent}"
                                             << QStringList{"A #111111 #056280"};
    QTest::newRow("enclosing selector") << "#h {background: #EEE}#h QLabel {color: #222}"
                                        << QStringList{"#h QLabel #222222 #eeeeee"};
    // No rule exists for D > #b, so the search has to go on outwards to D to find #333.
    QTest::newRow("enclosing child selector") << "D {background: #333}D > #b QPushButton {color: #FFF}"
                                              << QStringList{"D > #b QPushButton #ffffff #333333"};
    QTest::newRow("comma list") << "A, B {color: #FFF}" << QStringList{"A #ffffff #056280", "B #ffffff #056280"};
    // The selected state sets only a background and takes its text colour from L. Its green must
    // not reach the pair of L itself, which stays on the ground.
    QTest::newRow("state under the element's text") << "L {color: #FFF}L:item:selected {background: #0A0}"
                                                    << QStringList{"L #ffffff #056280", "L:item:selected #ffffff #00aa00"};
    // The two selection properties form a pair of their own, marked (selected). V sets no ordinary
    // text colour, so it gives no second pair.
    QTest::newRow("selection") << "V {selection-background-color: #00F; selection-color: #FFF}"
                               << QStringList{"V (selected) #ffffff #0000ff"};
    // A gradient has no single colour to measure against, and the look of a translucent one
    // depends on what lies below. Such texts give no pair, not one on the ground.
    QTest::newRow("gradient: left out")
        << "A {color: #FFF; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #000, stop:1 #111)}"
        << QStringList{};
    QTest::newRow("translucent: left out") << "A {color: #FFF; background: rgba(0, 0, 0, 80%)}" << QStringList{};
    QTest::newRow("declarations only") << "background: #DDD; color: #111; border-radius: 3px"
                                       << QStringList{"* #111111 #dddddd"};
    // An indicator shows no text. Inheriting white from C would report white on white, a ratio of
    // 1, for something nobody reads.
    QTest::newRow("no text on an indicator") << "C {color: #FFF}C::indicator:checked {background: #FFF}"
                                             << QStringList{"C #ffffff #056280"};
    // The state takes its text from M::item, the same element without the state; M itself has no
    // rule.
    QTest::newRow("item of a menu") << "M::item {color: #FFF}M::item:selected {background: #000}"
                                    << QStringList{"M::item #ffffff #056280", "M::item:selected #ffffff #000000"};
    QTest::newRow("no text colour") << "A {background: #000}A QSlider {height: 2px}" << QStringList{};
}

void TestBranding::styleTextPairs() {
    QFETCH(QString, sheet);
    QFETCH(QStringList, pairs);
    QStringList got;
    // QColor::name() writes six lower-case digits, so the expected texts use that form even where
    // the sheet has the short one: #111 becomes #111111.
    for (const StyleTextPair& p : StyleTextPairs(sheet, QColor(QStringLiteral("#056280"))))
        got << p.selector + QLatin1Char(' ') + p.text.name() + QLatin1Char(' ') + p.background.name();
    QCOMPARE(got, pairs);
}

// Every text of the program's style sheet reads at 4.5 : 1 or better on the
// background it is drawn on: the side panel's, unless the sheet gives one (the
// error text belongs to the exam page, which is white).
void TestBranding::styleSheetTextsReadable() {
    const QColor side(QLatin1String(Branding.c2));
    // The sheet gives #error no background, so without this entry it would be measured against the
    // side panel.
    const QHash<QString, QColor> drawnOn = {{QStringLiteral("#error"), QColor(Qt::white)}};
    const QList<StyleTextPair> pairs = StyleTextPairs(AppStyleSheet(Branding), side);
    QStringList selectors;
    QStringList faint;
    // Takes each pair by value, so that a replaced background stays out of the list. Faint texts
    // are collected instead of failing at once, so one run names them all. A ratio of 2.40, as for
    // #999 on #056280 in the table above, would be listed; 4.54 would not.
    for (StyleTextPair p : pairs) {
        selectors << p.selector;
        if (drawnOn.contains(p.selector)) p.background = drawnOn.value(p.selector);
        const double ratio = ContrastRatio(p.text, p.background);
        if (ratio < 4.5)
            faint << QStringLiteral("%1: %2 on %3 is %4 : 1")
                         .arg(p.selector, p.text.name(), p.background.name())
                         .arg(ratio, 0, 'f', 2);
    }
    // An empty list could also mean that no pairs were found, which is why the selectors are
    // checked afterwards.
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
    // The walk reaches the texts that matter: the panel's, its header's, the
    // highlighted rows', the buttons'.
    for (const char* selector : {"QLabel", "#SHead QLabel", "#desc", "#time", "#pub", "#size", "#sect",
                                 "QListWidget:item:selected", "QComboBox QAbstractItemView (selected)",
                                 "QComboBox:disabled", "#submit QLabel", "#reset", "QMenu::item:selected",
                                 "QDialog > #btns QPushButton", "MError QPushButton"})
        QVERIFY2(selectors.contains(QLatin1String(selector)), selector);
}

// The lookup is exact: an unknown name, or farsi with a small f, comes back unchanged. The check
// in constants() builds on this, taking a name that returns itself as one without a translation,
// English excepted.
void TestBranding::languageOwnName_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("own");
    QTest::newRow("English") << "English" << "English";
    QTest::newRow("Farsi") << "Farsi" << QString::fromUtf8("فارسی");
    QTest::newRow("Arabic") << "Arabic" << QString::fromUtf8("العربية");
    QTest::newRow("Kurdi") << "Kurdi" << QString::fromUtf8("کوردی");
    QTest::newRow("unknown: as stored") << "German" << "German";
    QTest::newRow("case matters") << "farsi" << "farsi";
}

void TestBranding::languageOwnName() {
    QFETCH(QString, language);
    QFETCH(QString, own);
    QCOMPARE(LanguageOwnName(language), own);
}

void TestBranding::languageChoice() {
    QFETCH(QStringList, offered);
    QFETCH(QString, preferred);
    QFETCH(QString, system);
    QFETCH(bool, ask);
    QFETCH(int, current);
    const LanguageChoice choice = ChooseLanguage(offered, preferred, system);
    QCOMPARE(choice.ask, ask);
    QCOMPARE(choice.current, current);
    // The names must come back complete and in the offered order, since current is a position in
    // them.
    QCOMPARE(choice.names, offered);
}

// The first column picks one of three expressions by a word, and the last shows each match as a
// number sign, so what the match swallowed can be read from what is left.
void TestBranding::patterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("replaced");
    // The match takes the break, the blank after it and the pre tag up to its name; only the
    // closing bracket of that tag stays.
    QTest::newRow("break before pre") << "break"
                                      << "a<br> <pre>x"
                                      << "a#>x";
    QTest::newRow("self-closing break before img") << "break"
                                                   << "a<br/>\n<img src=1>"
                                                   << "a# src=1>";
    QTest::newRow("break before text") << "break"
                                       << "a<br><b>x"
                                       << "a<br><b>x";
    // The match is 0:0, so the leading zero of the minutes goes along with the hour. In the next
    // row it is only 0: because the minutes start with 1.
    QTest::newRow("zero hour") << "hour"
                               << "0:05:10"
                               << "#5:10";
    QTest::newRow("zero hour, two-digit minutes") << "hour"
                                                  << "0:15:10"
                                                  << "#15:10";
    // From its second character on, this text looks like the first hour row. A pattern not tied to
    // the start would turn it into 1#5:10.
    QTest::newRow("hours kept") << "hour"
                                << "10:05:10"
                                << "10:05:10";
    QTest::newRow("white space") << "space"
                                 << "a b\tc\nd"
                                 << "a#b#c#d";
}

void TestBranding::patterns() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(QString, replaced);
    // A word other than break and hour selects RxSpace, so a mistyped word in a row tests that
    // expression.
    const QRegularExpression& rx = pattern == QLatin1String("break")  ? RxBreakBeforeBlock
                                   : pattern == QLatin1String("hour") ? RxZeroHour
                                                                      : RxSpace;
    // An invalid expression matches nothing, so without this check the rows whose text stays
    // unchanged would still pass.
    QVERIFY(rx.isValid());
    QCOMPARE(QString(text).replace(rx, QStringLiteral("#")), replaced);
}

// Only the English catalogue is expected to report left to right. The last row names a catalogue
// that does not exist, so it shows the answer when loading fails: false, like the others.
void TestBranding::textDirection_data() {
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<bool>("ltr");
    QTest::newRow("English") << "English" << true;
    QTest::newRow("Farsi") << "Farsi" << false;
    QTest::newRow("Kurdi") << "Kurdi" << false;
    QTest::newRow("Arabic, untranslated") << "Arabic" << false;
    QTest::newRow("missing catalogue") << "Klingon" << false;
}

void TestBranding::textDirection() {
    QFETCH(QString, catalogue);
    QFETCH(bool, ltr);
    QTranslator translator;
    const bool loaded = translator.load(QStringLiteral(":/qm/") + catalogue + QStringLiteral(".qm"));
    if (catalogue != QLatin1String("Klingon")) {
#ifndef QUORVEL_HAVE_RESOURCES
        // QSKIP leaves the function, so without the resources the rows that need a catalogue end
        // here. The Klingon row still runs, as it expects loading to fail.
        QSKIP("the translation catalogues are not built into this tree");
#endif
        QVERIFY2(loaded, qPrintable(catalogue));
    } else {
        QVERIFY(!loaded);
    }
    QCoreApplication::installTranslator(&translator);
    // Stored first and compared only after the removal, because a failing QCOMPARE returns at once
    // and would leave the translator installed until its destructor runs.
    const bool result = CatalogueIsLeftToRight();
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(result, ltr);
    QVERIFY(CatalogueIsLeftToRight() == false); // without a catalogue the key itself comes back
}

#ifdef QUORVEL_HAVE_RESOURCES
#include "resources/Resources.h"
#endif

// Written by hand because of the order needed: the application object comes first, then the
// resources are registered, and only then do the tests load catalogues from them.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
#ifdef QUORVEL_HAVE_RESOURCES
    QuorvelInitResources();
#endif
    TestBranding test;
    // The result is not zero when a test failed, so the exit code tells a test runner about it.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_branding.moc"
