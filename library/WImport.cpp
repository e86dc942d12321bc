#include "library/WImport.h"

#include "app/Branding.h"
#include "app/Config.h"
#include "library/CourseStore.h"
#include "library/LibraryRules.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

WImport::WImport(const FolderPlan& folderPlan, const QString& storageFolder, QWidget* parent)
    : QFrame(parent), plan(folderPlan), storage(storageFolder) {
    setObjectName(QStringLiteral("import"));
    setAccessibleName(tr("Importing %1").arg(plan.name));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 10);
    box->setSpacing(4);
    auto* top = new QHBoxLayout;
    // The course's name stands on the reading side of the row whatever its own
    // letters (a Latin folder name in a Farsi row begins at the right), as the
    // courses list's names do.
    name = new QLabel(DirectionMark(Config::Get().ltr) + plan.name, this);
    name->setObjectName(QStringLiteral("name"));
    name->setAccessibleName(plan.name);
    name->setTextFormat(Qt::PlainText);
    top->addWidget(name, 1);
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    cancelButton->setAccessibleName(tr("Cancel Import"));
    cancelButton->setCursor(Qt::PointingHandCursor);
    top->addWidget(cancelButton);
    box->addLayout(top);
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("progress"));
    bar->setAccessibleName(tr("Import Progress"));
    bar->setRange(0, 1000);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    box->addWidget(bar);
    status = new QLabel(tr("Reading the folder"), this);
    status->setObjectName(QStringLiteral("status"));
    status->setTextFormat(Qt::PlainText);
    status->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(Branding.c4)));
    box->addWidget(status);
    connect(cancelButton, &QPushButton::clicked, this, &WImport::Cancel);

    // A course new to the library can be played lesson by lesson as they are
    // written; a course in the library already (a rescan) keeps what it has until
    // the new content is whole.
    bool found = true;
    firstImport = CourseStore::FindCourse(plan.lid, plan.cid, found) && !found;
    FolderImport::LessonReady ready;
    if (firstImport)
        ready = [this](const QString& description, const QByteArray& content, const QJsonObject& entry) {
            QMetaObject::invokeMethod(
                this, [this, description, content, entry] { Publish(description, content, entry); },
                Qt::QueuedConnection);
        };

    worker = QThread::create([this, ready] {
        outcome = FolderImport::Build(
            plan, storage,
            [this](const ImportProgress& p) {
                // Only changes of the whole percent (or of the file) cross to the GUI thread.
                const int percent = p.index * 1000 + int(p.share * 100);
                if (shownPercent.exchange(percent, std::memory_order_relaxed) == percent) return;
                QMetaObject::invokeMethod(this, [this, p] { ShowProgress(p); }, Qt::QueuedConnection);
            },
            &cancel, ready);
    });
    connect(worker, &QThread::finished, this, &WImport::Finish, Qt::QueuedConnection);
    worker->start(QThread::LowPriority);
}

WImport::~WImport() {
    cancel.store(true, std::memory_order_release);
    if (worker) {
        worker->wait();
        // A course entered while it was imported leaves the library again.
        if (listed && !committed) FolderImport::Withdraw(plan);
        // A course built whole but never written to the library leaves nothing behind.
        if (outcome.error.isEmpty() && !outcome.cancelled) FolderImport::TakeBackUnlisted(plan, outcome);
        delete worker;
    }
}

void WImport::Cancel() {
    if (cancel.load(std::memory_order_acquire)) return;
    // Nothing of the course may be playing while its files go.
    if (listed) emit Withdrawing();
    cancel.store(true, std::memory_order_release);
    cancelButton->setEnabled(false);
    status->setText(tr("Cancelling"));
}

void WImport::ShowProgress(const ImportProgress& p) {
    if (cancel.load(std::memory_order_acquire)) return;
    const int count = std::max(p.count, 1);
    bar->setValue(int(1000.0 * (p.index - 1 + p.share) / count));
    status->setText(FolderImport::ProgressText(p));
    emit Progressed(status->text(), bar->value());
}

void WImport::Finish() {
    QThread* done = worker;
    worker = nullptr;
    done->wait();
    delete done;
    const bool failed = outcome.cancelled || cancel.load(std::memory_order_acquire) || !outcome.error.isEmpty();
    if (failed && listed) {
        // The build took its files back (or they go below): the course leaves the
        // library, after whoever shows it let go.
        if (!cancel.load(std::memory_order_acquire)) emit Withdrawing();
        FolderImport::Withdraw(plan);
    }
    if (outcome.cancelled || (cancel.load(std::memory_order_acquire) && outcome.error.isEmpty())) {
        // Cancelled after the files were in place: a first import goes again.
        if (!outcome.cancelled) FolderImport::TakeBackUnlisted(plan, outcome);
        emit Done(false, QString(), {});
        return;
    }
    if (!outcome.error.isEmpty()) {
        emit Done(false, outcome.error, outcome.skipped);
        return;
    }
    const QString error = FolderImport::Commit(plan, outcome);
    committed = error.isEmpty();
    bar->setValue(1000);
    emit Done(error.isEmpty(), error, outcome.skipped);
}

void WImport::Publish(const QString& description, const QByteArray& content, const QJsonObject& entry) {
    // After Cancel the build takes everything back: nothing more enters the library.
    if (cancel.load(std::memory_order_acquire)) return;
    if (!FolderImport::Publish(plan, QDir::cleanPath(storage), description, content).isEmpty()) return;
    const bool first = !listed;
    listed = true;
    emit Published(entry, first);
}
