#include "library/SCourses.h"

#include "library/CourseStore.h"
#include "library/LibraryRules.h"
#include "library/WCourse.h"
#include "player/BButton.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SCourses::SCourses(QWidget* window, DbErrorHandler dbError, QWidget* parent)
    : WSPane(parent), window(window), dbError(std::move(dbError)) {
    back->hide();
    title->setText(tr("Courses List"));
    downloadsButton =
        new BButton(QStringLiteral("download"), tr("Scheduled Downloads"), 18, 30, 30, 0, headerRow);
    headerRowLayout->addWidget(downloadsButton);
    settingsButton = new BButton(QStringLiteral("setting"), tr("Settings"), 18, 30, 30, 0, headerRow);
    headerRowLayout->addWidget(settingsButton);
}

bool SCourses::Load() {
    ResetSearch();
    ReplaceContent();
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(15, 15, 15, 15);
    box->setSpacing(15);
    contentLayout = box;

    QSqlError error;
    const std::vector<CourseRow> rows = CourseStore::List(&error);
    if (error.type() != QSqlError::NoError) {
        if (dbError) dbError(error);
        return false;
    }
    for (const CourseRow& row : rows) {
        auto* course = new WCourse(window, row, content);
        connect(course, &WCourse::OpenCourse, this, &SCourses::OpenCourse);
        connect(course, &WCourse::Deleted, this, &SCourses::CourseDeleted);
        box->addWidget(course, 0);
    }
    if (rows.empty()) return false;

    box->addStretch(1);
    show();
    QCoreApplication::processEvents();
    setEnabled(true);
    return true;
}

void SCourses::Deactivate() {
    setEnabled(false);
    QCoreApplication::processEvents();
    hide();
}

void SCourses::Search(const QString& term) {
    for (WCourse* row : Rows())
        row->setVisible(SearchMatches(term, row->LowerName(), row->LowerDescription()));
}

QList<WCourse*> SCourses::Rows() const {
    return content->findChildren<WCourse*>(QString(), Qt::FindDirectChildrenOnly);
}
