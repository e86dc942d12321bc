// The main window's frame: building it in its fixed order, the connections
// between the chrome, the engine and the desktop, the layout, and closing.
#include "window/Win.h"

#include "app/Config.h"
#include "app/Database.h"
#include "app/IconTable.h"
#include "app/StartupTrace.h"
#include "app/WDialog.h"
#include "controls/BButton.h"
#include "controls/WSlider.h"
#include "downloads/SDownloads.h"
#include "engine/playback/Decoder.h"
#include "library/ReferenceMetrics.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/SSettings.h"
#include "library/WSide.h"
#include "platform/MediaSession.h"
#include "platform/Platform.h"
#include "player/MError.h"
#include "player/MExam.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "window/DecoderReports.h"
#include "window/ServiceClient.h"
#include "window/TlsTrust.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QSqlError>

namespace {

// The window the media play/pause key goes to (tests build several windows in
// one process, one after another).
QPointer<Win>& MediaKeyTarget() {
    static QPointer<Win> target;
    return target;
}

double ScreenRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace

Win::Win(const QString& serviceUrl) : QFrame(nullptr) {
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setWindowModality(Qt::NonModal);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::ClickFocus);
    // Course package folders may be dropped anywhere on it.
    setAcceptDrops(true);
    // The side panel chooses its own direction.
    setLayoutDirection(Qt::LeftToRight);
    setMinimumSize(352, 198);
    resize(900, 600);

    ReferenceMetrics();

    grid = new QGridLayout(this);
    grid->setSpacing(1);
    grid->setContentsMargins(1, 1, 1, 1);
    player = new WMain(this);
    StartupMark("player area");
    grid->addWidget(player, 0, 0);
    side = new WSide(this, [this](const QSqlError& error) { return DbError(error); });
    StartupMark("courses list");
    UpdateLayout();
    grip = new QSizeGrip(this);
    grip->setFixedSize(16, 16);

    show();
    // The keyboard starts on the window itself (the player area's keys), never on the
    // first button the toolkit would otherwise give it to (Space would press it).
    setFocus(Qt::ActiveWindowFocusReason);
    setCursor(Qt::WaitCursor);
    StartupMark("shown");
    QCoreApplication::processEvents();
    StartupMark("first events");
    // Before any request (the download page's scheduler, the service client, the
    // pictures): HTTPS trusts the authorities of SSL_CERT_FILE besides the system's.
    // Read once the window shows, as reading a large file or the system's store
    // takes a good part of a second.
    InstallTlsTrust();
    StartupMark("TLS trust");

    FillIcons();
    StartupMark("icons");
    side->BuildPages([this](QWidget* parent) {
        downloads = new SDownloads(parent, &Win::DownloadSiteOf);
        return downloads;
    });
    StartupMark("side pages");
    player->BuildPages();
    BuildCaptions();
    StartupMark("player pages");
    // The settings page hands the night window over as it changes; the scheduler
    // set its window from the stored hours when it was built.
    connect(side, &WSide::NightWindowChanged, downloads, &SDownloads::SetWindow);
    // A course's files are deleted from the library list: the scheduler lets go of them first.
    connect(side->CoursesPage(), &SCourses::DeletingFiles, downloads,
            [this](const QByteArray& l, const QByteArray& c) { downloads->Forget(l, c); });

    // A course being imported: each lesson written can be opened at once; a course
    // whose import is cancelled is closed before its files go.
    connect(side->CoursesPage(), &SCourses::ImportedItem, this,
            [this](const QByteArray& l, const QByteArray& c, const QJsonObject& entry) {
                if (!courseOpen || l != lid || c != cid) return;
                side->CoursePage()->Imported(entry);
                UpdateSteps();
            });
    connect(side->CoursesPage(), &SCourses::ImportWithdrawing, this,
            [this](const QByteArray& l, const QByteArray& c) {
                if (courseOpen && l == lid && c == cid) CloseCourse(0, 0, QString());
            });
    decoder = std::make_unique<Decoder>();
    StartupMark("decoder");
    session = new MediaSession(this);
    ConnectDecoder();
    const QSize pixels = DevicePixels(player->size(), ScreenRatio());
    decoder->Resize(pixels.width(), pixels.height());
    player->installEventFilter(this);
    ConnectChrome();
    NameControlKeys();

    // The saved volume and speed reach the decoder whether or not the sliders
    // moved: the saved values are often the sliders' first values, which send no
    // change.
    const Config& config = Config::Get();
    WFoot* foot = player->Foot();
    foot->Gain()->Step(config.pgain, false);
    foot->Rate()->Step(config.prate, false);
    Gain(foot->Gain()->Slider()->value());
    ApplyRate(foot->Rate()->Slider()->value());

    manager = new QNetworkAccessManager(this);
    manager->setTransferTimeout(60000);
    manager->setAutoDeleteReplies(true);
    // TLS errors are left alone: verification stays in force and the reply fails.
    service = new ServiceClient(manager, serviceUrl, this);
    connect(service, &ServiceClient::Error, this,
            [this](int code, int, const QString&) { VersionNotice(code); });
    service->SendPending();
    service->CheckVersion();
    StartupMark("service");

    ConnectDesktop();
    timer = startTimer(1000, Qt::CoarseTimer);
    setCursor(Qt::ArrowCursor);

    built = true;
    // A close that came while the window was being built (the window is shown, and
    // events run, half way through) is carried out once the event loop runs.
    if (closeLater) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

Win::~Win() {
    // The decoder's threads end first (and with them every report they could
    // still send); what they sent before is delivered while the pages still
    // exist, so no painted frame is left without its owner.
    decoder.reset();
    // Reports about items are not acted on any more (frames still reach their owner).
    if (reports) reports->Stopped();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    Platform::Get().SetAwake(Platform::Awake::None);
}

// The reports about an item (loading, started, availability, position, error)
// come through DecoderReports, so that none of a stopped run reaches the item
// after it.
void Win::ConnectDecoder() {
    Decoder* d = decoder.get();
    connect(d, &Decoder::Paint, this, [this](AVFrame* frame) { player->PaintFrame(frame); });
    reports = new DecoderReports(d, this);
    connect(reports, &DecoderReports::Loading, this,
            [this](double progress, const QString& text) { player->ShowLoading(progress, text); });
    connect(reports, &DecoderReports::Error, this, &Win::DecoderError);
    connect(reports, &DecoderReports::Started, this, &Win::Started);
    connect(reports, &DecoderReports::Downloading, this,
            [this](int second) { player->Foot()->Progress()->SetBuffered(second); });
    connect(reports, &DecoderReports::Playing, this, &Win::PlayingAt);
}

void Win::ConnectChrome() {
    WHead* head = player->Head();
    connect(head->PinButton(), &QPushButton::clicked, this, &Win::TogglePin);
    connect(head->MinButton(), &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(head->MaxButton(), &QPushButton::clicked, this, &QWidget::showMaximized);
    connect(head->NormButton(), &QPushButton::clicked, this, &QWidget::showNormal);
    connect(head->FullButton(), &QPushButton::clicked, this, &QWidget::showFullScreen);
    connect(head->CloseButton(), &QPushButton::clicked, this, &QWidget::close);

    WFoot* foot = player->Foot();
    connect(foot->PlayButton(), &QPushButton::clicked, this, [this] { PlayPause(-1); });
    connect(foot->NextButton(), &QPushButton::clicked, this, [this] { StepItem(1); });
    connect(foot->PreviousButton(), &QPushButton::clicked, this, [this] { StepItem(-1); });
    connect(foot, &WFoot::CountdownEnded, this, [this] { StepItem(1); });
    connect(foot->Progress(), &QSlider::valueChanged, this, [this](int second) {
        if (decoder) decoder->Seek(second, 0);
    });
    connect(foot->Gain()->Slider(), &QSlider::valueChanged, this, &Win::Gain);
    connect(foot->Rate()->Slider(), &QSlider::valueChanged, this, &Win::Rate);
    connect(foot->SideButton(), &QPushButton::clicked, this, &Win::ToggleSide);
    connect(player->SideToggle(), &QPushButton::clicked, this, &Win::ToggleSide);

    MError* error = player->ErrorPage();
    connect(error->RetryButton(), &QPushButton::clicked, this, &Win::Retry);
    connect(error->RedownloadButton(), &QPushButton::clicked, this, &Win::Redownload);
    connect(error->ExamButton(), &QPushButton::clicked, this, &Win::GoToExam);

    // The exam page asks the course service before an online exam starts, and
    // hands each result it reports to the exam's row.
    MExam* examPage = player->ExamPage();
    examPage->SetStartCheck([this](const QByteArray& id, std::function<void(int, int)> answer) {
        service->ExamStartCheck(id, std::move(answer));
    });
    connect(examPage, &MExam::Result, this, [this](ExamItem* item, const QByteArray& record) {
        ExamResult(qobject_cast<WExam*>(item->parent()), record);
    });
    connect(examPage, &MExam::Ended, this, &Win::ExamEnded);
    connect(examPage, &MExam::DbFailed, this, [this](const QSqlError& error) { DbError(error); });

    connect(side, &WSide::ShowIdle, this, &Win::ShowIdle);
    connect(side, &WSide::OpenCourse, this,
            [this](const QByteArray& l, const QByteArray& c) { Course(l, c); });
    connect(side, &WSide::CloseCourse, this, [this] { CloseCourse(0, 0, QString()); });
    connect(side, &WSide::Restart, this, &Win::Restart);
    SCourse* page = side->CoursePage();
    connect(page, &SCourse::Selected, this, &Win::SelectItem);
    connect(page, &SCourse::SelectedAt, this, &Win::SelectItemAt);
    connect(page, &SCourse::DeleteFileRequested, this, &Win::DeleteItemFiles);
    connect(page, &SCourse::AddDownloadRequested, this, &Win::AddDownload);
    connect(page, &SCourse::Cleared, this, &Win::TreeCleared);
}

void Win::ConnectDesktop() {
    connect(session, &MediaSession::PlayPauseRequested, this, [this] { PlayPause(-1); });
    connect(session, &MediaSession::PlayRequested, this, [this] { PlayPause(1); });
    connect(session, &MediaSession::PauseRequested, this, [this] { PlayPause(0); });
    connect(session, &MediaSession::NextRequested, this, [this] { StepItem(1); });
    connect(session, &MediaSession::PreviousRequested, this, [this] { StepItem(-1); });
    // Stop closes the item, but never a running exam (the learner is told why).
    connect(session, &MediaSession::StopRequested, this, [this] {
        if (!ExamActive()) CloseMedia(false, false);
    });
    // The desktop asks for a time, not a step: it lands there, not on a seek point near it.
    connect(session, &MediaSession::SeekRequested, this, [this](qint64 offset) {
        Seek({int(qMax<qint64>(0, position + offset)), Decoder::kSeekExact});
    });
    connect(session, &MediaSession::SetPositionRequested, this, [this](qint64 second) {
        Seek({int(second), Decoder::kSeekExact});
    });
    connect(session, &MediaSession::VolumeRequested, this,
            [this](int percent) { player->Foot()->Gain()->Step(percent, false); });
    connect(session, &MediaSession::RaiseRequested, this, [this] { Platform::Get().Activate(this); });

    // The key is taken once per process and goes to the newest window. A failing
    // registration leaves the key without effect (the next window tries again).
    static bool registered = false;
    MediaKeyTarget() = this;
    if (!registered)
        registered = Platform::Get().RegisterMediaKey([] {
            if (Win* win = MediaKeyTarget()) win->MediaKey();
        });
}

bool Win::DbError(const QSqlError& error) {
    if (error.type() == QSqlError::NoError) return false;
    auto* dialog = new WDialog(this);
    dialog->AddButton(tr("Reset APP"), [this] { Restart(true); });
    dialog->SetMessage(DbErrorMessage(error), true);
    return true;
}

void Win::UpdateLayout() {
    const int state = IsNarrow(width()) ? 1 : 0;
    if (state == narrow) return;
    narrow = state;
    player->SetNarrow(narrow == 1);
    const SidePlace place = SidePlaceFor(narrow == 1);
    side->setMaximumWidth(place.maximumWidth);
    grid->addWidget(side, place.row, place.column);
}

bool Win::ExamRunning() const {
    return exam && exam->property("active").toBool();
}

bool Win::ExamActive() {
    if (!ExamRunning()) return false;
    auto* dialog = new WDialog(this);
    dialog->AddButton(WDialog::tr("Close"));
    dialog->SetMessage(tr("Exam Active."), true);
    return true;
}

void Win::ShowIdle() {
    player->ShowLogo();
}

// A version answer that calls for a notice. 550: this build may no longer run
// courses: the open course is closed and the side panel hidden, so that none can
// be opened. 1: a newer version exists; nothing is closed for it, and it waits
// for the next start when an item is open now. A notice that comes while an exam
// runs waits for the exam's end: the exam is neither hidden nor closed under the
// learner.
void Win::VersionNotice(int code) {
    if (ExamRunning()) {
        waitingNotice = std::max(waitingNotice, code);
        return;
    }
    if (code == 550) {
        if (courseOpen)
            CloseCourse(code, 0, QString());
        else
            player->ShowError(code, 0, QString());
        side->hide();
        player->SetSideOpen(false);
        return;
    }
    if (current) return;
    player->ShowError(code, 0, QString());
}

void Win::ExamEnded() {
    const int code = waitingNotice;
    waitingNotice = 0;
    if (code != 0) VersionNotice(code);
}

void Win::TogglePin() {
    pinned = !pinned;
    Platform::Get().SetTopmost(this, pinned);
    player->Head()->SetPinned(pinned);
}

void Win::ToggleSide() {
    const bool open = side->isHidden();
    side->setVisible(open);
    player->SetSideOpen(open);
}

// The close request stays ignored: the window quits the loop itself once the
// open item is closed, or stays open while an exam runs.
void Win::Close() {
    if (Shut()) QCoreApplication::quit();
}

// The new instance starts only once this one has let go of what it holds: the
// item's resume position and the speed and volume are in the database it will
// read, and no thread of this one writes a media file any more.
void Win::Restart(bool resetDatabase) {
    if (!built || !Shut()) return;
    if (resetDatabase) DropDatabase();
    Platform::Get().RestartDetached(); // when it fails, this one still quits
    QCoreApplication::quit();
}

bool Win::Shut() {
    if (!built) {
        closeLater = true;
        return false;
    }
    if (ExamActive()) return false;
    closing = true;
    hide();
    QCoreApplication::processEvents();
    CloseMedia(true, true);
    // Whatever was open, the decoder thread ends here and is waited for, and the
    // scheduler's worker lets go of its file.
    StopDecoder(true);
    if (downloads) downloads->Shut();
    killTimer(timer);
    timer = 0;
    Config& config = Config::Get();
    config.SaveInt(QStringLiteral("prate"), config.prate);
    config.SaveInt(QStringLiteral("pgain"), config.pgain);
    return true;
}
