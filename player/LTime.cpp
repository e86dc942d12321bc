/*
 * Shows playback time by rebuilding the text from stored position, duration, mode and format.
 * SetDuration changes only format and width, so the new duration appears with the next
 * SetPosition.
 */
#include "player/LTime.h"

#include "player/ChromeRules.h"

#include <QRegularExpression>
#include <algorithm>

LTime::LTime(QWidget* parent) : QLabel(QStringLiteral("0:00 / 0:00"), parent) {
    setTextFormat(Qt::PlainText);
    setFixedSize(110, 18);
    setContentsMargins(0, 0, 0, 0);
    setStyleSheet(QStringLiteral("font-size: 14px"));
}

void LTime::SetDuration(int seconds) {
    duration = seconds;
    format = TimeFormat(seconds);
    // Wide enough for the longest text of this format (the remaining time with
    // its sign), never narrower than before.
    ensurePolished();
    // Each digit becomes 8, so the measured width depends on the format, not on the current
    // numbers.
    const QString widest = TimeText(0, duration, true, format).replace(QRegularExpression(QStringLiteral("\\d")),
                                                                      QStringLiteral("8"));
    setFixedWidth(std::max(110, fontMetrics().horizontalAdvance(widest) + 4));
}

void LTime::SetPosition(int second) {
    position = second;
    setText(TimeText(second, duration, remaining, format));
}

void LTime::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    remaining = !remaining;
    // Setting the stored position again redraws at once in the new mode.
    SetPosition(position);
}
