#include "library/WContent.h"

#include "app/Branding.h"
#include "app/Config.h"
#include "app/IconTable.h"
#include "app/WDialog.h"
#include "library/CourseRules.h"
#include "library/LibraryRules.h"
#include "library/ReferenceMetrics.h"
#include "library/WAction.h"
#include "library/WSegment.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGestureEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTapAndHoldGesture>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace {

// A screen reader sees a row as a list item named by its visible text ("N. name"),
// described by its description, with a press action that selects it as a click
// does and, on media rows, the context menu.
class WContentAccessible final : public QAccessibleWidget {
public:
    explicit WContentAccessible(WContent* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return Row()->VisibleName();
        if (kind == QAccessible::Description) return Row()->VisibleDescription();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = Row()->Current();
        return s;
    }
    QStringList actionNames() const override {
        QStringList names{pressAction()};
        if (qobject_cast<WMedia*>(Row())) names << showMenuAction();
        return names;
    }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            Row()->Select();
        } else if (action == showMenuAction()) {
            if (auto* media = qobject_cast<WMedia*>(Row()); media && media->isEnabled())
                media->Menu(media->mapToGlobal(media->rect().center()));
        }
    }

private:
    WContent* Row() const { return static_cast<WContent*>(widget()); }
};

QAccessibleInterface* ContentRowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("WContent") && object && object->isWidgetType())
        return new WContentAccessible(static_cast<WContent*>(object));
    return nullptr;
}

} // namespace

WContent::WContent(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, Kind kind,
                   QWidget* parent)
    : WSearch(QString(), QString(), parent), kind(kind), gate(gate), segment(segment), number(number) {
    static const bool accessible = (QAccessible::installFactory(ContentRowAccessible), true);
    Q_UNUSED(accessible)
    type = JsonText(entry.value(QLatin1String("type")));
    title = JsonText(entry.value(QLatin1String("name")));
    shownDesc = JsonText(entry.value(QLatin1String("desc")));
    name = title.toLower();
    description = shownDesc.toLower();
    id = ItemId(JsonText(entry.value(QLatin1String("_id"))));
    seconds = RowDurationSeconds(type, entry);
    duration = kind == Exam
                   ? JsonInt(entry.value(QLatin1String("exam")).toObject().value(QLatin1String("time")))
                   : int(seconds);
    mark = DirectionMark(Config::Get().ltr);
}

void WContent::Build() {
    if (nameLabel) return;
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(15, 6, 15, 6);
    box->setSpacing(0);

    auto* top = new QWidget(this);
    top->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(top);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    nameLabel = new QLabel(top);
    nameLabel->setObjectName(QStringLiteral("name"));
    nameLabel->setText(mark + VisibleName());
    nameLabel->setToolTip(title);
    line->addWidget(nameLabel);
    line->addStretch(1);
    if (seconds != 0) {
        timeLabel = new QLabel(DurationText(seconds), top);
        timeLabel->setObjectName(QStringLiteral("time"));
        timeLabel->setContentsMargins(4, 3, 4, 0);
        line->addWidget(timeLabel);
    }
    iconLabel = new QLabel(top);
    iconLabel->setPixmap(IconFor(type));
    line->addWidget(iconLabel);
    box->addWidget(top);

    if (HasVisibleText(shownDesc)) {
        descLabel = new QLabel(this);
        descLabel->setObjectName(QStringLiteral("desc"));
        descLabel->setContentsMargins(0, 5, 0, 0);
        descLabel->setWordWrap(true);
        descLabel->setOpenExternalLinks(true);
        descLabel->setTextFormat(Qt::RichText);
        descLabel->setText(ContentDescriptionHtml(QString::fromLatin1(Branding.c12), mark, shownDesc));
        descLabel->setVisible(current);
        box->addWidget(descLabel);
    }
}

bool WContent::Search(const QString& term) {
    const bool visible = SearchMatches(term, name, description);
    setVisible(visible);
    return visible;
}

QLabel* WContent::NameLabel() const {
    const_cast<WContent*>(this)->Build();
    return nameLabel;
}

QLabel* WContent::TimeLabel() const {
    const_cast<WContent*>(this)->Build();
    return timeLabel;
}

QLabel* WContent::IconLabel() const {
    const_cast<WContent*>(this)->Build();
    return iconLabel;
}

QLabel* WContent::DescriptionLabel() const {
    const_cast<WContent*>(this)->Build();
    return descLabel;
}

bool WContent::Allowed() const {
    return !gate || gate->Passed();
}

void WContent::SetCurrent(bool value) {
    Build();
    current = value;
    setStyleSheet(CurrentRowStyle(value, QString::fromLatin1(Branding.c5), QString::fromLatin1(Branding.c6)));
    if (descLabel) descLabel->setVisible(value);
    if (segment) {
        WSegHead* head = segment->Head();
        head->SetClickable(!value);
        head->ArrowEffect()->setOpacity(value ? 0.3 : 0.999);
        if (value) segment->SetExpanded(true);
    }
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void WContent::Select() {
    if (isEnabled()) emit Selected(this);
}

QString WContent::VisibleName() const {
    return ReferenceMetrics().elidedText(NumberedName(number, title), Qt::ElideRight, 2300);
}

QString WContent::VisibleDescription() const {
    if (!HasVisibleText(shownDesc)) return QString();
    return QTextDocumentFragment::fromHtml(shownDesc).toPlainText().trimmed();
}

bool WContent::event(QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease) {
        if (!isEnabled()) return false;
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            Select();
            return true;
        }
    }
    return WSearch::event(e);
}

WMedia::WMedia(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, const QDir& folder,
               SCourse* page, QWidget* parent)
    : WContent(number, entry, segment, gate, Media, parent), page(page), folder(folder) {
    grabGesture(Qt::TapAndHoldGesture);
    item.id = Id();
    item.audio = Type() == QLatin1String("aud");
    const QJsonArray sizes = entry.value(QLatin1String("size")).toArray();
    const QJsonArray hosts = entry.value(QLatin1String("cdn")).toArray();
    for (int i = 0; i < 2; ++i) {
        item.size[i] = JsonInt(sizes.at(i));
        item.cdn[i] = JsonInt(hosts.at(i));
    }
    item.name = Name();
    item.duration = Duration();
    const QJsonArray marks = entry.value(QLatin1String("items")).toArray();
    item.marks.reserve(marks.size());
    for (const QJsonValue& value : marks) {
        const QJsonObject m = value.toObject();
        item.marks.append(
            Mark{JsonText(m.value(QLatin1String("name"))), JsonInt(m.value(QLatin1String("time")))});
    }
    picture = JsonText(entry.value(QLatin1String("img")));
}

bool WMedia::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonRelease: {
        if (!isEnabled()) return false;
        auto* mouse = static_cast<QMouseEvent*>(e);
        if (mouse->button() == Qt::LeftButton) {
            Select();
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
        if (auto* hold = static_cast<QTapAndHoldGesture*>(gestures->gesture(Qt::TapAndHoldGesture))) {
            gestures->accept(hold);
            if (hold->state() == Qt::GestureStarted) Menu(hold->position().toPoint());
        }
        return true;
    }
    default:
        return WSearch::event(e);
    }
}

void WMedia::Menu(const QPoint& globalPos) {
    if (!isEnabled()) return;
    const MediaFileChoice file = ChooseMediaFile(folder, item.id, item.size, Config::Get().vlow);
    QPointer<QMenu> menu = new QMenu(this);
    // The entry that puts the file on the download list joins with the scheduler.
    if (file.exists) {
        auto* entry = new WAction(tr("Delete File"), menu);
        connect(entry, &QAction::triggered, this, &WMedia::AskDeleteFile);
        menu->addAction(entry);
    }
    menu->exec(globalPos);
    delete menu; // null when the row went away while the menu ran
}

void WMedia::AskDeleteFile() {
    auto* dialog = new WDialog(this);
    dialog->AddButton(tr("Cancel"));
    QPointer<WMedia> self(this);
    dialog->AddButton(tr("Delete File"), [self] {
        if (self) emit self->DeleteFileRequested(self);
    });
    dialog->SetMessage(tr("Delete %1 File?").arg(Name().toHtmlEscaped()), true);
}

WText::WText(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, const QDir& folder,
             QWidget* parent)
    : WContent(number, entry, segment, gate, Text, parent),
      body(TextBody(JsonText(entry.value(QLatin1String("text"))), folder)) {}

WExam::WExam(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, bool passed,
             QWidget* parent)
    : WContent(number, entry, segment, gate, Exam, parent), passed(passed), entry(entry) {
    const QJsonObject exam = entry.value(QLatin1String("exam")).toObject();
    prerequisite = JsonInt(exam.value(QLatin1String("preq"))) != 0;
    online = JsonInt(exam.value(QLatin1String("online"))) != 0;
    mark = JsonInt(exam.value(QLatin1String("mark")));
    wait = JsonInt(exam.value(QLatin1String("wait")));
    questions = entry.value(QLatin1String("items")).toArray();
}
