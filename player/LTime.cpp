#include "player/LTime.h"

#include "player/ChromeRules.h"

LTime::LTime(QWidget* parent) : QLabel(QStringLiteral("00:00:00"), parent) {
    setTextFormat(Qt::PlainText);
    setFixedSize(110, 18);
    setContentsMargins(0, 0, 0, 0);
    setStyleSheet(QStringLiteral("font-size: 14px"));
}

void LTime::SetDuration(int seconds) {
    duration = seconds;
    format = TimeFormat(seconds);
}

void LTime::SetPosition(int second) {
    position = second;
    setText(TimeText(second, duration, remaining, format));
}

void LTime::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    remaining = !remaining;
    SetPosition(position);
}
