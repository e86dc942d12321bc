#include "library/FolderImport.h"
#include "library/FolderRules.h"
#include "library/WCourse.h"

#include "app/Branding.h"
#include "app/Config.h"
#include "app/WDialog.h"
#include "library/CourseFiles.h"
#include "library/LibraryRules.h"
#include "library/ReferenceMetrics.h"
#include "library/RichText.h"
#include "library/WAction.h"
#include "platform/Platform.h"
#include "progress/ProgressRules.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace {

// The description: rich text wrapped to the list's width. The toolkit's label lays
// its document out several times for every size question (at width 0, at 80
// characters, and back again), which with thousands of rows is most of the list's
// start-up. This one measures once per width with one shared document, keeps the
// answer for the few widths the list uses, and leaves the label's own document to
// be laid out when it is painted.
class WrappedText final : public QLabel {
public:
    using QLabel::QLabel;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        for (const Size& known : cache)
            if (known.width == width) return known.height;
        // The list's width changes little: with and without its scroll bar.
        std::rotate(cache.rbegin(), cache.rbegin() + 1, cache.rend());
        const QMargins m = contentsMargins();
        const int extra = 2 * margin();
        cache.front() = {width, RichTextHeight(text(), font(), width - m.left() - m.right() - extra) +
                                    m.top() + m.bottom() + extra};
        return cache.front().height;
    }
    // The height follows from the width (above): the hints ask for no layout.
    QSize minimumSizeHint() const override { return QSize(0, fontMetrics().lineSpacing()); }
    QSize sizeHint() const override {
        const int known = cache.front().width >= 0 ? cache.front().height : fontMetrics().lineSpacing();
        return QSize(width(), known);
    }

protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange ||
            e->type() == QEvent::ContentsRectChange)
            Forget();
        QLabel::changeEvent(e);
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Polish) Forget();
        return QLabel::event(e);
    }

private:
    struct Size {
        int width = -1;
        int height = 0;
    };
    void Forget() { cache.fill(Size()); }

    mutable std::array<Size, 3> cache;
};

// The thin bar of a course's share done: the share in the text's colour over a
// faint track.
class ShareLine final : public QWidget {
public:
    ShareLine(int percent, QWidget* parent) : QWidget(parent), percent(percent) {
        setFixedHeight(3);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor colour = palette().color(QPalette::WindowText);
        QColor track = colour;
        track.setAlphaF(0.2);
        p.fillRect(rect(), track);
        const int done = width() * percent / 100;
        if (done > 0)
            p.fillRect(isRightToLeft() ? QRect(width() - done, 0, done, height())
                                       : QRect(0, 0, done, height()),
                       colour);
    }

private:
    int percent;
};

} // namespace

WCourse::WCourse(QWidget* window, const CourseRow& row, QWidget* parent)
    : WRow(QString(), QString(), true, parent), window(window), path(row.path), lid(row.lid), cid(row.cid),
      percent(std::clamp(row.percent, 0, 100)) {
    setObjectName(QStringLiteral("course"));

    const QJsonObject info = QJsonDocument::fromJson(row.info.toUtf8()).object();
    const QString shownName = info.value(QStringLiteral("name")).toString();
    const QString shownDesc = info.value(QStringLiteral("desc")).toString();
    title = shownName;
    name = shownName.toLower();
    description = shownDesc.toLower();
    const QString mark = DirectionMark(Config::Get().ltr);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);

    nameLabel = new QLabel(this);
    nameLabel->setObjectName(QStringLiteral("name"));
    nameLabel->setCursor(Qt::PointingHandCursor);
    nameLabel->setText(mark + ReferenceMetrics().elidedText(shownName, Qt::ElideRight, 2300));
    nameLabel->setToolTip(name);
    // The share done beside the name, and a thin bar under it.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(6);
    top->addWidget(nameLabel, 1);
    shareLabel = new QLabel(Progress::PercentText(percent), this);
    shareLabel->setObjectName(QStringLiteral("share"));
    top->addWidget(shareLabel, 0);
    layout->addLayout(top);
    shareBar = new ShareLine(percent, this);
    layout->addWidget(shareBar);

    descLabel = new WrappedText(this);
    descLabel->setObjectName(QStringLiteral("desc"));
    descLabel->setTextFormat(Qt::RichText);
    descLabel->setText(CourseDescriptionHtml(mark, shownDesc));
    descLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    descLabel->setContentsMargins(0, 0, 0, 0);
    descLabel->setOpenExternalLinks(true);
    descLabel->setWordWrap(true);
    layout->addWidget(descLabel);
}

QString WCourse::VisibleName() const {
    QString text = nameLabel->text();
    if (!text.isEmpty() && (text.at(0) == QChar(0x200E) || text.at(0) == QChar(0x200F))) text.remove(0, 1);
    return text;
}

QString WCourse::VisibleDescription() const {
    return QTextDocumentFragment::fromHtml(descLabel->text())
        .toPlainText()
        .remove(QChar(0x200E))
        .remove(QChar(0x200F))
        .trimmed();
}

QString WCourse::AccessibleDescription() const {
    return Progress::RowDescription(Progress::PercentText(percent), VisibleDescription());
}

void WCourse::Pressed() {
    emit OpenCourse(lid, cid);
}

void WCourse::RunMenu(const QPoint& globalPos) {
    QPointer<QMenu> menu = new QMenu(this);
    const auto add = [&](const QString& text, void (WCourse::*action)()) {
        auto* entry = new WAction(text, menu);
        connect(entry, &QAction::triggered, this, action);
        menu->addAction(entry);
    };
    add(tr("Support Page"), &WCourse::OpenSupportPage);
    add(tr("Show Storage Location"), &WCourse::ShowStorageLocation);
    add(tr("Change Storage Location"), &WCourse::ChangeStorageLocation);
    // A course imported from a folder is made again from it.
    if (const QString source = FolderImport::SourceFolder(path); lid == FolderRules::LocalGroupId() && !source.isEmpty()) {
        auto* entry = new WAction(tr("Rescan Folder"), menu);
        connect(entry, &QAction::triggered, this, [this, source] { emit RescanFolder(source); });
        menu->addAction(entry);
    }
    add(tr("Delete Files"), &WCourse::AskDeleteFiles);
    add(tr("Delete Course"), &WCourse::AskDeleteCourse);
    menu->exec(globalPos);
    delete menu; // null when the row went away while the menu ran
}

void WCourse::OpenSupportPage() {
    Platform::Get().ShellOpen(QUrl(SupportPageAddress(SiteAddress, lid, cid)));
}

void WCourse::ShowStorageLocation() {
    if (!path.isEmpty() && Platform::Get().ShellOpen(QUrl::fromLocalFile(path))) return;
    auto* dialog = new WDialog(this);
    const QString copied = path;
    dialog->AddButton(tr("Copy"), [copied] { QApplication::clipboard()->setText(copied); });
    dialog->SetMessage(path.toHtmlEscaped(), true);
}

void WCourse::ChangeStorageLocation() {
    QPointer<WCourse> self(this);
    // The main window carries the chooser: it outlives the list's rows.
    const QString chosen = QFileDialog::getExistingDirectory(
        window ? window : this, tr("Choose New Location"), path, QFileDialog::ShowDirsOnly);
    if (!self || chosen.isEmpty()) return;
    // The row follows the database: a failed update leaves both as they were.
    if (!CourseStore::SetPath(lid, cid, chosen)) return;
    path = chosen;
}

void WCourse::AskDeleteFiles() {
    auto* dialog = new WDialog(this);
    if (CheckCourseFolder(path, QDir::homePath()) != FolderRefusal::None) {
        dialog->AddButton(QCoreApplication::translate("WDialog", "Close"));
        dialog->SetMessage(tr("Files Not Deleted %1.").arg(path.toHtmlEscaped()), true);
        return;
    }
    dialog->AddButton(tr("Cancel"));
    dialog->AddButton(tr("Delete Files"), [this] { DeleteFiles(); });
    dialog->SetMessage(tr("Delete %1 Files?").arg(title.toHtmlEscaped()) + QStringLiteral("<br>") +
                           tr("Delete Files Scope."),
                       true);
}

void WCourse::DeleteFiles() {
    if (CheckCourseFolder(path, QDir::homePath()) != FolderRefusal::None) return;
    emit DeletingFiles(lid, cid);
    DeleteCourseFiles(path, QDir::homePath());
}

void WCourse::AskDeleteCourse() {
    auto* dialog = new WDialog(this);
    dialog->AddButton(tr("Cancel"));
    dialog->AddButton(tr("Delete Course"), [this] { DeleteCourse(); });
    dialog->SetMessage(tr("Delete %1 Course?").arg(title.toHtmlEscaped()), true);
}

void WCourse::DeleteCourse() {
    CourseStore::Delete(lid, cid);
    // The rebuild deletes this row: it runs from the event loop, never inside the
    // dialog's or the menu's own call.
    QTimer::singleShot(1, this, [this] { emit Deleted(); });
}
