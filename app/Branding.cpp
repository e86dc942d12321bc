/*
 * Holds the brand's compiled-in values and turns them into addresses, language lists and the
 * application style sheet. The record is constant data, so the service address can be built from
 * it during static initialisation, while the site address stays empty until it is assigned. The
 * address, language and style helpers work on their arguments and do not read the global record,
 * so they can be called with other values as well. The list from OfferedLanguages has the form
 * ChooseLanguage takes, and the direction check depends on the translator being installed
 * beforehand.
 */
#include "app/Branding.h"

#include <QCoreApplication>
#include <QHash>

#ifndef QUORVEL_BRAND_ID
#error "QUORVEL_BRAND_ID must be defined by the build"
#endif
#ifndef QUORVEL_SITE_HOST
#error "QUORVEL_SITE_HOST must be defined by the build"
#endif
#ifndef QUORVEL_SERVICE_HOST
#error "QUORVEL_SERVICE_HOST must be defined by the build"
#endif

// Values are matched to the fields of BrandingRecord by position alone. Every field is a const
// char*, so a swapped pair of entries still compiles and just lands in the wrong places. The name
// is visible to other source files only because the header declares it extern; a const at
// namespace scope is otherwise local to its file.
const BrandingRecord Branding = {
    QUORVEL_BRAND_ID, QUORVEL_SITE_HOST, "fa",   "#04818d", "#056280",       "#FFF",
    "#D6D6D6",        "#75f0c3",         "#222", "#0f8800", "#e4076b",       "#fec816",
    "#d5eaed",        "#51b8c5",         "#FF0", "w",       "English&Farsi&Arabic&Kurdi",
};

const char* const AppName = "Quorvel";
// The last part repeats BuildNumber, a separate constant in the header that goes into the service
// address, so a new build number has to be entered in both places.
const char* const AppVersion = "5.3.3.33";

// Built before main runs. A static initialiser in another source file must not read it, because
// the order of initialisation between files is not fixed.
const QString ServiceUrl =
    MakeServiceUrl(QStringLiteral(QUORVEL_SERVICE_HOST), BuildNumber, QString::fromLatin1(Branding.brand));
QString SiteAddress;

// The match also takes in the start of the following tag and captures its name, so a replacement
// has to put that text back. The break tag matches with or without a slash, but not with a space
// before the slash.
const QRegularExpression RxBreakBeforeBlock(QStringLiteral("<br/?>\\s*<(pre|img)"));
// Removing the match turns 0:05:12 into 5:12 and 0:12:30 into 12:30, while 1:05:12 does not match
// and stays whole.
const QRegularExpression RxZeroHour(QStringLiteral("^0:0?"));
const QRegularExpression RxSpace(QStringLiteral("\\s"));

// Host and brand are inserted as they are, without percent-encoding, so both must already be valid
// inside a URL.
QString MakeServiceUrl(const QString& serviceHost, int build, const QString& brand) {
    QString url = QStringLiteral("https://") + serviceHost + QStringLiteral("/?p=%1&v=%2&u=%3");
    // Plain substitution, one marker at a time, so that a marker-like text in the
    // host or the brand is never filled in again.
    url.replace(QStringLiteral("%1"), QStringLiteral("1"));
    url.replace(QStringLiteral("%2"), QString::number(build));
    // The brand goes in last, so no later replacement scans its text.
    url.replace(QStringLiteral("%3"), brand);
    return url;
}

// Farsi gives the path "fa". A name shorter than two characters is used whole, and names that
// share their first two letters would share one address.
QString MakeSiteAddress(const QString& siteHost, const QString& language) {
    return siteHost + QLatin1Char('/') + language.left(2).toLower();
}

// Empty parts are kept, so an empty text yields a list with one empty name, not an empty list.
QStringList OfferedLanguages(const BrandingRecord& brand) {
    return QString::fromUtf8(brand.languages).split(QLatin1Char('&'));
}

QString LanguageOwnName(const QString& language) {
    // Built on the first call and kept. The keys are compared exactly, including case, so they
    // must be spelled as in the brand record.
    static const QHash<QString, QString> own = {
        {QStringLiteral("English"), QStringLiteral("English")},
        {QStringLiteral("Farsi"), QStringLiteral("فارسی")},
        {QStringLiteral("Arabic"), QStringLiteral("العربية")},
        {QStringLiteral("Kurdi"), QStringLiteral("کوردی")},
    };
    return own.value(language, language);
}

// Fixed text and colours alternate: a piece ends where a colour belongs, and the next one starts
// by finishing that declaration. Pieces therefore cannot be moved or edited alone without checking
// the braces across the joint. Colours are inserted unchecked and must be valid style sheet
// values. Selectors with # match object names and bare words match class names, so renaming either
// in the widgets drops their styling.
QString AppStyleSheet(const BrandingRecord& b) {
    QString s;
    s.reserve(8192);
    s += QStringLiteral("Win {background: #000; border: 0px}WSide {background: ");
    s += QLatin1String(b.c2);
    s += QStringLiteral("}#SHead {background: ");
    s += QLatin1String(b.c1);
    // The header's label rule wins over the general QLabel rule after it, because a selector with
    // an object name is more specific than one with only a class name.
    s += QStringLiteral(
        "}#SHead QLabel {color: #FFF; font-size: 17px; font-weight:bold}QToolTip {font-family: "
        "kvfont; font-size: 12px; background: #222; color: #FFF; padding: 2px}QLabel, "
        "QPushButton, QCheckBox, QRadioButton {color: ");
    s += QLatin1String(b.c4);
    s += QStringLiteral("; font-family: kvfont; font-size: 14px; padding: 0; border: none; outline: none; "
                        "margin: 0}QCheckBox::indicator {border: 2px solid ");
    s += QLatin1String(b.c4);
    s += QStringLiteral(
        "; border-radius: 3px; background-color: #EEE; width: 10px; height: 10px; margin-left: "
        "2px}QCheckBox::indicator:checked {background-color: ");
    s += QLatin1String(b.c1);
    s += QStringLiteral(
        "}QGroupBox {border: 0; padding: 0; margin: 0}QRadioButton::indicator {border: 2px solid ");
    s += QLatin1String(b.c4);
    // The width excludes the border, so the indicator measures 10 + 2 + 2 = 14 pixels, and a
    // radius of 7 makes it a circle.
    s += QStringLiteral("; border-radius: 7px; background-color: #FFF; width: 10px; height: "
                        "10px}QRadioButton::indicator::checked {background-color: ");
    s += QLatin1String(b.c1);
    s += QStringLiteral(
        "}QLineEdit, QTextEdit, QTimeEdit {padding: 0px; font-family: kvfont; font-size: 14px; "
        "background: transparent; color: ");
    s += QLatin1String(b.c4);
    s += QStringLiteral("; border: 1px solid #777; border-radius: 3px;}QTimeEdit:focus, QLineEdit:focus, "
                        "QTextEdit:focus {border: 1px solid ");
    s += QLatin1String(b.c1);
    s += QStringLiteral(
        ";}QTimeEdit::up-arrow {image: url(:/img/arw_up.png)}QTimeEdit::down-arrow {image: "
        "url(:/img/arw_down.png)}#search QLineEdit {border-top: 0; border-right: 0; border-left: 0px; "
        "border-bottom: 1px solid #FFF; border-radius: 0; color: #FFF; padding-bottom: 5px}#search "
        "QLineEdit::focus {border-top: 0; border-right: 0; border-left: 0px; border-bottom: 1px solid #FFF; "
        "border-radius: 0;}QComboBox {font-size: 14px; padding: 4px; border: 1px solid #999; background: "
        "#FFF; color: #444}QComboBox:disabled {background: #CCC; color: #555}QComboBox::drop-down {width: "
        "28px; height: 28px; border: 0}QComboBox::down-arrow {image: url(:/img/arrow_b.svg); width: 12px; "
        "height: 12px}QComboBox QAbstractItemView {selection-background-color: ");
    s += QLatin1String(b.c1);
    s += QStringLiteral(
        "; selection-color: #FFF; border: 1px solid #999; background: #FFF; color: #444}QComboBox "
        "QAbstractItemView QScrollBar {background: #FFF}QComboBox QAbstractItemView QScrollBar::handle "
        "{background: #888}QScrollArea {background: transparent}QScrollArea > QWidget > QWidget {background: "
        "transparent}QScrollBar:horizontal {height: 2px; margin: 0}QScrollBar:vertical {width: 2px; margin: "
        "0}QScrollBar::handle {background: #777}QScrollBar::add-line, QScrollBar::sub-line {border: 0; "
        "height: 0}QScrollBar::up-arrow, QScrollBar::down-arrow {border: 0; width: 0; height: "
        "0}QScrollBar::add-page, QScrollBar::sub-page {background: none}QTextBrowser {background: #FFF; "
        "color: #000; border: 0; padding-top: 10px}QTextBrowser:focus {border: 0}QTextBrowser "
        "QScrollBar::handle {background: ");
    s += QLatin1String(b.c1);
    // The handle has no size until the pointer is over it, then it is 12 x 12. The margins of -5
    // let it reach beyond the 2 pixel groove: 2 + 5 + 5 = 12.
    s += QStringLiteral("}QSlider {height: 12px}QSlider::groove:horizontal {background: #777; height: "
                        "2px}QSlider::handle {width: 0; height: 0; margin-top: -5px; margin-bottom: -5px; "
                        "border-radius: 6px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 ");
    s += QLatin1String(b.c10);
    s += QStringLiteral(", stop:1 ");
    s += QLatin1String(b.c11);
    s += QStringLiteral(
        ")}QSlider::handle:hover {width: 12px; height: 12px}QDialog {background-color: #222}QDialog > #head "
        "{padding: 7px; border-bottom: 1px solid #000; background: #222}QDialog > #btns {background: #000; "
        "padding-top: 1px;}QDialog > #btns QPushButton {color: #FFF; padding: 7px 0 10px; background: "
        "#222;}QDialog > #btns QPushButton::disabled {color: #AAA}QListWidget {border: none; "
        "show-decoration-selected: 0; outline: 0; font-family: kvfont; font-size: 15px; color: #FFF; "
        "background: transparent}QListWidget:item {border: none; outline: none; height: 35px; padding-left: "
        "7px}QListWidget:item:selected {background: ");
    s += QLatin1String(b.c1);
    s +=
        QStringLiteral("}QMenu {background-color: #222; padding: 1px}QMenu QFrame {background-color: "
                       "#222}QMenu QLabel {color: #FFF; padding: 4px 50px 6px 5px; font-family: kvfont}QMenu "
                       "QLabel:hover {background: ");
    s += QLatin1String(b.c1);
    s += QStringLiteral("}QMenu::item {color: #FFF; padding: 4px 50px 6px 5px; font-family: "
                        "kvfont}QMenu::item:selected {background: ");
    s += QLatin1String(b.c1);
    s += QStringLiteral(
        "}QSizeGrip {image: url(:/img/grip.svg); width: 16px; height: 16px}MError {background: rgba(0, 0, "
        "0, 80%)}MError #Foot {border-radius: 5px; background: #DDD}MError #Btns {border-radius: 5px; "
        "background: #000}MError QPushButton {padding-top: 3px; padding-bottom: 5px; background: #DDD; "
        "color: #000; font-size: 13px}MLoad {background: rgba(0, 0, 0, 80%)}MLoad QPushButton {padding-top: "
        "3px; padding-bottom: 5px; background: #DDD; color: #000; font-size: 13px; border-radius: "
        "5px}#Body {background: #000}#submit {border-radius:5px; background: ");
    s += QLatin1String(b.c7);
    s += QStringLiteral("}#submit QLabel {font-weight: bold; color: #FFF}#reset {background: ");
    s += QLatin1String(b.c8);
    s += QStringLiteral("; font-weight: bold; color: #FFF; border-radius: 5px; padding-top: 3px; "
                        "padding-bottom: 6px; margin-top:15px}#error {color: ");
    s += QLatin1String(b.c8);
    s += QStringLiteral("}#main QLabel {color: #FFF}#sect {border-bottom: 1px solid #777; font-size: 16px; "
                        "font-weight:bold; margin-bottom: 5px; color: ");
    s += QLatin1String(b.c3);
    s += QStringLiteral("}#name {font-size: 14px; color: ");
    s += QLatin1String(b.c3);
    s += QStringLiteral("}#time {font-size: 11px; color: ");
    s += QLatin1String(b.c4);
    s += QStringLiteral("}#desc {font-size: 13px; color: ");
    s += QLatin1String(b.c4);
    // This rule adds weight to the general #name rule and sets no colour, so course names keep the
    // colour given there.
    s += QStringLiteral("}#course #name {font-size: 14px; font-weight: bold;}#pub {font-size: 13px; "
                        "font-weight:bold; color: ");
    s += QLatin1String(b.c4);
    s += QStringLiteral("}#size {font-size: 13px; font-weight:bold; color: ");
    s += QLatin1String(b.c4);
    s += QStringLiteral("}WSegment > #head > #name {font-size: 15px; font-weight: bold}");
    return s;
}

LanguageChoice ChooseLanguage(const QStringList& offered, const QString& preferred,
                              const QString& systemLanguage) {
    LanguageChoice choice;
    choice.names = offered;
    // The early return leaves current at 0, which is a valid row only if there is one name.
    if (offered.size() < 2) return choice; // one name (or none): nothing to ask
    choice.ask = true;
    const QString wanted = preferred.isEmpty() ? systemLanguage : preferred;
    const int row = offered.indexOf(wanted);
    // Whole names are compared, so "fa" does not find "Farsi". With English, Farsi, Arabic and
    // Kurdi it falls back to row 1, which is Farsi. That row exists because shorter lists have
    // already returned.
    choice.current = row >= 0 ? row : 1;
    return choice;
}

// Without a matching translation, translate returns the key itself, "direction", so the result is
// false and the layout counts as right to left.
bool CatalogueIsLeftToRight() {
    return QCoreApplication::translate("QObject", "direction") == QLatin1String("ltr");
}
