#pragma once
// The program's only top-level window: a frameless frame with the player area and
// the side panel, the owner of the decoder, and the hub through which the pages,
// the chrome, the desktop and the engine reach one another. GUI thread only; the
// decoder's signals arrive queued from its threads.
//
// Spread over files by concern: Win.cpp builds and wires the window and closes it,
// WinEvents.cpp answers keys, mouse, window states and the timer, WinPlayback.cpp
// carries play/pause, speed, volume and the decoder's reports, WinCourse.cpp opens
// and closes a course, WinItems.cpp selects its items and closes them again,
// WinProgress.cpp keeps the learner's progress and goes on to the next item; the
// pure rules are in WinRules.h and progress/ProgressRules.h.
#include "app/Branding.h"
#include "engine/playback/MediaItem.h"
#include "library/WContent.h"
#include "progress/ItemProgress.h"
#include "window/ServiceClient.h"
#include "window/WinRules.h"

#include <QByteArray>
#include <QDir>
#include <QFrame>
#include <QJsonObject>
#include <QPoint>
#include <QPointer>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class Decoder;
class SDownloads;
struct DownloadSite;
class DecoderReports;
class MediaSession;
class QGridLayout;
class QNetworkAccessManager;
class QSizeGrip;
class QSqlError;
class WCaption;
class WMain;
class WSide;

class Win final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Win)
public:
    // Builds, shows and wires the window; once it is shown, HTTPS is made to trust
    // the authorities of SSL_CERT_FILE (InstallTlsTrust), the decoder thread starts,
    // the queued records are sent and the version is asked for. serviceUrl: the course
    // service's address template (the build's ServiceUrl).
    explicit Win(const QString& serviceUrl = ServiceUrl);
    // Ends the decoder thread (and waits for it) before the pages go.
    ~Win() override;

    // Shows the database error dialog over the window when the error is an
    // error; its "Reset APP" button resets the database and restarts the
    // program. True when the dialog was shown (the caller abandons its operation).
    bool DbError(const QSqlError& error);

    // Closes the window as a close does (the open item stores its resume position
    // and queues its stretches, the decoder thread ends and is waited for, speed
    // and volume are saved), then, with resetDatabase, deletes the database file,
    // starts a new instance of the program and quits. Refused like a close while
    // an exam runs.
    void Restart(bool resetDatabase);

    // 1 plays, 0 pauses, -1 toggles; the result is whether playback now runs.
    // Also the play icon, the desktop's keep-awake state and media controls.
    bool PlayPause(int mode);

    // The side panel beside the player (wide) or below it (650 pixels or less).
    void UpdateLayout();

    // True, with the "Exam Active." dialog, while the exam row the window keeps
    // the user on is running; false otherwise.
    bool ExamActive();
    // Whether the exam row the window keeps the user on is running (no dialog).
    bool ExamRunning() const;

    // The main area's idle page (the logo).
    void ShowIdle();

    // ---- The open course (WinCourse.cpp) ----

    // Opens the course lid/cid of the library: its stored record, the decoder's
    // course folder, media prefix and overlay, the contents on the side panel, the
    // pictures and the time of the opening. One course at a time: ignored while one
    // is open or opening. A failed opening (database error, no or unusable record,
    // overlay that does not decode) ends on the idle page with the side panel
    // enabled. `flag` changes nothing.
    void Course(const QByteArray& lid, const QByteArray& cid, bool flag = false);
    // Closes the open course: code 0 shows the idle page (refused while an exam
    // runs), any other code the error page with code, detail and text; the side
    // panel shows the courses list again.
    void CloseCourse(int code, int detail, const QString& text);
    bool CourseOpen() const { return courseOpen; }
    const QDir& CourseFolder() const { return folder; }
    const QString& CourseName() const { return courseName; }
    const QJsonObject& User() const { return user; }

    // ---- Items of the open course (WinItems.cpp) ----

    // Selects a row of the contents tree: closes the item before it, refuses a row
    // behind an exam that was not passed (error 5, whose "Go to Exam" selects that
    // exam), and shows a text page or an exam, or opens a media item.
    void SelectItem(WContent* row);
    // A search hit was pressed: plays the media row from `second` (seeks there
    // when it is the item playing already).
    void SelectItemAt(WContent* row, int second);
    // Deletes both variant files of a media item, closing it first when it is the
    // current, playing item.
    void DeleteItemFiles(WMedia* row);
    // Lists the file of a media item of the open course (the variant `low`) for
    // the download scheduler.
    void AddDownload(WMedia* row, bool low);
    // Where the files of a course of the library go and come from; none when the
    // course (or its group record) is gone or its folder is not usable.
    static std::optional<DownloadSite> DownloadSiteOf(const QByteArray& lid, const QByteArray& cid);
    // An exam ended with `result` (the exam view's record): it is queued for the
    // course service, and a passed exam is listed in the group's user record.
    void ExamResult(WExam* row, const QByteArray& result);

    // The current row, the media row handed to the decoder last, the exam the user
    // is kept on or was refused by; null when none (also once the tree is rebuilt).
    WContent* Current() const { return current; }
    WMedia* Media() const { return media; }
    QObject* Exam() const { return exam; }
    ServiceClient* Service() const { return service; }

    // The exam row the user is kept on while it runs: any object whose "active"
    // property tells whether its exam is in progress (the exam rows of the
    // contents tree). Item selection sets it; a deleted row counts as none.
    void SetExam(QObject* row) { exam = row; }

    // What the window holds, for the parts that drive it and for its checks.
    WMain* Player() const { return player; }
    WSide* Side() const { return side; }
    SDownloads* Downloads() const { return downloads; }
    Decoder* MediaDecoder() const { return decoder.get(); }
    MediaSession* Session() const { return session; }
    QNetworkAccessManager* Manager() const { return manager; }
    QSizeGrip* Grip() const { return grip; }
    // -1 before the first layout, 0 wide, 1 narrow.
    int Narrow() const { return narrow; }
    bool Pinned() const { return pinned; }
    bool Playing() const { return playing; }
    bool Dragging() const { return dragging; }
    // The second the decoder reported last.
    int Position() const { return position; }
    // The captions over the picture.
    WCaption* Captions() const { return captions; }
    // The watched stretches of the open item so far.
    const QVector<Stretch>& Segments() const { return segments; }

    // ---- Progress and the way on (WinProgress.cpp) ----
    // Goes to the next (step 1) or previous (step -1) row a learner may open, from
    // the current row or else the one current last (ProgressRules' StepFrom), and
    // selects it; nothing when there is none.
    void StepItem(int step);
    // The row StepItem would select, or null.
    WContent* StepTarget(int step) const;
    // The row of the course's last item, made current on opening without playing
    // until play, Return or a click; null once another is selected.
    WContent* Cued() const { return cued; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A course package folder dragged onto the window is taken (one local folder
    // that holds its description, or that file itself); dropped, it enters the
    // library as through the courses list's "Add Course".
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Win.cpp
    void ConnectDecoder();
    void ConnectChrome();
    void ConnectDesktop();
    void TogglePin();
    void ToggleSide();
    void Close();
    // The steps every close shares, up to quitting; false when the close is
    // refused or put off.
    bool Shut();

    // WinEvents.cpp
    bool Act(WinAction action);
    bool PlayerHasFocus() const;
    void ShowAsState(ShowAs state);
    // The page that lists every key (F1, "?"), closed by Escape or its button.
    void ShowKeys();
    void NameControlKeys();
    bool PlayerMouse(QEvent* event);
    void MediaKey();

    // Stops the decoder (with wait, also its thread); whatever the stopped run
    // still reports is dropped from here on.
    void StopDecoder(bool wait);
    // Lets events run until the decoder has ended every run (false after `ms`).
    bool WaitDecoderIdle(int ms);
    // The service client's notices: a newer version (1) or none that may run (550).
    // While an exam runs the notice waits for its end.
    void VersionNotice(int code);
    // An exam attempt ended: a notice that waited for it is shown now.
    void ExamEnded();

    // WinCourse.cpp
    void OpeningFailed();
    void FetchImage(const QString& name, std::function<void()> done);
    void Images(const QJsonArray& content, const QString& skip);
    void TreeCleared();

    // WinItems.cpp
    void OpenMedia(WMedia* row);
    // WinProgress.cpp
    // Writes the open media item's played stretches and shows them on its row.
    void SaveProgress();
    // A text or download page was opened: it is read.
    void PageOpened(WContent* row);
    // The row became current: it is the course's last item from now on.
    void RememberItem(WContent* row);
    // Redraws the tree's states and stores the course's share and last item.
    void NoteCourse();
    // The previous and next buttons and the desktop's CanGoPrevious/CanGoNext.
    void UpdateSteps();
    // The open media item played to its end: its progress, then the countdown to
    // the next item (with the setting on).
    void ItemEnded();
    // On opening a course: its last item current and in view, not playing.
    void CueLastItem();
    // The open item for the desktop's media controls: its name and length, the
    // course's name, its number and the course picture once that is on disk.
    void AnnounceItem();

    // WinCaptions.cpp: the captions over the picture and the CC button.
    void BuildCaptions();
    void LoadItemCaptions(WMedia* row);
    // On opening a course: the captions its items name on the course service,
    // fetched into the data folder for the items that have none yet.
    void FetchItemCaptions(const QJsonArray& content);
    void ClearCaptions();
    void ToggleCaptions();
    void CaptionClock();

    // WinPlayback.cpp
    void AnnouncePlaying();
    void Seek(const SeekStep& step);
    void Rate(int value);
    void ApplyRate(int value);
    void Gain(int value);
    void Started(const MediaItem& item, int width, int height);
    void PlayingAt(int second, bool seeked);
    void DecoderError(int code, int detail, const QString& text);
    // Closes the current item: pauses, lets the player area show the course
    // picture unless keepPage; for a media item stores its resume position (when
    // its run reported a second) and queues its watched stretches (with wait they
    // are only stored, for the next start), and stops the decoder (with wait: ends
    // its thread and waits for it).
    void CloseMedia(bool keepPage, bool wait);
    // The error page's buttons: open the media item again, fetch it anew, go to
    // the refusing exam.
    void Retry();
    void Redownload();
    void GoToExam();

    bool built = false;      // the constructor has finished
    bool closeLater = false; // a close came before it had
    bool closing = false;    // the window is closing: an opening under way gives up
    bool courseOpen = false;
    bool pinned = false;
    bool dragging = false;
    bool playing = false;
    bool secondReported = false; // the decoder reported a second since the item was opened
    bool currentFailed = false;  // the current row is a media item whose run ended in an error
    int position = 0;
    int segmentStart = 0;
    int narrow = -1;
    QPoint dragOrigin;
    int timer = 0;
    QDir folder; // the open course's storage folder
    QString courseName;
    QNetworkAccessManager* manager = nullptr;
    ServiceClient* service = nullptr;
    QByteArray lid;
    QByteArray cid;
    QJsonObject user;
    quint64 courseSerial = 0; // counts openings and closings: a late picture knows its course
    std::unique_ptr<Decoder> decoder;
    DecoderReports* reports = nullptr; // the decoder's reports about the item opened last
    std::optional<MediaItem> openItem; // the item the decoder started last, until it closes
    QPointer<WContent> current;
    QPointer<WMedia> media;
    QPointer<QObject> exam;
    // The exam row shown last and the course it belongs to: its results are
    // queued for that course, whatever is open when they come.
    QPointer<WExam> examShown;
    RecordCourse examCourse;
    int waitingNotice = 0; // a version notice held back while an exam runs
    QSizeGrip* grip = nullptr;
    QGridLayout* grid = nullptr;
    WMain* player = nullptr;
    WSide* side = nullptr;
    SDownloads* downloads = nullptr; // the downloads page with the scheduler
    MediaSession* session = nullptr;
    QVector<Stretch> segments;
    ItemProgress watched;    // the played stretches of the open media item
    QByteArray lastItem;     // the identifier of the open course's last item
    QPointer<WContent> cued; // its row, cued on opening (CueLastItem)
    QString coursePicture;   // the course picture's file, for the desktop's media controls
    WCaption* captions = nullptr; // over the player area, built with its pages
    int openFrom = -1; // where the next media item opens; -1: its resume position
};
