#include "library/SCourses.h"

#include "progress/ProgressStore.h"

#include "app/Config.h"
#include "controls/BButton.h"
#include "library/CourseStore.h"
#include "library/LibraryRules.h"
#include "library/WCourse.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

SCourses::SCourses(QWidget* window, DbErrorHandler dbError, QWidget* parent)
    : WSPane(parent), window(window), dbError(std::move(dbError)) {
    back->hide();
    title->setText(tr("Courses List"));
    downloadsButton =
        new BButton(QStringLiteral("download"), tr("Scheduled Downloads"), 18, 30, 30, 0, headerRow);
    headerRowLayout->addWidget(downloadsButton);
    settingsButton = new BButton(QStringLiteral("setting"), tr("Settings"), 18, 30, 30, 0, headerRow);
    headerRowLayout->addWidget(settingsButton);
    // Below the list, outside its rows: the "Add Course" entry (SCoursesAdd.cpp).
    mainLayout->addWidget(MakeAddEntry(this), 0);
}

bool SCourses::Load() {
    ResetSearch();
    term.clear();
    ++generation; // a build still running for the previous rows stops
    pending.clear();
    next = 0;

    QSqlError error;
    std::vector<CourseRow> rows = CourseStore::List(&error);
    // The first rows are made in a content widget that is not shown yet, and it
    // is put in place once they are in it: a row added to a visible list would lay
    // the whole list out again.
    auto* fresh = new QWidget;
    auto* box = new QVBoxLayout(fresh);
    box->setContentsMargins(15, 15, 15, 15);
    box->setSpacing(15);
    box->addStretch(1); // the rows go above it
    size_t made = 0;
    if (error.type() == QSqlError::NoError) {
        // Each course's share, from one query for the whole list.
        const QHash<QByteArray, ProgressStore::CourseMark> marks = ProgressStore::Courses();
        if (!marks.isEmpty())
            for (CourseRow& row : rows)
                row.percent = marks.value(row.lid + row.cid).percent;
        pending = std::move(rows);
        made = AddRows(fresh, box, kFirstRows).size();
    }
    empty = error.type() == QSqlError::NoError && made == 0;
    emptyNote = empty ? AddEmptyNote(fresh, box) : nullptr;
    // A screen reader reads the note with the entry it points to.
    addEntry->setAccessibleDescription(empty ? tr("No Courses Yet.") : QString());
    ReplaceContent(fresh);
    contentLayout = box;
    // An import stopped by the end of the program's last run is looked at once the
    // window is up: from the event loop, after the first load.
    if (!interruptedLooked && error.type() == QSqlError::NoError) {
        interruptedLooked = true;
        QTimer::singleShot(0, this, &SCourses::ResumeInterrupted);
    }
    if (error.type() != QSqlError::NoError) {
        if (dbError) dbError(error);
        return false;
    }
    if (made == 0) return false;

    show();
    QCoreApplication::processEvents();
    setEnabled(true);
    ScheduleMore();
    return true;
}

QList<WCourse*> SCourses::AddRows(QWidget* parent, QBoxLayout* box, size_t count) {
    const size_t end = std::min(pending.size(), next + count);
    QList<WCourse*> made;
    for (; next < end; ++next) {
        auto* course = new WCourse(window, pending[next], parent);
        connect(course, &WCourse::OpenCourse, this, &SCourses::OpenCourse);
        connect(course, &WCourse::Deleted, this, &SCourses::CourseDeleted);
        connect(course, &WCourse::DeletingFiles, this, &SCourses::DeletingFiles);
        connect(course, &WCourse::RescanFolder, this, [this](const QString& folder) { ImportFolder(folder); });
        box->insertWidget(box->count() - 1, course, 0); // above the stretch
        made << course;
    }
    if (next >= pending.size()) {
        pending.clear();
        pending.shrink_to_fit();
        next = 0;
    }
    return made;
}

void SCourses::ScheduleMore() {
    if (pending.empty()) return;
    const quint64 load = generation;
    QTimer::singleShot(0, this, [this, load] {
        if (load != generation || pending.empty()) return;
        // Laid out once for the whole step (see Relayout). The search in force
        // shows or hides each new row at once: added to a visible list, a row
        // would otherwise wait for the layout's own show, one posted event each.
        Relayout([this] {
            for (WCourse* row : AddRows(content, contentLayout, kRowsPerStep))
                row->Search(term);
        });
        ScheduleMore();
    });
}

QLabel* SCourses::AddEmptyNote(QWidget* parent, QBoxLayout* box) {
    auto* note = new QLabel(DirectionMark(Config::Get().ltr) + tr("No Courses Yet."), parent);
    note->setObjectName(QStringLiteral("empty"));
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    box->insertWidget(box->count() - 1, note, 0); // above the stretch
    return note;
}

bool SCourses::ShowEmpty() {
    if (!empty) return false;
    show();
    setEnabled(true);
    return true;
}

void SCourses::Deactivate() {
    setEnabled(false);
    QCoreApplication::processEvents();
    hide();
}

void SCourses::Search(const QString& searched) {
    // Rows still to be made take the same term.
    term = searched;
    Relayout([this] {
        for (WCourse* row : Rows())
            row->Search(term);
    });
}

void SCourses::Relayout(const std::function<void()>& change) {
    // A row shown in a visible list lays the whole list out at once; with the
    // list's layout switched off meanwhile, it is laid out once afterwards.
    QLayout* layout = content->layout();
    if (!layout) {
        change();
        return;
    }
    layout->setEnabled(false);
    change();
    layout->setEnabled(true);
    layout->invalidate();
    layout->activate();
}

QList<WCourse*> SCourses::Rows() const {
    return content->findChildren<WCourse*>(QString(), Qt::FindDirectChildrenOnly);
}
