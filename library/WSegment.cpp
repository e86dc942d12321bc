/*
 * Builds one collapsible segment of the contents tree and the header that opens and closes it.
 * Clicks, row keys and a screen reader's press all end in the header's Click, which asks the
 * segment for SetExpanded; that in turn shows the contents and sets the arrow. The segment's rows
 * are the direct children of its contents widget, and searching, opening and counting all walk
 * those children. The done and total counts are stored, so RefreshProgress has to run after rows
 * are added or their state changes.
 */
#include "library/WSegment.h"

#include "app/Branding.h"
#include "app/IconTable.h"
#include "controls/FocusFrame.h"
#include "library/CourseRules.h"
#include "library/ReferenceMetrics.h"
#include "library/RowKeys.h"
#include "library/WContent.h"
#include "progress/ProgressRules.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace {

// A screen reader sees a segment header as a button named by the segment, expanded
// or collapsed, whose press opens or closes the segment as a click does (nothing
// while the segment holds the current row).
class WSegHeadAccessible final : public QAccessibleWidget {
public:
    explicit WSegHeadAccessible(WSegHead* head) : QAccessibleWidget(head, QAccessible::Button) {}

    // Read from the segment at each request, so nothing here needs updating when the counts
    // change.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return Head()->Segment()->Name();
        if (kind == QAccessible::Description) {
            const WSegment* segment = Head()->Segment();
            return Progress::RowDescription(
                Progress::SegmentText(segment->DoneCount(), segment->RowCount()),
                QTextDocumentFragment::fromHtml(segment->Description()).toPlainText().trimmed());
        }
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = Head()->Segment()->Expanded();
        s.collapsed = !s.expanded;
        // A header locked open is reported as disabled, matching Click, which refuses in the same
        // case.
        s.disabled = s.disabled || !Head()->Clickable();
        return s;
    }
    QStringList actionNames() const override { return QStringList(pressAction()); }
    void doAction(const QString& action) override {
        if (action == pressAction()) Head()->Click();
    }

private:
    WSegHead* Head() const { return static_cast<WSegHead*>(widget()); }
};

// Qt asks this for other classes too; null lets it try its other factories. The cast relies on the
// name compared here, so the string must follow the class if that is renamed.
QAccessibleInterface* SegmentHeadAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("WSegHead") && object && object->isWidgetType())
        return new WSegHeadAccessible(static_cast<WSegHead*>(object));
    return nullptr;
}

} // namespace

WSegHead::WSegHead(WSegment* segment, const QString& name, QWidget* parent)
    : QWidget(parent), segment(segment) {
    // A static initialiser runs once, so the factory is installed with the first header and not
    // again for later ones.
    static const bool accessible = (QAccessible::installFactory(SegmentHeadAccessible), true);
    Q_UNUSED(accessible)
    setObjectName(QStringLiteral("head"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(15, 15, 15, 0);
    line->setSpacing(0);
    // Only a name wider than 2300 in the reference metrics is cut at its end; the tooltip keeps it
    // whole.
    nameLabel = new QLabel(ReferenceMetrics().elidedText(name, Qt::ElideRight, 2300), this);
    nameLabel->setObjectName(QStringLiteral("name"));
    nameLabel->setToolTip(name);
    line->addWidget(nameLabel);
    line->addStretch(1);
    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("count"));
    countLabel->setContentsMargins(4, 0, 6, 0);
    line->addWidget(countLabel);
    arrow = new QLabel(this);
    effect = new QGraphicsOpacityEffect(arrow);
    effect->setOpacity(1.0);
    // The arrow label takes ownership of the effect.
    arrow->setGraphicsEffect(effect);
    line->addWidget(arrow);
    // Matches the segment's initial state, collapsed with hidden contents.
    SetArrow(false);
    AddFocusFrame(this);
}

void WSegHead::SetArrow(bool expanded) {
    const QString letter = QString::fromLatin1(Branding.arrow);
    arrow->setPixmap(IconFor((expanded ? QStringLiteral("d") : QStringLiteral("u")) + letter));
}

bool WSegHead::Click() {
    if (!clickable || !isEnabled()) return false;
    segment->SetExpanded(!segment->Expanded());
    return true;
}

bool WSegHead::event(QEvent* e) {
    // The left release counts as handled even when Click refuses, so it does not travel on to the
    // parent widget.
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        Click();
        return true;
    }
    if (e->type() == QEvent::KeyPress && TakeRowKey(this, static_cast<QKeyEvent*>(e), [this] { Click(); }))
        return true;
    return QWidget::event(e);
}

// Hands the base the texts as written, not lower-cased, because the header and the description
// label display them; Search therefore uses SegmentMatches in place of the base rule.
WSegment::WSegment(const QJsonObject& entry, QWidget* parent)
    : WSearch(JsonText(entry.value(QLatin1String("name"))), JsonText(entry.value(QLatin1String("desc"))),
              parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // The segment is still under construction here: the header's constructor may store the pointer
    // but must not call the segment through it.
    head = new WSegHead(this, name, this);
    box->addWidget(head);
    contents = new QWidget(this);
    contents->hide();
    contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setContentsMargins(0, 7, 0, 7);
    contentsLayout->setSpacing(0);
    if (HasVisibleText(description)) {
        descLabel = new QLabel(contents);
        descLabel->setObjectName(QStringLiteral("desc"));
        descLabel->setContentsMargins(15, 0, 15, 7);
        descLabel->setWordWrap(true);
        descLabel->setOpenExternalLinks(true);
        descLabel->setTextFormat(Qt::RichText);
        descLabel->setText(ContentDescriptionHtml(QString::fromLatin1(Branding.c12), QString(), description));
        contentsLayout->addWidget(descLabel);
    }
    box->addWidget(contents);
}

// Changes visibility only: a collapsed segment with a matching row is shown but stays collapsed.
bool WSegment::Search(const QString& term) {
    // Each row's Search runs before the "or", since it also sets that row's visibility. With the
    // operands swapped, a match in the first row would leave the later rows as the previous term
    // had them.
    bool anyRow = false;
    for (QObject* child : contents->children())
        if (auto* row = qobject_cast<WSearch*>(child)) anyRow = row->Search(term) || anyRow;
    const bool visible = SegmentMatches(term, name, description, anyRow);
    setVisible(visible);
    return visible;
}

// Does not look at whether the header is clickable, so code can open or close a segment whose
// header ignores clicks.
void WSegment::SetExpanded(bool value) {
    // Its rows get their labels before they are first seen.
    if (value)
        for (QObject* child : contents->children())
            if (auto* row = qobject_cast<WContent*>(child)) row->Build();
    expanded = value;
    contents->setVisible(value);
    head->SetArrow(value);
    if (QAccessible::isActive()) {
        // The flags in this event name the states that changed, not their new values; both are set
        // because expanded and collapsed flip together. A reader gets the values from state().
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(head, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void WSegment::AddRow(WContent* row) {
    // The layout makes the row a child of the contents widget, which is how Rows and Search find
    // it. The counts stay as they were until RefreshProgress.
    contentsLayout->addWidget(row);
}

QList<WContent*> WSegment::Rows() const {
    // Direct children only, so widgets nested inside a row are left out.
    return contents->findChildren<WContent*>(QString(), Qt::FindDirectChildrenOnly);
}

// Recounts from zero: five rows with three done give done 3 and total 5. A segment without rows
// gets an empty label.
void WSegment::RefreshProgress() {
    done = 0;
    total = 0;
    for (WContent* row : Rows()) {
        ++total;
        done += Progress::Done(row->State()) ? 1 : 0;
    }
    const QString text = total ? Progress::SegmentText(done, total) : QString();
    // Unchanged text is skipped, so a screen reader is told only when the description it would
    // read has changed.
    if (head->CountLabel()->text() != text) {
        head->CountLabel()->setText(text);
        if (QAccessible::isActive()) {
            QAccessibleEvent event(head, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
}
