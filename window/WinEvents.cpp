// The main window's events: the one-second timer, keys, the extra mouse buttons,
// resizing, closing, activation and window states, dropped course packages; and
// the player area's mouse (dragging the window, double-click, middle button, wheel,
// hover, resizing).
#include "window/Win.h"

#include "app/Config.h"
#include "app/WDialog.h"
#include "controls/BButton.h"
#include "controls/WSlider.h"
#include "engine/playback/Decoder.h"
#include "library/FolderImport.h"
#include "library/CoursePackage.h"
#include "library/WSide.h"
#include "platform/Platform.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/MExam.h"
#include "player/MText.h"
#include "player/WMain.h"
#include "player/WRate.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QSizeGrip>
#include <QTimerEvent>
#include <QWheelEvent>
#include <algorithm>

bool Win::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Timer:
        if (static_cast<QTimerEvent*>(e)->timerId() != timer) break;
        setAttribute(Qt::WA_Mapped);
        if (playing) player->Activity(false);
        return true;
    case QEvent::MouseButtonRelease: {
        // Any other button: not handled, and not passed on. The window shows itself
        // and lets events run while it is built: its controls come later.
        const WinAction action = WindowReleaseAction(static_cast<QMouseEvent*>(e)->button());
        return built && action != WinAction::None && Act(action);
    }
    case QEvent::KeyPress: {
        if (!built) return false;
        player->Activity(true);
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Tab and Shift+Tab move the keyboard through the controls and rows.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return QFrame::event(e);
        return Act(KeyAction(key, PlayerHasFocus()));
    }
    case QEvent::Resize:
        if (!grip) break; // not laid out yet
        grip->move(width() - grip->width(), height() - grip->height());
        UpdateLayout();
        return true;
    case QEvent::Close:
        e->ignore();
        Close();
        return true;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        // The toolkit's own handling first (palette of the active state).
        QFrame::event(e);
        if (Config::Get().ppause) PlayPause(e->type() == QEvent::WindowActivate ? 1 : 0);
        return true;
    case QEvent::WindowStateChange:
        QFrame::event(e);
        player->Head()->SetWindowState(isMaximized(), isFullScreen());
        player->Activity(true);
        return true;
    default:
        break;
    }
    return QFrame::event(e);
}

// Carries out a key's or a button's action; false for None (not handled).
bool Win::Act(WinAction action) {
    WFoot* foot = player->Foot();
    switch (action) {
    case WinAction::None:
        return false;
    case WinAction::PlayPause:
        PlayPause(-1);
        break;
    case WinAction::Slower:
        foot->Rate()->Step(-1, true);
        break;
    case WinAction::Faster:
        foot->Rate()->Step(1, true);
        break;
    case WinAction::SeekBack:
        Seek(SeekBy(position, false));
        break;
    case WinAction::SeekForward:
        Seek(SeekBy(position, true));
        break;
    case WinAction::VolumeUp:
        foot->Gain()->Step(VolumeKeyStep, true);
        foot->Gain()->ShowLevel();
        break;
    case WinAction::VolumeDown:
        foot->Gain()->Step(-VolumeKeyStep, true);
        foot->Gain()->ShowLevel();
        break;
    case WinAction::ShowKeys:
        ShowKeys();
        break;
    case WinAction::NextItem:
        StepItem(1);
        break;
    case WinAction::PreviousItem:
        StepItem(-1);
        break;
    case WinAction::ToggleCaptions:
        ToggleCaptions();
        break;
    case WinAction::ToggleFullScreen:
    case WinAction::LeaveFullScreen:
        ShowAsState(ShowAsFor(action, isFullScreen()));
        break;
    }
    return true;
}

// Whether keys that reach the window come from the player area: the keyboard is on
// the window itself (a click there), in the player area, or nowhere yet.
bool Win::PlayerHasFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    return !focus || focus == this || focus == player || player->isAncestorOf(focus);
}

void Win::ShowAsState(ShowAs state) {
    switch (state) {
    case ShowAs::Unchanged:
        break;
    case ShowAs::Normal:
        showNormal();
        break;
    case ShowAs::FullScreen:
        showFullScreen();
        break;
    }
}

bool Win::eventFilter(QObject* watched, QEvent* e) {
    if (watched != player) return QFrame::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return PlayerMouse(e);
    case QEvent::HoverMove:
        player->Activity(true);
        return false;
    case QEvent::Resize: {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize pixels =
            DevicePixels(static_cast<QResizeEvent*>(e)->size(), screen ? screen->devicePixelRatio() : 1.0);
        if (decoder) decoder->Resize(pixels.width(), pixels.height());
        return false;
    }
    default:
        return false;
    }
}

// The mouse over the player area: every event is consumed here.
bool Win::PlayerMouse(QEvent* e) {
    if (e->type() == QEvent::Wheel) {
        // An exam or text page scrolls with the wheel; what it leaves over (at
        // either end of the page) does not reach the volume of the player behind it.
        const bool page = player->ExamPage()->isVisible() || player->TextPage()->isVisible();
        if (!page) player->Foot()->Gain()->Step(WheelStep(static_cast<QWheelEvent*>(e)->angleDelta().y()), true);
        return true;
    }
    auto* mouse = static_cast<QMouseEvent*>(e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (StartsDrag(mouse->button(), isFullScreen())) {
            dragOrigin = mouse->globalPos();
            dragging = true;
        } else if (mouse->button() != Qt::LeftButton) {
            dragging = false;
        }
        break;
    case QEvent::MouseButtonRelease:
        dragging = false;
        Act(PlayerReleaseAction(mouse->button()));
        break;
    case QEvent::MouseButtonDblClick:
        if (mouse->button() == Qt::LeftButton) PlayPause(-1);
        break;
    case QEvent::MouseMove:
        if (dragging) {
            move(pos() + (mouse->globalPos() - dragOrigin));
            dragOrigin = mouse->globalPos();
        }
        break;
    default:
        break;
    }
    return true;
}

// Drags: only what names one course package folder or one folder of lectures is
// taken, so the desktop shows at once that anything else cannot be dropped here.
void Win::dragEnterEvent(QDragEnterEvent* e) {
    if (built && e->mimeData()->hasUrls() && (!CoursePackage::DroppedFolder(e->mimeData()->urls()).isEmpty() ||
                                                !FolderImport::DroppedLectureFolder(e->mimeData()->urls()).isEmpty()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void Win::dragMoveEvent(QDragMoveEvent* e) {
    if (built && e->mimeData()->hasUrls() && (!CoursePackage::DroppedFolder(e->mimeData()->urls()).isEmpty() ||
                                                !FolderImport::DroppedLectureFolder(e->mimeData()->urls()).isEmpty()))
        e->acceptProposedAction();
    else
        e->ignore();
}

// The same way in as "Add Course": a refused package, or a drop that names none,
// is shown with its reason and changes nothing.
void Win::dropEvent(QDropEvent* e) {
    if (!built) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    side->CoursesPage()->AddDropped(e->mimeData()->hasUrls() ? e->mimeData()->urls() : QList<QUrl>());
}

// The desktop's play/pause key: toggles playback and brings the window forward
// when playback now runs.
void Win::MediaKey() {
    if (PlayPause(-1)) Platform::Get().Activate(this);
}

void Win::ShowKeys() {
    auto* dialog = new WDialog(this);
    dialog->setObjectName(QStringLiteral("keys"));
    dialog->SetHead(tr("Keyboard shortcuts"));
    // The whole list shows at once: its height follows from the width it wraps in.
    auto* list = new QLabel(KeyListHtml(Config::Get().ltr), dialog);
    list->setObjectName(QStringLiteral("keyList"));
    list->setTextFormat(Qt::RichText);
    list->setTextInteractionFlags(Qt::NoTextInteraction);
    list->setStyleSheet(QStringLiteral("font-size: 14px; padding: 12px 16px"));
    list->setWordWrap(true);
    dialog->SetBody(list);
    list->ensurePolished(); // its font and padding count in its height
    list->setFixedWidth(std::min(600, std::max(320, width() - 40)));
    list->setFixedHeight(list->heightForWidth(list->width()));
    dialog->AddButton(QCoreApplication::translate("WDialog", "Close"));
    // Escape closes it as the button does, and the closed page goes.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->layout()->activate();
    dialog->resize(dialog->sizeHint()); // not capped at part of the screen as adjustSize is
    dialog->open();
}

// The control bar's and the title bar's tooltips name the keys that do the same.
void Win::NameControlKeys() {
    WFoot* foot = player->Foot();
    foot->PlayButton()->SetTip(foot->PlayButton()->accessibleName(), PlayKeyName());
    foot->Gain()->MuteButton()->SetTip(foot->Gain()->MuteButton()->accessibleName(), VolumeKeyName());
    foot->Gain()->Slider()->setToolTip(TipWithKey(foot->Gain()->Slider()->accessibleName(), VolumeKeyName()));
    foot->Rate()->Slider()->setToolTip(TipWithKey(foot->Rate()->Slider()->accessibleName(), SpeedKeyName()));
    foot->Rate()->Label()->setToolTip(foot->Rate()->Slider()->toolTip());
    foot->NextButton()->SetTip(foot->NextButton()->accessibleName(), NextKeyName());
    foot->PreviousButton()->SetTip(foot->PreviousButton()->accessibleName(), PreviousKeyName());
    BButton* full = player->Head()->FullButton();
    full->SetTip(full->accessibleName(), FullScreenKeyName());
}
