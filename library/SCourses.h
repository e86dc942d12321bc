#pragma once
// The courses list: the courses of the local library, most recently opened first,
// one WCourse row each, filtered by the search box. Its header carries the buttons
// to the downloads and settings pages. GUI thread only.
#include "library/WSPane.h"

#include "library/CourseStore.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSqlError>
#include <QUrl>
#include <functional>
#include <vector>

class BButton;
class QBoxLayout;
class QLabel;
class QPushButton;
class WCourse;
class WImport;
struct FolderPlan;

// Shows a database error over the main window; true when it showed one.
using DbErrorHandler = std::function<bool(const QSqlError&)>;

class SCourses final : public WSPane {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SCourses)
public:
    SCourses(QWidget* window, DbErrorHandler dbError, QWidget* parent = nullptr);

    // Rows made before Load returns; the rest follow from the event loop in steps,
    // so that a large library shows its first rows at once.
    static constexpr size_t kFirstRows = 30;
    static constexpr size_t kRowsPerStep = 50;

    // Rebuilds the rows from the library. True when there is at least one (the page
    // is then shown and enabled); false leaves the page hidden, also after a
    // database error, which goes to the error handler.
    bool Load();
    // Rows of the last Load are still being made.
    bool Building() const { return !pending.empty(); }
    // The last Load found the library empty (and met no database error). Its
    // content then holds a short note in place of the rows, pointing to the "Add
    // Course" entry.
    bool EmptyLibrary() const { return empty; }
    // Shows and enables the page with that note and the entry when the last Load
    // found the library empty, so that the first course can be added (and the
    // settings and downloads pages reached); true when it did.
    bool ShowEmpty();
    // The note of an empty library; null otherwise.
    QLabel* EmptyNote() const { return emptyNote; }
    // Disables the page, lets pending events run once, hides it.
    void Deactivate();
    void Search(const QString& searched) override;

    BButton* DownloadsButton() const { return downloadsButton; }
    BButton* SettingsButton() const { return settingsButton; }
    // The rows made so far, in list order (children of the current content widget).
    QList<WCourse*> Rows() const;

    // Adds the course package in `folder` to the library (CoursePackage::Add). A
    // refused package is shown in a dialog over the window with the reason. On
    // success CourseAdded is emitted, and the list rebuilds itself (through the event
    // loop) when it is showing or has no rows. The "Add Course" entry calls it after
    // its folder dialog; the window calls it for a package folder dropped on it
    // (CoursePackage::DroppedFolder).
    bool AddPackage(const QString& folder);
    // What was dropped on the window: the package folder it names is added as by
    // AddPackage, a folder without a package is imported as by ImportFolder; anything
    // else (a file, several items, an address that is not a local one) is refused in
    // the same dialog, with the reason.
    bool AddDropped(const QList<QUrl>& urls);
    // The "Add Course" entry below the list.
    QPushButton* AddEntry() const { return addEntry; }
    // Imports the folder of lectures `folder` in the background (SCoursesAdd.cpp): a
    // WImport row shows its progress above the entries; when it is done the course
    // is added (CourseAdded, and the list rebuilds itself as for a package), and the
    // files that were skipped are listed in a dialog. A folder that cannot be
    // imported is refused in the dialog; null then. Importing the folder of a
    // course in the library again rescans it.
    WImport* ImportFolder(const QString& folder);
    // The "Add Folder as Course" entry, and the imports in progress.
    QPushButton* ImportEntry() const { return importEntry; }
    QList<WImport*> Imports() const;
    // Courses whose import stopped before its end (the program killed or crashed
    // during it): their content still holds entries marked "importing" while no
    // import of them runs. The import of a course whose folder is still there starts
    // again as by ImportFolder (the lessons written whole are kept); a course whose
    // folder is gone keeps the lessons written whole, loses the rows that waited,
    // and the learner is told in a dialog over the window. The first Load calls it
    // through the event loop, once.
    void ResumeInterrupted();

signals:
    // A row was clicked.
    void OpenCourse(const QByteArray& lid, const QByteArray& cid);
    // A course was deleted from the library; the panel rebuilds the list.
    void CourseDeleted();
    // A row's "Delete Files" is about to remove the course's files (WCourse::DeletingFiles).
    void DeletingFiles(const QByteArray& lid, const QByteArray& cid);
    // A course package was added to the library.
    void CourseAdded(const QByteArray& lid, const QByteArray& cid);
    // An item of a course being imported was written (its entry as written now): a
    // course page showing it lets the item be opened.
    void ImportedItem(const QByteArray& lid, const QByteArray& cid, const QJsonObject& entry);
    // The import of a course that is in the library while it is imported is
    // cancelled or failed: the course is about to leave the library and its files
    // to go, so whoever shows or plays it lets go now.
    void ImportWithdrawing(const QByteArray& lid, const QByteArray& cid);

private:
    // Makes up to `count` further rows of `pending` in `parent`, above the stretch
    // that ends `box`; returns them.
    QList<WCourse*> AddRows(QWidget* parent, QBoxLayout* box, size_t count);
    // The note of an empty library, above the stretch that ends `box`.
    QLabel* AddEmptyNote(QWidget* parent, QBoxLayout* box);
    void ScheduleMore();
    // Runs `change` (rows shown, hidden or added) and lays the list out once.
    void Relayout(const std::function<void()>& change);

    QWidget* window;
    DbErrorHandler dbError;
    std::vector<CourseRow> pending; // the rows of the last Load, while they are being made
    size_t next = 0;                // the first of them not made yet
    quint64 generation = 0;         // counts the loads; a step of an older one stops
    QString term;                   // the search in force
    bool empty = false;             // the last Load found no course
    QLabel* emptyNote = nullptr;    // in the content widget while it is empty
    BButton* settingsButton;
    BButton* downloadsButton;

    // The "Add Course" entry (SCoursesAdd.cpp), in a strip of its own below the
    // list; its folder dialog starts at the last package chosen.
    QWidget* MakeAddEntry(QWidget* parent);
    // The folder dialog over the main window, titled `title`, starting at the last
    // folder chosen; empty when nothing was chosen or this page went away meanwhile.
    QString ChooseFolder(const QString& title);
    // Another page of the panel is shown in this one's place.
    bool OtherPageShown() const;
    // The dialog over the window that says why nothing was added.
    void Refuse(const QString& reason);
    QPushButton* addEntry = nullptr;
    QString lastPackage;
    // Starts importing the scanned `plan` in a WImport row.
    WImport* StartImport(const FolderPlan& plan);
    QPushButton* importEntry = nullptr;
    bool interruptedLooked = false;   // ResumeInterrupted was scheduled
    QBoxLayout* importRows = nullptr; // WImport rows, in the strip of the entries
};
