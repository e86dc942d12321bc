#pragma once
// Pure rules of the main window: the layout for a width, what a key or a mouse
// button does, the seek steps, the wheel, the player's size in device pixels, the
// watched-stretch bookkeeping and what the open course is read from. No widgets,
// no state; each has a table test.
#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>
#include <cstdint>
#include <optional>

// The window is narrow at this width or less: the side panel goes below the player.
constexpr int kNarrowWidth = 650;
bool IsNarrow(int width);

// Where the side panel goes in the window's grid, and how wide it may grow.
struct SidePlace {
    int row;
    int column;
    int maximumWidth;
};
SidePlace SidePlaceFor(bool narrow);

// What the window does for a key, a released mouse button or a click on the
// player area.
enum class WinAction {
    None,
    PlayPause,
    Slower,
    Faster,
    SeekBack,
    SeekForward,
    VolumeUp,
    VolumeDown,
    ToggleFullScreen, // full screen when not, else normal
    LeaveFullScreen,  // normal when full screen, else nothing
    ShowKeys,         // the page that lists the keys
    NextItem,         // the next item a learner may open
    PreviousItem,     // the one before
    ToggleCaptions,   // captions on or off
};

// The key table: Space and media Play toggle playback, "[" and "]" step the
// speed, Left and Right seek, Up and Down step the volume, Return and Enter
// toggle full screen while the keyboard is on the player area (playerFocus; a
// search field's Return is not one), Escape leaves it, F1 and "?" list the keys,
// N and media Next go to the next item, P and media Previous to the one before.
// C turns captions on or off.
// Any other key: None (not handled).
WinAction KeyAction(int key, bool playerFocus = true);

// One line of the keys page: the key or keys as written on the keyboard and what
// they do, both in the interface language.
struct KeyHelp {
    QString keys;
    QString action;
};
// Every key of the window and of the side panel's rows, in the order the page
// lists them.
QList<KeyHelp> KeyList();
// The keys page's body: a two-column table of KeyList, keys on the reading side.
QString KeyListHtml(bool ltr);

// The names of the keys the control bar's tooltips give.
QString PlayKeyName();
QString VolumeKeyName();
QString SpeedKeyName();
QString FullScreenKeyName();
QString NextKeyName();
QString PreviousKeyName();

// The volume step of the Up and Down keys, in percent.
inline constexpr int VolumeKeyStep = 5;

// A mouse button released on the window itself: the back and forward buttons seek.
WinAction WindowReleaseAction(Qt::MouseButton button);

// A mouse button released on the player area: the middle button toggles full screen.
WinAction PlayerReleaseAction(Qt::MouseButton button);

// The window state a full-screen action leads to from the current one.
enum class ShowAs { Unchanged, Normal, FullScreen };
ShowAs ShowAsFor(WinAction action, bool fullScreen);

// A left press on the player area starts a drag of the window, except in full screen.
bool StartsDrag(Qt::MouseButton button, bool fullScreen);

// Ten seconds back from the last reported second (seek mode 1, step back) or
// forward (mode 16, step forward). The decoder ignores targets it cannot reach.
struct SeekStep {
    int second;
    int mode;
};
SeekStep SeekBy(int position, bool forward);

// The volume step of a wheel turn: up above 0, else (also 0) down.
int WheelStep(int angleDeltaY);

// A widget's size in device pixels, each side rounded to the nearest integer.
QSize DevicePixels(const QSize& size, double ratio);

// A watched stretch from `start` to `end` seconds, counted when it is longer than
// 5 seconds, in units of 5 seconds rounded half away from zero (kept within the
// 16-bit range of the record).
struct Stretch {
    int16_t start;
    int16_t end;
    bool operator==(const Stretch& o) const { return start == o.start && end == o.end; }
};
std::optional<Stretch> WatchedStretch(int start, int end);

// ---- The open course ----

// The service settings kept with a group record (the `info` column of
// "licenses", a JSON object): the download-host stem ("stem"; empty: the build's
// default) and domain part ("domain"), the course's access segment ("access"),
// the group tag sent with every record ("tag", hexadecimal) and the overlay data
// ("overlay", base64). Missing keys, values of another type, a tag that is not
// hexadecimal and overlay text that is not base64 read as empty.
struct GroupSettings {
    QString stem;
    QString domain;
    QString access;
    QByteArray tag;
    QByteArray overlay;
};
GroupSettings ReadGroupSettings(const QByteArray& json);

// The course media prefix the streaming source puts after the host number: the
// domain part + the group id in lower-case hexadecimal + "/" + the access segment
// + "/" + the course id in lower-case hexadecimal + "/".
QString CourseMediaPrefix(const GroupSettings& settings, const QByteArray& lid, const QByteArray& cid);

// Whether the group's settings name download hosts at all: the host name is the
// stem, a host number and the domain part up to its first "/", so a domain part
// without "/" runs the course ids into the host name ("127.0.12509b8f..."). The
// host (with its port) must be one a URL takes, and a host of digits and dots only
// must be a whole IPv4 address. Host number 0 stands for every number.
bool UsableDownloadHost(const QString& stem, const GroupSettings& settings);

// Whether a stored storage folder may take the course's files, by the rule "Delete
// Files" keeps (CheckCourseFolder): an absolute path that is neither the root nor
// the home folder, as written and as resolved (".." steps, links). An empty or
// relative one would put them wherever the program was started.
bool UsableCourseFolder(const QString& path, const QString& home = QDir::homePath());

// The item pictures of a content array in the order they are requested: for each
// entry, the pictures of its "items" first (recursively), then its "img", then
// each of its "imgs". Every name once; `skip` (the course picture, requested on
// its own) and empty names are left out.
QStringList ContentPictures(const QJsonArray& content, const QString& skip = QString());

// An item's captions as the course service names them.
struct NamedCaptions {
    QByteArray id; // the item's identifier, raw bytes
    QString name;  // the name the service knows them by ("vtt")
    bool operator==(const NamedCaptions& o) const { return id == o.id && name == o.name; }
};
// The captions the video and audio entries of a content array name, in content
// order: an entry with a "vtt" text that is not empty and an "_id" of 24
// hexadecimal digits. Each item once (its first entry).
QVector<NamedCaptions> ContentCaptions(const QJsonArray& content);

// The watched-stretches record of an item: its identifier bytes, then each
// stretch's start and end as 16-bit big-endian signed integers, in list order.
QByteArray WatchedRecord(const QByteArray& id, const QVector<Stretch>& stretches);
