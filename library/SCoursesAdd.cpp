// The courses list's "Add Course" entry: a course package chosen with a folder
// dialog, or dropped on the window, enters the library (CoursePackage::Add). Beside
// it "Add Folder as Course": a folder of lectures is imported (FolderImport) in the
// background, shown as a WImport row above the two entries until it is done. An
// import the program's last run did not finish is taken up again at the start.
#include "app/Branding.h"
#include "app/Config.h"
#include "app/WDialog.h"
#include "library/CoursePackage.h"
#include "library/CourseStore.h"
#include "library/FolderImport.h"
#include "library/FolderRules.h"
#include "library/LibraryRules.h"
#include "library/SCourses.h"
#include "library/WImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The course's content as stored; empty when the course is not in the library.
QJsonArray StoredContent(const QByteArray& lid, const QByteArray& cid,
                         CourseStore::CourseRecord* record = nullptr) {
    CourseStore::CourseRecord stored;
    bool found = false;
    if (!CourseStore::Record(lid, cid, stored, found) || !found) return {};
    if (record) *record = stored;
    return QJsonDocument::fromJson(stored.data).array();
}

// Takes the entries still marked "importing" out of a course in the library: the
// lessons written whole stay. True when the content changed.
bool DropPendingEntries(const QByteArray& lid, const QByteArray& cid) {
    CourseStore::CourseRecord record;
    const QJsonArray content = StoredContent(lid, cid, &record);
    if (!FolderRules::HoldsPendingEntries(content)) return false;
    return CourseStore::SetContent(
        lid, cid, QJsonDocument(FolderRules::WithoutPendingEntries(content)).toJson(QJsonDocument::Compact),
        record.info);
}

} // namespace

QWidget* SCourses::MakeAddEntry(QWidget* parent) {
    auto* strip = new QWidget(parent);
    auto* box = new QVBoxLayout(strip);
    box->setContentsMargins(15, 10, 15, 15);
    addEntry = new QPushButton(DirectionMark(Config::Get().ltr) + tr("Add Course"), strip);
    addEntry->setObjectName(QStringLiteral("add"));
    addEntry->setCursor(Qt::PointingHandCursor);
    addEntry->setAccessibleName(tr("Add Course"));
    addEntry->setStyleSheet(
        QStringLiteral("QPushButton {color: %1; font-weight: bold; border: 1px dashed %2; "
                       "border-radius: 5px; padding: 8px 0}")
            .arg(QLatin1String(Branding.c3), QLatin1String(Branding.c4)));
    // Imports in progress, above the entries.
    importRows = new QVBoxLayout;
    importRows->setContentsMargins(0, 0, 0, 0);
    importRows->setSpacing(0);
    box->insertLayout(0, importRows);
    box->addWidget(addEntry);
    connect(addEntry, &QPushButton::clicked, this, [this] {
        const QString chosen = ChooseFolder(tr("Add Course"));
        if (!chosen.isEmpty()) AddPackage(chosen);
    });
    importEntry = new QPushButton(DirectionMark(Config::Get().ltr) + tr("Add Folder as Course"), strip);
    importEntry->setObjectName(QStringLiteral("import"));
    importEntry->setCursor(Qt::PointingHandCursor);
    importEntry->setAccessibleName(tr("Add Folder as Course"));
    importEntry->setStyleSheet(addEntry->styleSheet());
    box->addSpacing(8);
    box->addWidget(importEntry);
    connect(importEntry, &QPushButton::clicked, this, [this] {
        const QString chosen = ChooseFolder(tr("Add Folder as Course"));
        if (!chosen.isEmpty()) ImportFolder(chosen);
    });
    return strip;
}

WImport* SCourses::ImportFolder(const QString& folder) {
    FolderPlan plan;
    QString refused = FolderImport::Scan(folder, QString(), plan);
    for (const WImport* running : Imports())
        if (refused.isEmpty() && running->Plan().cid == plan.cid)
            refused = tr("%1 is being imported already").arg(folder);
    if (!refused.isEmpty()) {
        Refuse(refused);
        return nullptr;
    }
    return StartImport(plan);
}

WImport* SCourses::StartImport(const FolderPlan& plan) {
    // A course whose rows wait for an import (one the last run did not finish).
    const bool waiting = FolderRules::HoldsPendingEntries(StoredContent(plan.lid, plan.cid));
    auto* row = new WImport(plan, FolderImport::StorageFor(plan, QString()), importRows->parentWidget());
    importRows->addWidget(row);
    row->show(); // made after the page was shown
    const QByteArray lid = plan.lid, cid = plan.cid;
    const auto reload = [this] {
        QTimer::singleShot(1, this, [this] {
            if (isVisible() || (Rows().isEmpty() && !OtherPageShown())) Load();
        });
    };
    // A new course enters the list with its first lesson; its rows follow each lesson.
    connect(row, &WImport::Published, this, [this, lid, cid, reload](const QJsonObject& entry, bool first) {
        if (first) reload();
        emit ImportedItem(lid, cid, entry);
    });
    connect(row, &WImport::Withdrawing, this, [this, lid, cid] { emit ImportWithdrawing(lid, cid); });
    connect(row, &WImport::Done, this,
            [this, row, reload, waiting](bool added, const QString& error,
                                         const std::vector<SkippedFile>& skipped) {
                const FolderPlan plan = row->Plan();
                const bool listed = row->Listed();
                row->hide();
                row->deleteLater();
                if (!error.isEmpty()) Refuse(error);
                // A course entered while it was imported left the library again.
                if (!added && listed) reload();
                // A course that stays in the library without its new content (the
                // import cancelled or failed) keeps what was written whole before;
                // rows that waited for this import leave it rather than stay
                // "Importing…" with no import running.
                if (!added && !listed) DropPendingEntries(plan.lid, plan.cid);
                if (!added) return;
                // The rows that waited can be opened now, in a course page showing them.
                if (waiting)
                    for (const QJsonValue& entry : StoredContent(plan.lid, plan.cid))
                        if (entry.toObject().value(QLatin1String("type")).toString() != QLatin1String("seg"))
                            emit ImportedItem(plan.lid, plan.cid, entry.toObject());
                if (!skipped.empty()) {
                    QString list;
                    for (const SkippedFile& s : skipped)
                        // The path keeps its own direction in a note of either direction.
                        list += QStringLiteral("\n") + QChar(0x2068) + s.path + QChar(0x2069) +
                                QStringLiteral(": ") + s.reason;
                    auto* dialog = new WDialog(window ? window : this);
                    dialog->AddButton(QCoreApplication::translate("WDialog", "Close"));
                    dialog->SetMessage(
                        tr("Some files were skipped:%1").arg(list).toHtmlEscaped().replace(QLatin1Char('\n'),
                                                                                             QLatin1String("<br>")),
                        true);
                }
                emit CourseAdded(plan.lid, plan.cid);
                QTimer::singleShot(1, this, [this] {
                    if (isVisible() || (Rows().isEmpty() && !OtherPageShown())) Load();
                });
            });
    return row;
}

void SCourses::ResumeInterrupted() {
    QStringList told; // one paragraph for each course that cannot be finished
    for (const CourseRow& course : CourseStore::WithImportMarks()) {
        CourseStore::CourseRecord record;
        if (!FolderRules::HoldsPendingEntries(StoredContent(course.lid, course.cid, &record))) continue;
        bool running = false;
        for (const WImport* row : Imports())
            running = running || (row->Plan().lid == course.lid && row->Plan().cid == course.cid);
        if (running) continue;
        // Where the folder still reads as this course's, its import goes on.
        const QString source = FolderImport::SourceFolder(record.path);
        FolderPlan plan;
        QString why = source.isEmpty() ? tr("the folder it was imported from is not known")
                                       : FolderImport::Scan(source, QString(), plan);
        if (why.isEmpty() && (plan.lid != course.lid || plan.cid != course.cid))
            why = tr("the folder it was imported from is not known");
        if (why.isEmpty() && StartImport(plan)) continue;
        DropPendingEntries(course.lid, course.cid);
        const QString name =
            QJsonDocument::fromJson(record.info.toUtf8()).object().value(QLatin1String("name")).toString();
        // The name keeps its own direction in a note of either direction.
        told << tr("The import of %1 stopped before its end and cannot be finished: %2. The lessons imported "
                   "before it stopped stay in the course.")
                    .arg(QChar(0x2068) + name + QChar(0x2069), why);
    }
    if (told.isEmpty()) return;
    auto* dialog = new WDialog(window ? window : this);
    dialog->AddButton(QCoreApplication::translate("WDialog", "Close"));
    QStringList paragraphs;
    for (const QString& t : told)
        paragraphs << t.toHtmlEscaped();
    dialog->SetMessage(paragraphs.join(QLatin1String("<br><br>")), true);
}

QList<WImport*> SCourses::Imports() const {
    QList<WImport*> rows;
    for (int i = 0; importRows && i < importRows->count(); ++i)
        if (auto* row = qobject_cast<WImport*>(importRows->itemAt(i)->widget()); row && !row->isHidden())
            rows << row;
    return rows;
}

QString SCourses::ChooseFolder(const QString& title) {
    QPointer<SCourses> self(this);
    // The main window carries the chooser, as for the rows' own folder choices.
    const QString chosen = QFileDialog::getExistingDirectory(
        window ? window : this, title, lastPackage.isEmpty() ? QDir::homePath() : lastPackage,
        QFileDialog::ShowDirsOnly);
    if (!self || chosen.isEmpty()) return QString();
    lastPackage = chosen;
    return chosen;
}

void SCourses::Refuse(const QString& reason) {
    auto* dialog = new WDialog(window ? window : this);
    dialog->AddButton(QCoreApplication::translate("WDialog", "Close"));
    dialog->SetMessage(tr("Add Course Failed %1.").arg(reason.toHtmlEscaped()), true);
}

bool SCourses::AddDropped(const QList<QUrl>& urls) {
    const QString folder = CoursePackage::DroppedFolder(urls);
    // A folder without a course package is a folder of lectures.
    if (const QString lectures = FolderImport::DroppedLectureFolder(urls); folder.isEmpty() && !lectures.isEmpty())
        return ImportFolder(lectures) != nullptr;
    if (folder.isEmpty()) {
        Refuse(CoursePackage::DropRefusal(urls));
        return false;
    }
    return AddPackage(folder);
}

bool SCourses::OtherPageShown() const {
    const QWidget* holder = parentWidget();
    if (!holder) return false;
    for (const QWidget* page : holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (page != this && !page->isWindow() && qobject_cast<const WPane*>(page) && page->isVisible())
            return true;
    return false;
}

bool SCourses::AddPackage(const QString& folder) {
    const AddResult added = CoursePackage::Add(folder);
    if (!added.ok) {
        Refuse(added.error);
        return false;
    }
    emit CourseAdded(added.lid, added.cid);
    // The list shows the new course at once when it is in view, or when it was
    // empty and no other page stands in its place (the page then shows itself).
    // Behind another page it waits for the next time the list is shown. Not inside
    // the caller: a rebuild replaces the rows.
    if (isVisible() || (Rows().isEmpty() && !OtherPageShown()))
        QTimer::singleShot(1, this, [this] {
            if (isVisible() || (Rows().isEmpty() && !OtherPageShown())) Load();
        });
    return true;
}
