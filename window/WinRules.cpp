/*
 * Decides what the main window should do and leaves the doing to Win. Input goes through it in
 * stages: a key or button becomes a WinAction, Win::Act carries that out, and for full screen asks
 * back here which state to show. Other functions turn untyped data into checked values: group
 * settings, download hosts, picture and caption names from a course's JSON, and played stretches
 * packed into an upload record. They keep no state between calls, so results follow from the
 * arguments and, for key texts, the installed translation.
 */
#include "window/WinRules.h"

#include "library/CourseFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cmath>

bool IsNarrow(int width) {
    return width <= kNarrowWidth;
}

SidePlace SidePlaceFor(bool narrow) {
    // QWIDGETSIZE_MAX: no limit below the player.
    return narrow ? SidePlace{1, 0, 16777215} : SidePlace{0, 1, 350};
}

// None makes Win::Act return false, so the key press counts as not handled. Return and Enter
// depend on where the keyboard is, because on a row of the side panel they open that row instead
// of switching full screen. The keys bound here are described separately in KeyList, so a change
// to one needs the other.
WinAction KeyAction(int key, bool playerFocus) {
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
        return playerFocus ? WinAction::ToggleFullScreen : WinAction::None;
    case Qt::Key_Escape:
        return WinAction::LeaveFullScreen;
    case Qt::Key_F1:
    case Qt::Key_Question:
        return WinAction::ShowKeys;
    case Qt::Key_N:
    case Qt::Key_MediaNext:
        return WinAction::NextItem;
    case Qt::Key_P:
    case Qt::Key_MediaPrevious:
        return WinAction::PreviousItem;
    case Qt::Key_C:
        return WinAction::ToggleCaptions;
    default:
        return WinAction::None;
    }
}

// The middle button is left out because the player area answers it through PlayerReleaseAction,
// and its event filter consumes the mouse events there.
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

// Leaving full screen when the window is not in it has to give Unchanged: Normal would lead to
// showNormal(), and Escape would then shrink a maximized window.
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

// The target is not limited to the item's length: going back from second 4 gives -6, which
// Win::Seek hands to the decoder as it is.
SeekStep SeekBy(int position, bool forward) {
    return forward ? SeekStep{position + 10, 16} : SeekStep{position - 10, 1};
}

// Only the sign counts, not the distance: deltas of 15 and 120 both give one step up.
int WheelStep(int angleDeltaY) {
    return angleDeltaY > 0 ? 1 : -1;
}

// Each side is rounded by itself, halves upwards: 101 x 50 at a ratio of 1.5 gives 151.5 x 75, so
// 152 x 75.
QSize DevicePixels(const QSize& size, double ratio) {
    return QSize(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
}

// Turns seconds into units of five seconds. A stretch of five seconds or less, or one that ends
// before it starts, gives nothing. From 12 to 18 the units are 2.4 and 3.6, so the result is 2 to
// 4.
std::optional<Stretch> WatchedStretch(int start, int end) {
    if (end - start <= 5) return std::nullopt;
    // The limit comes before the narrowing to 16 bits, which would otherwise wrap: times beyond
    // 163835 seconds all become 32767.
    const auto units = [](int second) {
        // lround rounds halves away from zero.
        return int16_t(std::clamp<long>(std::lround(second / 5.0), INT16_MIN, INT16_MAX));
    };
    return Stretch{units(start), units(end)};
}

// Has no failure result: JSON that does not parse reads as an empty object, and a key that is
// absent or not a string reads as empty text.
GroupSettings ReadGroupSettings(const QByteArray& json) {
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    const auto text = [&o](const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isString() ? v.toString() : QString();
    };
    GroupSettings s;
    s.stem = text("stem");
    s.domain = text("domain");
    s.access = text("access");
    // The digits are checked first because fromHex skips characters that are not hexadecimal, and
    // would turn a damaged tag into a shorter one. An odd number of digits is refused too.
    const QByteArray tag = text("tag").toLatin1();
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    if (hex.match(QString::fromLatin1(tag)).hasMatch()) s.tag = QByteArray::fromHex(tag);
    // Text that is not valid Base64 leaves the overlay at its default instead of a partly decoded
    // value.
    const auto overlay =
        QByteArray::fromBase64Encoding(text("overlay").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (overlay) s.overlay = *overlay;
    return s;
}

// The domain goes in unchanged, so it has to bring its own slash: "d.example/" with access "k",
// lid 0x12 and cid 0x34 gives "d.example/12/k/34/".
QString CourseMediaPrefix(const GroupSettings& settings, const QByteArray& lid, const QByteArray& cid) {
    return settings.domain + QString::fromLatin1(lid.toHex()) + QLatin1Char('/') + settings.access +
           QLatin1Char('/') + QString::fromLatin1(cid.toHex()) + QLatin1Char('/');
}

// The host tested is the stem, a 0 and the domain up to its first slash: "s" and ".example/x/"
// give "s0.example".
bool UsableDownloadHost(const QString& stem, const GroupSettings& settings) {
    const int slash = settings.domain.indexOf(QLatin1Char('/'));
    if (slash < 0) return false;
    const QString authority = stem + QLatin1Char('0') + settings.domain.left(slash);
    const QUrl url(QStringLiteral("http://") + authority + QLatin1Char('/'), QUrl::StrictMode);
    // The parsed authority must equal the text put in. A stem such as "a/b" would end the host
    // early, and the comparison catches that. Case is ignored because QUrl lowers the host's
    // letters.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        url.authority().compare(authority, Qt::CaseInsensitive) != 0)
        return false;
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    // A host made of digits and dots alone must be a full IPv4 address, four numbers from 0 to 255
    // without leading zeros; other hosts pass at this point.
    if (!numeric.match(url.host()).hasMatch()) return true;
    static const QRegularExpression ipv4(
        QStringLiteral("^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}"
                       "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$"));
    return ipv4.match(url.host()).hasMatch();
}

bool UsableCourseFolder(const QString& path, const QString& home) {
    return CheckCourseFolder(path, home) == FolderRefusal::None;
}

namespace {

// Goes depth first and shares one list through the recursion, so a name is kept once for the whole
// tree, where it was first met. An entry with "img" a, "imgs" b and c, and a nested item showing b
// gives b, a, c.
void AddPictures(const QJsonArray& array, const QString& skip, QStringList& names) {
    const auto add = [&](const QJsonValue& value) {
        const QString name = value.isString() ? value.toString() : QString();
        if (!name.isEmpty() && name != skip && !names.contains(name)) names << name;
    };
    for (const QJsonValue& element : array) {
        const QJsonObject entry = element.toObject();
        const QJsonValue items = entry.value(QLatin1String("items"));
        if (items.isArray()) AddPictures(items.toArray(), skip, names);
        add(entry.value(QLatin1String("img")));
        for (const QJsonValue& name : entry.value(QLatin1String("imgs")).toArray())
            add(name);
    }
}

} // namespace

QStringList ContentPictures(const QJsonArray& content, const QString& skip) {
    QStringList names;
    AddPictures(content, skip, names);
    return names;
}

// Looks at the top level only, without descending into "items" as AddPictures does. Entries
// without caption text or a 24-digit hexadecimal id are passed over.
QVector<NamedCaptions> ContentCaptions(const QJsonArray& content) {
    static const QRegularExpression kId(QStringLiteral("^[0-9a-fA-F]{24}$"));
    QVector<NamedCaptions> named;
    for (const QJsonValue& element : content) {
        const QJsonObject entry = element.toObject();
        const QString type = entry.value(QLatin1String("type")).toString();
        if (type != QLatin1String("vid") && type != QLatin1String("aud")) continue;
        const QJsonValue vtt = entry.value(QLatin1String("vtt"));
        const QString id = entry.value(QLatin1String("_id")).toString();
        if (!vtt.isString() || vtt.toString().isEmpty() || !kId.match(id).hasMatch()) continue;
        const QByteArray raw = QByteArray::fromHex(id.toLatin1());
        // Ids are compared as bytes, so the same id in upper and lower case is a duplicate; the
        // first entry wins.
        if (std::any_of(named.cbegin(), named.cend(), [&raw](const NamedCaptions& n) { return n.id == raw; }))
            continue;
        named.append(NamedCaptions{raw, vtt.toString()});
    }
    return named;
}

// The raw id comes first, then four bytes for each stretch in the order given, high byte first: 2
// to 4 becomes 00 02 00 04.
QByteArray WatchedRecord(const QByteArray& id, const QVector<Stretch>& stretches) {
    QByteArray record = id;
    record.reserve(id.size() + 4 * stretches.size());
    const auto be16 = [&record](int16_t value) {
        const auto u = static_cast<uint16_t>(value);
        record.append(static_cast<char>(u >> 8));
        record.append(static_cast<char>(u & 0xff));
    };
    for (const Stretch& s : stretches) {
        be16(s.start);
        be16(s.end);
    }
    return record;
}

// The key names are functions because the tooltips set in Win::NameControlKeys and the list of
// keys both use them and so show the same text.
QString PlayKeyName() {
    return QCoreApplication::translate("Win", "Space");
}

QString VolumeKeyName() {
    return QCoreApplication::translate("Win", "Up / Down");
}

QString SpeedKeyName() {
    return QStringLiteral("[ / ]");
}

QString FullScreenKeyName() {
    return QCoreApplication::translate("Win", "Enter");
}

QString NextKeyName() {
    return QStringLiteral("N");
}

QString PreviousKeyName() {
    return QStringLiteral("P");
}

// These lines are text only. The 10 seconds repeat the step in SeekBy and have to be changed along
// with it.
QList<KeyHelp> KeyList() {
    // The texts are listed for the catalogues in resources/i18n/keys.cpp.
    const auto text = [](const char* source) { return QCoreApplication::translate("Win", source); };
    return {
        {PlayKeyName(), text("Play or pause")},
        {text("Left / Right"), text("Back or forward 10 seconds")},
        {VolumeKeyName(), text("Volume up or down by 5%")},
        {SpeedKeyName(), text("Slower or faster")},
        {FullScreenKeyName(), text("Full screen on or off (on the player)")},
        {text("Esc"), text("Leave full screen")},
        {NextKeyName() + QStringLiteral(" / ") + PreviousKeyName(), text("Next or previous lesson")},
        {text("Tab / Shift+Tab"), text("Next or previous button or row")},
        {text("Up / Down"), text("Row above or below (in the side panel)")},
        {text("Enter or Space"), text("Open the course, play the lesson or open the section (on a row)")},
        {text("C"), text("Captions on or off")},
        {text("F1 or ?"), text("This list of keys")},
    };
}

QString KeyListHtml(bool ltr) {
    // The rich text of a label lays a table out left to right: a right-to-left page
    // gets its columns the other way round, the keys still on the reading side.
    const QString keyCell = QStringLiteral("<td style=\"padding: 3px 12px; font-weight: bold\"%1>%2</td>");
    const QString actionCell = QStringLiteral("<td style=\"padding: 3px 12px\"%1>%2</td>");
    const QString align = ltr ? QString() : QStringLiteral(" align=\"right\"");
    QString rows;
    for (const KeyHelp& line : KeyList()) {
        // Both values go in with one arg call, which does not search inserted text for markers;
        // the texts hold a percent sign of their own. Escaping keeps them from being read as
        // markup.
        const QString key = keyCell.arg(align, line.keys.toHtmlEscaped());
        const QString action = actionCell.arg(align, line.action.toHtmlEscaped());
        rows += QStringLiteral("<tr>") + (ltr ? key + action : action + key) + QStringLiteral("</tr>");
    }
    return QStringLiteral("<table%1>%2</table>")
        .arg(ltr ? QString() : QStringLiteral(" align=\"right\""), rows);
}
