#pragma once
// Build-time constants of the program: the brand record, the application name
// and version, the course service's address template, the site address and the
// shared text patterns. Everything here except SiteAddress is fixed before main
// runs and may be read from any thread; SiteAddress is written once at start-up,
// before any other thread exists.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The compiled-in brand record; a build for another brand changes only these values.
struct BrandingRecord {
    const char* brand;     // brand identifier: 24 lower-case hexadecimal digits
    const char* site;      // host name of the brand's web site
    const char* preferred; // preferred language name for the first-start dialog
    const char* c1;        // accent
    const char* c2;        // side panel background
    const char* c3;        // bright text
    const char* c4;        // dim text
    const char* c5;        // course contents rows
    const char* c6;        // course contents rows
    const char* c7;        // confirm button
    const char* c8;        // reset button and error text
    const char* c9;        // not read by the program
    const char* c10;       // slider handle gradient start
    const char* c11;       // slider handle gradient end
    const char* c12;       // course contents rows
    const char* arrow;     // arrow variant letter
    const char* languages; // offered language names joined by "&"
};

extern const BrandingRecord Branding;

extern const char* const AppName;    // "Quorvel"
extern const char* const AppVersion; // "5.3.3.33"
constexpr int BuildNumber = 33;

// "https://" + service host + "/?p=1&v=33&u=" + brand identifier.
extern const QString ServiceUrl;
// Site host + "/" + the first two letters of the interface language, lower-cased; no scheme.
extern QString SiteAddress;

// Shared read-only patterns: a line break before preformatted text or a picture
// (text view), a leading zero hour of a duration (contents tree), white space.
extern const QRegularExpression RxBreakBeforeBlock;
extern const QRegularExpression RxZeroHour;
extern const QRegularExpression RxSpace;

// The service address for a service host, build number and brand identifier.
QString MakeServiceUrl(const QString& serviceHost, int build, const QString& brand);
// The site address for a site host and an interface language name.
QString MakeSiteAddress(const QString& siteHost, const QString& language);
// The offered language names of a brand, in their order.
QStringList OfferedLanguages(const BrandingRecord& brand);

// A language's name as its own speakers write it (the stored name for one not known).
QString LanguageOwnName(const QString& language);

// The application style sheet: fixed pieces joined by the brand's colours.
QString AppStyleSheet(const BrandingRecord& brand);

// The first-start language choice. With exactly one offered name nothing is
// asked and that name is taken; otherwise the dialog lists the names and
// preselects the row equal to the preferred name (the brand's, or the system
// language's English name when the brand names none), else the second row.
struct LanguageChoice {
    QStringList names;
    int current = 0;
    bool ask = false;
};
LanguageChoice ChooseLanguage(const QStringList& offered, const QString& preferred,
                              const QString& systemLanguage);

// Whether the installed catalogue lays the interface out left to right: the
// key "direction" of the context "QObject" translates to exactly "ltr".
bool CatalogueIsLeftToRight();
