#pragma once
// Pure rules of the player chrome: time texts, where the video goes, the volume
// icon's document, the side icon, the home-site address and the idle steps. No
// widgets, no state; each is covered by a table test.
#include <QByteArray>
#include <QRect>
#include <QString>
#include <QVector>
#include <Qt>

struct Mark;

// The time format for a media item of `duration` seconds: minutes and seconds
// ("m:ss", as 0:15 or 12:05) below an hour, "h:mm:ss" from an hour on.
QString TimeFormat(int duration);

// A time of `seconds` written with a format of TimeFormat (negative counts as 0).
QString FormatTime(int seconds, const QString& format);

// The time label: "[-]position / duration" in `format` (as "0:05 / 0:15"). With
// `remaining` the first part is the time left, never below 0 even when the
// position lies beyond the end.
QString TimeText(int position, int duration, bool remaining, const QString& format);

// The progress slider's spoken value: "position / duration", both in the format
// the duration selects.
QString SliderTimeText(int position, int duration);

// Where the video surface goes in a player area of W x H for a video of
// videoW x videoH: the widest or tallest rectangle with the video's aspect ratio,
// centred (rounding half up, halves truncated). An empty rectangle when either
// video size is not above 0 (an audio item): then the surface is not placed.
QRect SurfaceRect(int W, int H, int videoW, int videoH);

// The heights of the title bar and the control bar over a player area of height H
// (they span its width whatever it is, and cut their names to what is left of it).
// The bars float over the picture, so together they take at most half the area's
// height: the full bars (70 and 125 pixels) where they fit so, otherwise the compact
// ones (32 and 66), where the control bar puts the seek bar between the buttons and
// keeps only the time and the title above them. The narrow window gives its player
// area the least height (197), where the compact bars leave 99 pixels of picture.
struct ChromeBars {
    int head;
    int foot;
    bool compact;
};
constexpr ChromeBars kFullBars{70, 125, false};
constexpr ChromeBars kCompactBars{32, 66, true};
ChromeBars ChromeBarsFor(int H);

// The volume icon's document for a volume of 0..100: the inner wave's
// "opacity: 1;" becomes volume / 50, the outer wave's "opacity: 0;" becomes
// (volume - 50) / 50, each replaced where it stands in `svg`.
QByteArray VolumeDocument(const QByteArray& svg, int volume);

// The side-panel icon: closed, open in the narrow layout, open.
QString SideIconPath(bool open, bool narrow);

// The brand's home site from the site address ("www.host.tld/en" -> "https://host.tld"):
// everything up to and including the first "." and the last three characters go;
// a numeric address ("127.0.0.1:48480/en") keeps all its parts.
QString HomeSiteUrl(const QString& siteAddress);

// The idle counter after an activity report: 0 on activity, else one more tick.
// apply says whether the chrome's visibility is to be applied now: on every
// activity and on the third idle tick.
struct IdleStep {
    int ticks;
    bool apply;
};
IdleStep NextIdleStep(int ticks, bool active);

// The name of the side-panel buttons by the panel's state: what a press does
// ("Close Sidebar" while it is open, "Open Sidebar" while it is closed).
QString SideToggleName(bool open);

// The cursor over the player area: blank only when the window is full screen and
// the chrome is hidden.
Qt::CursorShape ChromeCursor(bool fullScreen, bool chromeShown);

// The speed slider: value 0..35 is 0.5x..4.0x; its label text ("%01.1fx").
double SpeedOf(int value);
QString SpeedText(int value);

// The mark a second lies in: the index of the last mark whose start is at or
// before `second`, walking from the start and stopping at the first mark that
// starts later; -1 when there is none.
int MarkIndexAt(const QVector<Mark>& marks, int second);
