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

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGestureEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTapAndHoldGesture>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace {

// A screen reader sees the row as a list item named by its visible name, with the
// description as its description, and a press action that opens the course.
class WCourseAccessible final : public QAccessibleWidget {
public:
    explicit WCourseAccessible(WCourse* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return Row()->VisibleName();
        if (kind == QAccessible::Description)
            return QTextDocumentFragment::fromHtml(Row()->DescriptionLabel()->text())
                .toPlainText()
                .remove(QChar(0x200E))
                .remove(QChar(0x200F))
                .trimmed();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            Row()->Open();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    WCourse* Row() const { return static_cast<WCourse*>(widget()); }
};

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

QAccessibleInterface* CourseRowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("WCourse") && object && object->isWidgetType())
        return new WCourseAccessible(static_cast<WCourse*>(object));
    return nullptr;
}

} // namespace

WCourse::WCourse(QWidget* window, const CourseRow& row, QWidget* parent)
    : QWidget(parent), window(window), path(row.path), lid(row.lid), cid(row.cid) {
    static const bool accessible = (QAccessible::installFactory(CourseRowAccessible), true);
    Q_UNUSED(accessible)
    setObjectName(QStringLiteral("course"));
    grabGesture(Qt::TapAndHoldGesture);

    const QJsonObject info = QJsonDocument::fromJson(row.info.toUtf8()).object();
    const QString shownName = info.value(QStringLiteral("name")).toString();
    const QString shownDesc = info.value(QStringLiteral("desc")).toString();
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
    layout->addWidget(nameLabel);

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

void WCourse::Open() {
    if (isEnabled()) emit OpenCourse(lid, cid);
}

bool WCourse::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonRelease: {
        if (!isEnabled()) return false;
        auto* mouse = static_cast<QMouseEvent*>(e);
        if (mouse->button() == Qt::LeftButton) {
            Open();
            return true;
        }
        if (mouse->button() == Qt::RightButton) {
            Menu(mapToGlobal(mouse->localPos().toPoint()));
            return true;
        }
        return false;
    }
    case QEvent::Gesture: {
        if (!isEnabled()) return false;
        auto* gestures = static_cast<QGestureEvent*>(e);
        if (auto* hold = static_cast<QTapAndHoldGesture*>(gestures->gesture(Qt::TapAndHoldGesture));
            hold && hold->state() == Qt::GestureStarted)
            Menu(hold->position().toPoint());
        return true;
    }
    default:
        return QWidget::event(e);
    }
}

void WCourse::Menu(const QPoint& globalPos) {
    if (!isEnabled()) return;
    QPointer<QMenu> menu = new QMenu(this);
    const auto add = [&](const QString& text, void (WCourse::*action)()) {
        auto* entry = new WAction(text, menu);
        connect(entry, &QAction::triggered, this, action);
        menu->addAction(entry);
    };
    add(tr("Support Page"), &WCourse::OpenSupportPage);
    add(tr("Show Storage Location"), &WCourse::ShowStorageLocation);
    add(tr("Change Storage Location"), &WCourse::ChangeStorageLocation);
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
    dialog->SetMessage(tr("Delete %1 Files?").arg(name.toHtmlEscaped()) + QStringLiteral("<br>") +
                           tr("Delete Files Scope."),
                       true);
}

void WCourse::DeleteFiles() {
    DeleteCourseFiles(path, QDir::homePath());
}

void WCourse::AskDeleteCourse() {
    auto* dialog = new WDialog(this);
    dialog->AddButton(tr("Cancel"));
    dialog->AddButton(tr("Delete Course"), [this] { DeleteCourse(); });
    dialog->SetMessage(tr("Delete %1 Course?").arg(name.toHtmlEscaped()), true);
}

void WCourse::DeleteCourse() {
    CourseStore::Delete(lid, cid);
    // The rebuild deletes this row: it runs from the event loop, never inside the
    // dialog's or the menu's own call.
    QTimer::singleShot(1, this, [this] { emit Deleted(); });
}
