// The dialog class on the offscreen platform, styled by the application style sheet.
#include "app/Branding.h"
#include "app/WDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// Walks the layout of the "btns" frame instead of calling findChildren, so the list follows layout
// order. That is what lets buttonsInCallOrder compare by index. A missing frame or layout gives an
// empty list, and layout items that hold no push button are skipped.
QList<QPushButton*> Buttons(WDialog* dialog) {
    QList<QPushButton*> out;
    auto* frame = dialog->findChild<QWidget*>(QStringLiteral("btns"));
    if (!frame || !frame->layout()) return out;
    for (int i = 0; i < frame->layout()->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(frame->layout()->itemAt(i)->widget())) out << b;
    return out;
}

// Null when no label has that name, and callers use the result unchecked. Besides reading the
// head, the tests use it to tell the message label apart: the label that is not the head is the
// message.
QLabel* Head(WDialog* dialog) {
    return dialog->findChild<QLabel*>(QStringLiteral("head"));
}
} // namespace

// Two ownership patterns run through the tests. Dialogs on the stack have no button clicked. Those
// created with new are held in a QPointer, because a click on an opened dialog leads to its
// deletion from the event loop, and the pointer turning null is how a test sees that.
class TestWDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void construction();
    void headOnlyWhenSet();
    void buttonsInCallOrder();
    void messageNotOpenedIs120High_data();
    void messageNotOpenedIs120High();
    void messageOpenedTakesLabelHeight();
    void bodyReplacesPlaceholder();
    void centredOverTopLevelWindow();
    void drag_data();
    void drag();
    void buttonClosesThenRunsAction();
    void actionMayOpenAnotherDialog();
    void emptyActionOnlyCloses();
    void escapeHidesWithoutRelease();
};

// Runs once before the other slots. The tests compare pixel sizes and positions, so the sheet has
// to be in place before the first dialog is laid out.
void TestWDialog::initTestCase() {
    qApp->setStyleSheet(AppStyleSheet(Branding));
}

// Runs after every test function and data row, also after a failed one. A failing QCOMPARE returns
// from the test at once and would leave a dialog made with new behind, still on screen for the
// next test. topLevelWidgets returns a list built beforehand, so deleting does not disturb the
// loop.
void TestWDialog::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<WDialog*>(w)) delete w;
}

void TestWDialog::construction() {
    WDialog dialog;
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QCOMPARE(dialog.minimumSize(), QSize(330, 100));
    auto* box = qobject_cast<QVBoxLayout*>(dialog.layout());
    QVERIFY(box);
    QCOMPARE(box->spacing(), 0);
    QCOMPARE(box->contentsMargins(), QMargins());
    // Three fixed places: head, body, button frame. bodyReplacesPlaceholder relies on the body
    // being at index 1.
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemAt(0)->widget(), Head(&dialog));
    QCOMPARE(box->itemAt(2)->widget()->objectName(), QStringLiteral("btns"));
    auto* row = qobject_cast<QHBoxLayout*>(box->itemAt(2)->widget()->layout());
    QVERIFY(row);
    QCOMPARE(row->spacing(), 1);
    QCOMPARE(row->contentsMargins(), QMargins());
}

void TestWDialog::headOnlyWhenSet() {
    WDialog plain;
    plain.AddButton(QStringLiteral("OK"));
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    // isVisible depends on the ancestors too, so the check has meaning only once the dialog is on
    // screen. Before show() it would be false for any label.
    QVERIFY(!Head(&plain)->isVisible());

    WDialog headed;
    headed.SetHead(QStringLiteral("Quorvel Language"));
    headed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&headed));
    QVERIFY(Head(&headed)->isVisible());
    QCOMPARE(Head(&headed)->text(), QStringLiteral("Quorvel Language"));
    QCOMPARE(Head(&headed)->y(), 0);
}

void TestWDialog::buttonsInCallOrder() {
    WDialog dialog;
    dialog.AddButton(QStringLiteral("First"));
    dialog.AddButton(QStringLiteral("Second"));
    dialog.AddButton(QStringLiteral("Third"));
    // With false the dialog stays hidden, hence the explicit show() before positions are read.
    dialog.SetMessage(QStringLiteral("Text"), false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QList<QPushButton*> buttons = Buttons(&dialog);
    QCOMPARE(buttons.size(), 3);
    QCOMPARE(buttons[0]->text(), QStringLiteral("First"));
    QCOMPARE(buttons[1]->text(), QStringLiteral("Second"));
    QCOMPARE(buttons[2]->text(), QStringLiteral("Third"));
    // Left to right on screen, one pixel apart, along the bottom edge.
    QCOMPARE(buttons[1]->x() - (buttons[0]->x() + buttons[0]->width()), 1);
    QVERIFY(buttons[2]->x() > buttons[1]->x());
    const QWidget* frame = buttons[0]->parentWidget();
    // QRect::bottom() is y + height - 1, so a frame touching the lower edge of a dialog 120 high
    // reports 119.
    QCOMPARE(frame->geometry().bottom(), dialog.height() - 1);
}

void TestWDialog::messageNotOpenedIs120High_data() {
    QTest::addColumn<QString>("html");
    QTest::newRow("short") << "DbErr.";
    // 32 characters repeated 40 times give 1280, far more than fits, yet the row expects the same
    // height as the six-character one.
    QTest::newRow("long") << QString(QStringLiteral("A long line of text that wraps. ")).repeated(40);
    QTest::newRow("empty") << "";
}

void TestWDialog::messageNotOpenedIs120High() {
    QFETCH(QString, html);
    WDialog dialog;
    dialog.AddButton(QStringLiteral("Close APP"));
    dialog.SetMessage(html, false);
    // The height is fixed here and not measured from the text: 80 for the label plus 40 for the
    // rest.
    QCOMPARE(dialog.height(), 120);
    QVERIFY(!dialog.isVisible());
    QLabel* message = nullptr;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        if (l != Head(&dialog)) message = l;
    QVERIFY(message);
    // The text is wrapped in a div, so even the empty row leaves the label with "<div></div>".
    QCOMPARE(message->text(), QStringLiteral("<div>") + html + QStringLiteral("</div>"));
    QCOMPARE(message->minimumHeight(), 80);
    QVERIFY(message->wordWrap());
    QCOMPARE(message->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(message->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
}

void TestWDialog::messageOpenedTakesLabelHeight() {
    QPointer<WDialog> dialog = new WDialog;
    dialog->AddButton(QStringLiteral("Close"));
    dialog->SetMessage(QString(QStringLiteral("Several lines of text that must wrap. ")).repeated(12), true);
    QVERIFY(dialog->isVisible());
    // The constructor set application modality; opening changes it to window modality.
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QLabel* message = nullptr;
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l != Head(dialog)) message = l;
    // Must exceed the 80 minimum, or the next comparison would also hold for the fixed 80 + 40 =
    // 120 and prove nothing about measuring.
    QVERIFY(message->height() > 80);
    QCOMPARE(dialog->height(), message->height() + 40);
    Buttons(dialog).first()->click();
    // The click does not delete the dialog at once. The macro keeps running the event loop until
    // the deferred deletion has cleared the pointer.
    QTRY_VERIFY(dialog.isNull());
}

void TestWDialog::bodyReplacesPlaceholder() {
    WDialog dialog;
    // Created without a parent; SetBody hands it to the dialog, which then deletes it.
    auto* list = new QListWidget;
    dialog.SetBody(list);
    QCOMPARE(list->parentWidget(), &dialog);
    QCOMPARE(dialog.layout()->itemAt(1)->widget(), list);
    QCOMPARE(dialog.layout()->count(), 3);
    // The replaced body stays a child of the dialog, out of the layout.
    auto* label = new QLabel(QStringLiteral("x"));
    dialog.SetBody(label);
    QCOMPARE(dialog.layout()->itemAt(1)->widget(), label);
    QCOMPARE(list->parentWidget(), &dialog);
    QCOMPARE(dialog.layout()->indexOf(list), -1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Showing a parent also shows its children unless they were hidden explicitly, so the replaced
    // body has to be hidden when it leaves the layout.
    QVERIFY(!list->isVisible());
    QVERIFY(label->isVisible());
}

void TestWDialog::centredOverTopLevelWindow() {
    QWidget window;
    window.setGeometry(200, 150, 900, 600);
    auto* panel = new QWidget(&window);
    panel->setGeometry(10, 20, 300, 400);
    auto* row = new QWidget(panel);
    row->setGeometry(0, 350, 300, 35);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The parent is two levels below the window. The dialog is not shown before its position is
    // read, so centring has to happen in the constructor.
    WDialog dialog(row);
    // Half of 900 by 600, mapped through the window so that the test follows wherever the platform
    // placed it.
    const QPoint windowCentre = window.mapToGlobal(QPoint(450, 300));
    const QPoint dialogCentre = dialog.pos() + QPoint(dialog.width() / 2, dialog.height() / 2);
    QCOMPARE(dialogCentre, windowCentre);
    // Not centred over the row.
    QVERIFY(dialogCentre != row->mapToGlobal(QPoint(150, 17)));
}

void TestWDialog::drag_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("onMessage");
    QTest::addColumn<QPoint>("moved");
    QTest::newRow("left drag on the message") << int(Qt::LeftButton) << true << QPoint(25, 15);
    QTest::newRow("left drag on the dialog") << int(Qt::LeftButton) << false << QPoint(25, 15);
    QTest::newRow("right drag does nothing") << int(Qt::RightButton) << true << QPoint(0, 0);
}

void TestWDialog::drag() {
    QFETCH(int, button);
    QFETCH(bool, onMessage);
    QFETCH(QPoint, moved);
    WDialog dialog;
    dialog.AddButton(QStringLiteral("OK"));
    dialog.SetMessage(QStringLiteral("Drag me"), false);
    dialog.move(100, 100);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPoint start = dialog.pos();
    QWidget* target = &dialog;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        if (l != Head(&dialog) && onMessage) target = l;
    const QPoint at(20, 20);
    const auto b = Qt::MouseButton(button);
    // Events go through the widget as the window system would deliver them: presses
    // and moves on the widget under the mouse propagate to the dialog.
    // The screen position follows the mouse, not the moving dialog.
    const QPoint screen = target->mapToGlobal(QPoint());
    // Local and screen positions advance together from a fixed origin. The press is at screen +
    // (20, 20) and the last move at screen + (45, 35), a difference of (25, 15).
    auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButton which, Qt::MouseButtons held) {
        QMouseEvent e(type, local, screen + local, which, held, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    send(QEvent::MouseButtonPress, at, b, b);
    send(QEvent::MouseMove, at + QPoint(10, 5), Qt::NoButton, b);
    // Two moves catch a drag that adds up offsets from the press: (10, 5) and then (25, 15) would
    // add up to (35, 20) instead of (25, 15).
    send(QEvent::MouseMove, at + QPoint(25, 15), Qt::NoButton, b);
    send(QEvent::MouseButtonRelease, at + QPoint(25, 15), b, Qt::NoButton);
    QCOMPARE(dialog.pos() - start, moved);
    // After the release further moves do nothing.
    send(QEvent::MouseMove, at + QPoint(60, 60), Qt::NoButton, Qt::NoButton);
    QCOMPARE(dialog.pos() - start, moved);
}

void TestWDialog::buttonClosesThenRunsAction() {
    QPointer<WDialog> dialog = new WDialog;
    // Starts as true, so the later check fails if the action does not run or if it runs while the
    // dialog is still showing.
    bool visibleDuringAction = true;
    int runs = 0;
    dialog->AddButton(QStringLiteral("Go"), [&] {
        ++runs;
        visibleDuringAction = dialog && dialog->isVisible();
    });
    dialog->SetMessage(QStringLiteral("Text"), true);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTest::mouseClick(Buttons(dialog).first(), Qt::LeftButton);
    // The click is delivered synchronously, so the action has already run by now and no waiting is
    // needed.
    QCOMPARE(runs, 1);
    QVERIFY(!visibleDuringAction);
    // Released by the event loop.
    QTRY_VERIFY(dialog.isNull());
}

void TestWDialog::actionMayOpenAnotherDialog() {
    QPointer<WDialog> first = new WDialog;
    QPointer<WDialog> second;
    first->AddButton(QStringLiteral("Next"), [&] {
        // Created without a parent, so the release of the first dialog cannot take it along.
        second = new WDialog;
        second->AddButton(QStringLiteral("Close"));
        second->SetMessage(QStringLiteral("Second"), true);
    });
    first->SetMessage(QStringLiteral("First"), true);
    Buttons(first).first()->click();
    QTRY_VERIFY(first.isNull());
    QVERIFY(second);
    QVERIFY(second->isVisible());
    Buttons(second).first()->click();
    QTRY_VERIFY(second.isNull());
}

// A blocking run: the button ends the run with the rejected result 0, and the
// caller's guard sees whether the dialog still has to be released.
void TestWDialog::emptyActionOnlyCloses() {
    QPointer<WDialog> dialog = new WDialog;
    dialog->AddButton(QStringLiteral("Close APP"));
    dialog->SetMessage(QStringLiteral("DbErr."), false);
    // exec() blocks, so the click is queued beforehand and fires inside its nested event loop.
    QTimer::singleShot(0, [&] { Buttons(dialog).first()->click(); });
    const int result = dialog->exec();
    QCOMPARE(result, 0);
    // data() is null if the dialog is already gone, and deleting null does nothing; otherwise it
    // is released here.
    delete dialog.data();
    QTest::qWait(10);
}

void TestWDialog::escapeHidesWithoutRelease() {
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    QPointer<WDialog> dialog = new WDialog(&parent);
    dialog->AddButton(QStringLiteral("OK"));
    dialog->SetMessage(QStringLiteral("Text"), true);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    // Gives a deferred deletion time to happen, so that the next check would notice one.
    QTest::qWait(20);
    QVERIFY(!dialog.isNull()); // lives until its parent goes
}

// Creates a QApplication, which widgets require.
QTEST_MAIN(TestWDialog)
#include "tst_wdialog.moc"
