#pragma once
// The side panel beside the player area: shows one page at a time, the courses
// list, the open course's contents, the downloads page or the settings page, and
// moves between them. The panel never reaches into the main window: what needs the
// window (opening or closing a course, the idle page, database errors) leaves as a
// signal or through the callback given at construction. GUI thread only.
//
// Set-up in two steps, as the main window builds itself: the constructor builds
// the panel and loads the courses list; BuildPages adds the other pages and wires
// the navigation between them. The settings page (with its list of the system's
// audio outputs) is built when it is first shown or asked for, in its place among
// the pages and in the keyboard order.
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/SSettings.h"

#include <QByteArray>
#include <QDir>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <functional>

class QVBoxLayout;
class WPane;

class WSide final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WSide)
public:
    // window: the main window (the parent); dbError: shows a database error over it
    // (called when the list query fails, also from inside this constructor).
    explicit WSide(QWidget* window, DbErrorHandler dbError = {});

    // Creates the downloads and course pages (the settings page goes between them
    // when it is built), and connects their buttons. Called once. makeDownloads builds the downloads page
    // (the window's, which carries the scheduler); without it a plain page stands in.
    void BuildPages(const std::function<WPane*(QWidget* parent)>& makeDownloads = {});

    // Hides every page, then rebuilds the courses list and shows it: its rows, or,
    // when the library holds no course, its note pointing to the "Add Course"
    // entry. After a database error it stays hidden.
    void ShowCourses();

    // The course page with the course's storage folder, description, content array
    // and its group's user record; the courses list is deactivated and the settings
    // and downloads pages hidden.
    void ShowCourse(const QDir& folder, const QJsonObject& info, const QJsonArray& content,
                    const QJsonObject& user);

    SCourses* CoursesPage() const { return courses; }
    // The pages BuildPages makes; null before it ran. The window connects the
    // course page's signals (selected rows, file deletions, rows going away).
    SCourse* CoursePage() const { return course; }
    // The settings page, built now when it was not yet (hidden); null before BuildPages.
    SSettings* SettingsPage();
    // Whether the settings page was built.
    bool SettingsBuilt() const { return settings != nullptr; }
    WPane* DownloadsPage() const { return downloads; }

    // The values the last ShowCourse handed over (the course page's input).
    const QDir& CourseFolder() const { return courseFolder; }
    const QJsonObject& CourseInfo() const { return courseInfo; }
    const QJsonArray& CourseContent() const { return courseContent; }
    const QJsonObject& CourseUser() const { return courseUser; }

signals:
    // A course row was clicked: the window opens the course (and calls ShowCourse
    // when it succeeded).
    void OpenCourse(const QByteArray& lid, const QByteArray& cid);
    // The downloads or settings button was pressed: the main area shows its idle page.
    void ShowIdle();
    // The course page's back button: the window closes the open course.
    void CloseCourse();
    // The settings page asks for a restart (after a language change, or with the
    // database reset): the window closes as it always closes, then starts anew.
    void Restart(bool resetDatabase);
    // The settings page's changes the window follows (SSettings' signals of the
    // same names), passed on from the moment the page is built.
    void NightWindowChanged(int from, int till);
    void CaptionSizeChanged(int size);

private:
    void HidePages();

    QVBoxLayout* box;
    QWidget* window;
    SCourses* courses;
    SCourse* course = nullptr;
    SSettings* settings = nullptr;
    WPane* downloads = nullptr;
    QDir courseFolder;
    QJsonObject courseInfo;
    QJsonArray courseContent;
    QJsonObject courseUser;
    bool keyboardOnList = false; // the last course was asked for with the keyboard on the list
};
