// The courses list's "Add Course" entry: a course package chosen with a folder
// dialog, or dropped on the window, enters the library (CoursePackage::Add).
#include "app/Branding.h"
#include "app/Config.h"
#include "app/WDialog.h"
#include "library/CoursePackage.h"
#include "library/LibraryRules.h"
#include "library/SCourses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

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
    box->addWidget(addEntry);
    connect(addEntry, &QPushButton::clicked, this, &SCourses::ChoosePackage);
    return strip;
}

void SCourses::ChoosePackage() {
    QPointer<SCourses> self(this);
    // The main window carries the chooser, as for the rows' own folder choices.
    const QString chosen = QFileDialog::getExistingDirectory(
        window ? window : this, tr("Add Course"), lastPackage.isEmpty() ? QDir::homePath() : lastPackage,
        QFileDialog::ShowDirsOnly);
    if (!self || chosen.isEmpty()) return;
    lastPackage = chosen;
    AddPackage(chosen);
}

void SCourses::Refuse(const QString& reason) {
    auto* dialog = new WDialog(window ? window : this);
    dialog->AddButton(QCoreApplication::translate("WDialog", "Close"));
    dialog->SetMessage(tr("Add Course Failed %1.").arg(reason.toHtmlEscaped()), true);
}

bool SCourses::AddDropped(const QList<QUrl>& urls) {
    const QString folder = CoursePackage::DroppedFolder(urls);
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
