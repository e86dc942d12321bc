#include "library/WSide.h"

#include "app/Config.h"
#include "controls/BButton.h"
#include "library/RowKeys.h"
#include "library/SSettings.h"
#include "library/WPane.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {

bool TakesTab(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

// Moves the widgets of `page` that take the keyboard, in their order, to just
// before `next` (and its children) in the keyboard order of the window. A page
// built late would otherwise follow everything built before it.
void PlaceInKeyboardOrder(QWidget* page, QWidget* next) {
    // In their order in the chain as it stands (the order they were made in).
    QList<QWidget*> ordered;
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain())
        if (TakesTab(w) && page->isAncestorOf(w)) ordered << w;
    if (ordered.isEmpty()) return;
    // The last widget before `next` that takes the keyboard and is not moving.
    QWidget* anchor = next->previousInFocusChain();
    while (anchor != next && (!TakesTab(anchor) || page->isAncestorOf(anchor)))
        anchor = anchor->previousInFocusChain();
    if (anchor == next) return;
    for (QWidget* w : ordered) {
        QWidget::setTabOrder(anchor, w);
        anchor = w;
    }
}

} // namespace

WSide::WSide(QWidget* window, DbErrorHandler dbError) : QFrame(window), window(window) {
    setObjectName(QStringLiteral("side"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setFixedWidth(350);
    setMinimumHeight(0);
    setLayoutDirection(Config::Get().ltr ? Qt::LeftToRight : Qt::RightToLeft);
    box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);

    courses = new SCourses(window, std::move(dbError), this);
    box->addWidget(courses);
    connect(courses, &SCourses::OpenCourse, this, [this](const QByteArray& lid, const QByteArray& cid) {
        // Asked with the keyboard on the list: the course page takes the keyboard over
        // when it shows (the window holds the panel disabled in between, which takes
        // the keyboard off the row).
        const QWidget* keyboard = QApplication::focusWidget();
        keyboardOnList = keyboard && courses->isAncestorOf(keyboard);
        emit OpenCourse(lid, cid);
    });
    connect(courses, &SCourses::CourseDeleted, this, &WSide::ShowCourses);
    ShowCourses();
}

void WSide::BuildPages(const std::function<WPane*(QWidget* parent)>& makeDownloads) {
    if (course) return;
    // A plain page where no downloads page of its own is given; it carries its title
    // and its back button already.
    downloads = makeDownloads ? makeDownloads(this) : new WPane(this);
    if (!makeDownloads)
        downloads->Title()->setText(QCoreApplication::translate("SDownloads", "Download List"));
    course = new SCourse(this);
    box->addWidget(downloads);
    box->addWidget(course);

    connect(courses->DownloadsButton(), &QPushButton::clicked, this, [this] {
        emit ShowIdle();
        courses->hide();
        downloads->show();
    });
    connect(courses->SettingsButton(), &QPushButton::clicked, this, [this] {
        emit ShowIdle();
        courses->hide();
        downloads->hide();
        SettingsPage()->show();
    });
    connect(downloads->BackButton(), &QPushButton::clicked, this, &WSide::ShowCourses);
    connect(course->BackButton(), &QPushButton::clicked, this, &WSide::CloseCourse);
}

SSettings* WSide::SettingsPage() {
    if (settings || !course) return settings;
    settings = new SSettings(this);
    settings->hide();
    // Between the downloads and the course page, as if built with them.
    box->insertWidget(box->indexOf(course), settings);
    PlaceInKeyboardOrder(settings, course);
    connect(settings->BackButton(), &QPushButton::clicked, this, &WSide::ShowCourses);
    connect(settings, &SSettings::Restart, this, &WSide::Restart);
    connect(settings, &SSettings::NightWindowChanged, this, &WSide::NightWindowChanged);
    connect(settings, &SSettings::CaptionSizeChanged, this, &WSide::CaptionSizeChanged);
    return settings;
}

void WSide::HidePages() {
    // The constructor shows the list before BuildPages has made the other pages.
    if (course) course->hide();
    if (settings) settings->hide();
    if (downloads) downloads->hide();
    courses->hide();
}

void WSide::ShowCourses() {
    keyboardOnList = false;
    HidePages();
    // With no course in the library the list still shows, with its note and the
    // "Add Course" entry: the first course can be added, and the settings and
    // downloads pages reached. A failed query leaves it hidden.
    if (!courses->Load()) courses->ShowEmpty();
}

void WSide::ShowCourse(const QDir& folder, const QJsonObject& info, const QJsonArray& content,
                       const QJsonObject& user) {
    // Opened from the keyboard, the keyboard was on the list's row, which goes with
    // the list: it moves on to the course page's first row, so that the arrow keys and
    // a screen reader go on from there rather than from a hidden row.
    const QWidget* keyboard = QApplication::focusWidget();
    const bool hadKeyboard = keyboardOnList || (keyboard && isAncestorOf(keyboard));
    keyboardOnList = false;
    courses->Deactivate();
    if (settings) settings->hide();
    if (downloads) downloads->hide();
    courseFolder = folder;
    courseInfo = info;
    courseContent = content;
    courseUser = user;
    if (!course) return;
    course->Fill(folder, info, content, user);
    if (hadKeyboard) FocusFirstRow(course);
}
