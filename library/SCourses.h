#pragma once
// The courses list: the courses of the local library, most recently opened first,
// one WCourse row each, filtered by the search box. Its header carries the buttons
// to the downloads and settings pages. GUI thread only.
#include "library/WSPane.h"

#include <QByteArray>
#include <QSqlError>
#include <functional>

class BButton;
class WCourse;

// Shows a database error over the main window; true when it showed one.
using DbErrorHandler = std::function<bool(const QSqlError&)>;

class SCourses final : public WSPane {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SCourses)
public:
    SCourses(QWidget* window, DbErrorHandler dbError, QWidget* parent = nullptr);

    // Rebuilds the rows from the library. True when there is at least one (the page
    // is then shown and enabled); false leaves the page hidden, also after a
    // database error, which goes to the error handler.
    bool Load();
    // Disables the page, lets pending events run once, hides it.
    void Deactivate();
    void Search(const QString& term) override;

    BButton* DownloadsButton() const { return downloadsButton; }
    BButton* SettingsButton() const { return settingsButton; }
    // The rows in list order (children of the current content widget).
    QList<WCourse*> Rows() const;

signals:
    // A row was clicked.
    void OpenCourse(const QByteArray& lid, const QByteArray& cid);
    // A course was deleted from the library; the panel rebuilds the list.
    void CourseDeleted();

private:
    QWidget* window;
    DbErrorHandler dbError;
    BButton* settingsButton;
    BButton* downloadsButton;
};
