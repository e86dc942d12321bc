// Opening and closing a course: its stored record, the decoder's course, the
// contents on the side panel, the pictures, and the way back to the library.
#include "window/Win.h"

#include "app/WDialog.h"
#include "downloads/SDownloads.h"
#include "engine/playback/Decoder.h"
#include "engine/stream/Downloader.h"
#include "library/FolderRules.h"
#include "library/CourseRules.h"
#include "library/CourseStore.h"
#include "library/SCourse.h"
#include "library/WSide.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "window/ServiceClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QSqlError>

namespace {

// How long an opening waits for the decoder to end the runs of the course before
// (it is told the new course only while no item is open).
constexpr int kDecoderIdleMs = 10000;

QJsonObject JsonObject(const QByteArray& text) {
    return QJsonDocument::fromJson(text).object();
}

QJsonArray JsonArray(const QByteArray& text) {
    return QJsonDocument::fromJson(text).array();
}

} // namespace

void Win::Course(const QByteArray& groupId, const QByteArray& courseId, bool) {
    if (courseOpen) return;
    courseOpen = true;
    const quint64 serial = ++courseSerial;
    setCursor(Qt::WaitCursor);
    side->setEnabled(false);
    player->ShowLoading(0, QString());
    // Events run at several steps below: the window may close, or the course be
    // closed again (a version notice), in the meantime.
    const auto superseded = [this, serial] { return closing || serial != courseSerial; };
    QCoreApplication::processEvents();
    if (superseded()) return OpeningFailed();

    lid = groupId;
    cid = courseId;
    CourseStore::CourseRecord record;
    bool found = false;
    QSqlError error;
    CourseStore::Record(lid, cid, record, found, &error);
    if (DbError(error) || !found) return OpeningFailed();

    const QJsonObject info = JsonObject(record.info.toUtf8());
    const QJsonArray content = JsonArray(record.data);
    user = JsonObject(record.user);
    const GroupSettings settings = ReadGroupSettings(record.settings);

    // The course's files go nowhere but its own folder: never where the program was
    // started, the root or the home folder (the rule "Delete Files" keeps too).
    if (!UsableCourseFolder(record.path)) {
        auto* dialog = new WDialog(this);
        dialog->AddButton(WDialog::tr("Close"));
        dialog->SetMessage(tr("Course Folder Refused %1.").arg(record.path.toHtmlEscaped()), true);
        return OpeningFailed();
    }
    folder = QDir(record.path);
    if (!folder.mkpath(QStringLiteral("data"))) return OpeningFailed();

    // The decoder takes a course only while no item is open: the run of the course
    // before may still be ending.
    if (!WaitDecoderIdle(kDecoderIdleMs) || superseded()) return OpeningFailed();
    const QString stem = settings.stem.isEmpty() ? Downloader::DefaultStem() : settings.stem;
    decoder->Source().SetStem(stem);
    // Settings that name no download host leave the prefix empty: a lesson that has
    // to be fetched then ends in the "no usable host" error at once.
    const QString prefix =
        UsableDownloadHost(stem, settings) ? CourseMediaPrefix(settings, lid, cid) : QString();
    if (decoder->SetCourse(folder.path(), prefix, settings.overlay) < 0) return OpeningFailed();
    service->SetCourse(settings.tag, lid, cid, lid == FolderRules::LocalGroupId());

    QCoreApplication::processEvents();
    if (superseded()) return OpeningFailed();
    courseName = JsonText(info.value(QLatin1String("name")));
    // The panel is enabled before the rows are made: a widget made inside a disabled
    // one is told so while it is still being built, and the toolkit then keeps a
    // plain accessible interface for it, without the row's press action.
    setCursor(Qt::ArrowCursor);
    side->setEnabled(true);
    side->ShowCourse(folder, info, content, user);
    QCoreApplication::processEvents();
    if (superseded()) return;

    // The video surface is there before the first item can play, whether or not
    // the course picture has arrived; the picture shows when it comes, if its
    // course is still open and no item is shown over it.
    // Only a plain file name may become a path in the data folder, as for fetching it.
    QString picture = JsonText(info.value(QLatin1String("img")));
    if (!IsPlainPictureName(picture)) picture.clear();
    const QDir data(folder.filePath(QStringLiteral("data")));
    player->Prepare(picture, data);
    coursePicture = picture.isEmpty() ? QString() : data.filePath(picture);
    CueLastItem();
    FetchImage(picture, [this, serial, picture, data] {
        if (serial == courseSerial && courseOpen && !current) player->Prepare(picture, data);
        // The media controls show it from now on.
        if (serial == courseSerial && courseOpen) AnnounceItem();
    });
    Images(content, picture);
    FetchItemCaptions(content);
    CourseStore::Touch(lid, cid, QDateTime::currentMSecsSinceEpoch());
}

std::optional<DownloadSite> Win::DownloadSiteOf(const QByteArray& groupId, const QByteArray& courseId) {
    CourseStore::CourseRecord record;
    bool found = false;
    if (!CourseStore::Record(groupId, courseId, record, found) || !found) return std::nullopt;
    // The files go nowhere but the course's own folder.
    if (!UsableCourseFolder(record.path)) return std::nullopt;
    const GroupSettings settings = ReadGroupSettings(record.settings);
    return DownloadSite{record.path, settings.stem.isEmpty() ? Downloader::DefaultStem() : settings.stem,
                        CourseMediaPrefix(settings, groupId, courseId)};
}

// The opening ends without a course: back on the idle page, the panel usable.
void Win::OpeningFailed() {
    QCoreApplication::processEvents();
    if (!closing && courseOpen) {
        courseOpen = false;
        ++courseSerial;
        lid.clear();
        cid.clear();
        user = QJsonObject();
        service->ClearCourse();
        player->ShowLogo();
    }
    setCursor(Qt::ArrowCursor);
    side->setEnabled(true);
    QCoreApplication::processEvents();
}

void Win::CloseCourse(int code, int detail, const QString& text) {
    if (!courseOpen) return;
    if (code == 0 && ExamActive()) return;
    CloseMedia(true, false);
    player->Foot()->StopCountdown();
    courseOpen = false;
    ++courseSerial;
    lastItem.clear();
    cued = nullptr;
    UpdateSteps();
    // The rows stay until the next course is shown; the error page's buttons no
    // longer reach them.
    media = nullptr;
    service->ClearCourse();
    QCoreApplication::processEvents();
    if (code != 0)
        player->ShowError(code, detail, text);
    else
        player->ShowLogo();
    side->setVisible(true);
    player->SetSideOpen(true);
    side->ShowCourses();
}

// A picture in the course's "data" folder: `done` runs once it is there or could
// not be fetched (names that are not plain file names are never requested).
void Win::FetchImage(const QString& name, std::function<void()> done) {
    if (name.isEmpty()) {
        if (done) done();
        return;
    }
    service->FetchPicture(folder.filePath(QStringLiteral("data")), name, [done = std::move(done)](bool) {
        if (done) done();
    });
}

// Every item picture of the content, each once, inner entries before the outer
// ones that follow them; the requests run side by side and nothing waits for them.
void Win::Images(const QJsonArray& content, const QString& skip) {
    for (const QString& name : ContentPictures(content, skip))
        FetchImage(name, {});
}

// The contents tree is rebuilt: the window lets go of its rows.
void Win::TreeCleared() {
    cued = nullptr;
    current = nullptr;
    media = nullptr;
    exam = nullptr;
}
