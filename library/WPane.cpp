/*
 * Builds the frame shared by side-panel pages: a header with a back button and title above a
 * scroll area dragged kinetically. The constructor makes the fixed parts once and installs an
 * empty content widget. Pages later swap that widget through ReplaceContent and then build their
 * own layout in it. PaneScroll is a Q_OBJECT class defined in a source file, which is why the moc
 * output is included at the end.
 */
#include "library/WPane.h"

#include "app/Config.h"
#include "controls/Accessible.h"
#include "controls/BButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScroller>
#include <QScrollerProperties>
#include <QVBoxLayout>

namespace {

// A pane's scroll area, seen by a screen reader as a plain widget (PlainScrollView).
// The arrow keys are not the scroll area's: Up and Down move between the rows
// (RowKeys), Left and Right seek in the window; the rows scroll themselves into view.
class PaneScroll final : public QScrollArea {
    Q_OBJECT
public:
    explicit PaneScroll(QWidget* parent);

protected:
    // An ignored key event goes on to the parent widget, so the arrows reach the code above the
    // pane. Other keys, such as Page Down, keep the scroll area's own handling.
    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            e->ignore();
            return;
        default:
            QScrollArea::keyPressEvent(e);
        }
    }
};

PaneScroll::PaneScroll(QWidget* parent) : QScrollArea(parent) {
    InstallAccessible<PaneScroll, PlainScrollView>();
}

} // namespace

WPane::WPane(QWidget* parent) : QWidget(parent) {
    // An explicit hide keeps the pane hidden even when its parent is shown; it appears only once
    // it is shown itself.
    hide();
    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    header = new QFrame(this);
    header->setObjectName(QStringLiteral("SHead"));
    headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(10, 14, 10, 16);
    mainLayout->addWidget(header);

    headerRow = new QWidget(header);
    headerRowLayout = new QHBoxLayout(headerRow);
    headerRowLayout->setContentsMargins(0, 0, 0, 0);
    headerRowLayout->setSpacing(0);
    headerLayout->addWidget(headerRow);

    back = new BButton(Config::Get().ltr ? QStringLiteral("a1l") : QStringLiteral("a1r"),
                       tr("Back to Courses"), 18, 30, 30, 0, headerRow);
    headerRowLayout->addWidget(back);
    headerRowLayout->addSpacing(3);
    title = new QLabel(headerRow);
    title->setContentsMargins(0, 0, 0, 0);
    headerRowLayout->addWidget(title);
    headerRowLayout->addStretch(1);

    scroll = new PaneScroll(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(scroll->viewport());
    // This is a copy: the changed metrics take effect only when it is handed back to the scroller
    // below. With overshoot off, a drag or flick stops at the content's edge.
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    scroller->setScrollerProperties(properties);
    mainLayout->addWidget(scroll);

    content = new QWidget;
    scroll->setWidget(content);
}

QWidget* WPane::ReplaceContent(QWidget* fresh) {
    // takeWidget gives up ownership without deleting, whereas setWidget alone would delete the old
    // content at once. The deferred deletion lets a row of that content start the rebuild from its
    // own handler and still return.
    if (QWidget* old = scroll->takeWidget()) old->deleteLater();
    content = fresh ? fresh : new QWidget;
    // The old layout dies with the old content, so the pointer must not outlive this call.
    contentLayout = nullptr;
    scroll->setWidget(content);
    return content;
}

#include "WPane.moc"
