#include "window/WinRules.h"

#include <algorithm>
#include <cmath>

bool IsNarrow(int width) {
    return width <= kNarrowWidth;
}

SidePlace SidePlaceFor(bool narrow) {
    // QWIDGETSIZE_MAX: no limit below the player.
    return narrow ? SidePlace{1, 0, 16777215} : SidePlace{0, 1, 350};
}

WinAction KeyAction(int key) {
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_MediaPlay:
        return WinAction::PlayPause;
    case Qt::Key_BracketLeft:
        return WinAction::Slower;
    case Qt::Key_BracketRight:
        return WinAction::Faster;
    case Qt::Key_Left:
        return WinAction::SeekBack;
    case Qt::Key_Right:
        return WinAction::SeekForward;
    case Qt::Key_Up:
        return WinAction::VolumeUp;
    case Qt::Key_Down:
        return WinAction::VolumeDown;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return WinAction::ToggleFullScreen;
    case Qt::Key_Escape:
        return WinAction::LeaveFullScreen;
    default:
        return WinAction::None;
    }
}

WinAction WindowReleaseAction(Qt::MouseButton button) {
    switch (button) {
    case Qt::BackButton:
        return WinAction::SeekBack;
    case Qt::ForwardButton:
        return WinAction::SeekForward;
    default:
        return WinAction::None;
    }
}

WinAction PlayerReleaseAction(Qt::MouseButton button) {
    return button == Qt::MiddleButton ? WinAction::ToggleFullScreen : WinAction::None;
}

ShowAs ShowAsFor(WinAction action, bool fullScreen) {
    switch (action) {
    case WinAction::ToggleFullScreen:
        return fullScreen ? ShowAs::Normal : ShowAs::FullScreen;
    case WinAction::LeaveFullScreen:
        return fullScreen ? ShowAs::Normal : ShowAs::Unchanged;
    default:
        return ShowAs::Unchanged;
    }
}

bool StartsDrag(Qt::MouseButton button, bool fullScreen) {
    return button == Qt::LeftButton && !fullScreen;
}

SeekStep SeekBy(int position, bool forward) {
    return forward ? SeekStep{position + 10, 16} : SeekStep{position - 10, 1};
}

int WheelStep(int angleDeltaY) {
    return angleDeltaY > 0 ? 1 : -1;
}

QSize DevicePixels(const QSize& size, double ratio) {
    return QSize(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
}

std::optional<Stretch> WatchedStretch(int start, int end) {
    if (end - start <= 5) return std::nullopt;
    const auto units = [](int second) {
        // lround rounds halves away from zero.
        return int16_t(std::clamp<long>(std::lround(second / 5.0), INT16_MIN, INT16_MAX));
    };
    return Stretch{units(start), units(end)};
}
