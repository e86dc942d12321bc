/*
 * Turns plain values into what the player chrome shows: time texts, the picture's rectangle, bar
 * heights, icon documents and paths, the cursor and the speed. The functions keep no playback
 * state, so a running value such as the idle count is passed in and handed back. The duration, not
 * the position, selects the time format, which keeps both halves of a label alike.
 */
#include "player/ChromeRules.h"

#include "engine/playback/MediaItem.h"

#include <QCoreApplication>

#include <QRegularExpression>
#include <QTime>
#include <cmath>

QString TimeFormat(int duration) {
    if (duration < 3600) return QStringLiteral("m:ss");
    return QStringLiteral("h:mm:ss");
}

QString FormatTime(int seconds, const QString& format) {
    return QTime(0, 0).addSecs(std::max(0, seconds)).toString(format);
}

QString TimeText(int position, int duration, bool remaining, const QString& format) {
    const int shown = remaining ? std::max(0, duration - position) : position;
    return (remaining ? QStringLiteral("-") : QString()) + FormatTime(shown, format) + QStringLiteral(" / ") +
           FormatTime(duration, format);
}

QString SliderTimeText(int position, int duration) {
    const QString format = TimeFormat(duration);
    return FormatTime(position, format) + QStringLiteral(" / ") + FormatTime(duration, format);
}

QRect SurfaceRect(int W, int H, int videoW, int videoH) {
    if (videoW <= 0 || videoH <= 0) return QRect();
    // Half up; the sizes are positive, so the floor of x + 0.5 does it.
    const int fitW = static_cast<int>(std::floor(double(H) * videoW / videoH + 0.5));
    const int fitH = static_cast<int>(std::floor(double(W) * videoH / videoW + 0.5));
    // Filling the width would overflow the height, so the height is filled instead. For 1920 x
    // 1080 video, an area of 1000 x 500 gives fitH 563 and the rectangle (55, 0, 889, 500); an
    // area of 800 x 600 gives fitH 450 and (0, 75, 800, 450).
    if (fitH > H) return QRect((W - fitW) / 2, 0, fitW, H);
    return QRect(0, (H - fitH) / 2, W, fitH);
}

ChromeBars ChromeBarsFor(int H) {
    // Both full bars take 195 pixels, so they are used from a height of 390; at 389 the compact
    // ones are.
    if (2 * (kFullBars.head + kFullBars.foot) <= H) return kFullBars;
    return kCompactBars;
}

QByteArray VolumeDocument(const QByteArray& svg, int volume) {
    static const QByteArray inner("opacity: 1;");
    static const QByteArray outer("opacity: 0;");
    const auto text = [](double v) { return "opacity: " + QByteArray::number(v, 'g', 6) + ';'; };
    // Both places are found in the original document, so a filled-in value never
    // matches the second search (volume 0 writes "opacity: 0;" into the inner wave).
    const int i = svg.indexOf(inner);
    const int o = svg.indexOf(outer);
    QByteArray out = svg;
    const auto replace = [&](int at, int length, const QByteArray& with) {
        if (at >= 0) out.replace(at, length, with);
    };
    // The later place is filled first: the new text may differ in length and would shift an offset
    // that lies behind it.
    if (i > o) {
        replace(i, inner.size(), text(volume / 50.0));
        replace(o, outer.size(), text((volume - 50) / 50.0));
    } else {
        replace(o, outer.size(), text((volume - 50) / 50.0));
        replace(i, inner.size(), text(volume / 50.0));
    }
    return out;
}

QString SideIconPath(bool open, bool narrow) {
    if (!open) return QStringLiteral(":/img/side.svg");
    return narrow ? QStringLiteral(":/img/side_on_v.svg") : QStringLiteral(":/img/side_on.svg");
}

QString HomeSiteUrl(const QString& siteAddress) {
    QString host = siteAddress;
    host.chop(3);
    // A numeric address has no sub-domain to drop: cutting at its first "." would
    // name another machine.
    static const QRegularExpression numeric(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}(:\\d+)?$"));
    if (!numeric.match(host).hasMatch()) host = host.mid(host.indexOf(QLatin1Char('.')) + 1);
    return QStringLiteral("https://") + host;
}

IdleStep NextIdleStep(int ticks, bool active) {
    if (active) return {0, true};
    // Only the step from 2 to 3 applies; later idle ticks count on without applying again.
    return {ticks + 1, ticks + 1 == 3};
}

Qt::CursorShape ChromeCursor(bool fullScreen, bool chromeShown) {
    return fullScreen && !chromeShown ? Qt::BlankCursor : Qt::ArrowCursor;
}

double SpeedOf(int value) {
    return (value + 5) / 10.0;
}

QString SpeedText(int value) {
    return QString::asprintf("%01.1fx", SpeedOf(value));
}

int MarkIndexAt(const QVector<Mark>& marks, int second) {
    int found = -1;
    for (int i = 0; i < marks.size(); ++i) {
        // Stopping here relies on marks sorted by start.
        if (marks[i].start > second) break;
        found = i;
    }
    return found;
}

QString SideToggleName(bool open) {
    if (open) return QCoreApplication::translate("WFoot", "Close Sidebar");
    return QCoreApplication::translate("WFoot", "Open Sidebar");
}
