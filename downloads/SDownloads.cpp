#include "downloads/SDownloads.h"

#include "app/Branding.h"
#include "app/Config.h"
#include "controls/BButton.h"
#include "downloads/DownloadStore.h"
#include "downloads/WDownload.h"
#include "engine/media/MediaFile.h"
#include "platform/Platform.h"

#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// How often a released hold looks whether the item's file is free.
constexpr int kLetGoPollMs = 20;

QLabel* Note(const QString& text, QWidget* parent) {
    auto* note = new QLabel(text, parent);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    note->setContentsMargins(15, 15, 15, 15);
    note->setStyleSheet(QStringLiteral("background: #402; border-top: 1px solid #102;"));
    return note;
}

} // namespace

SDownloads::SDownloads(QWidget* parent, CourseLookup lookup)
    : SDownloads(parent, std::move(lookup), Options{}) {}

SDownloads::SDownloads(QWidget* parent, CourseLookup lookup, Options options)
    : WPane(parent), lookup(std::move(lookup)), options(std::move(options)) {
    if (!this->options.clock) this->options.clock = [] { return QDateTime::currentDateTime(); };
    title->setText(tr("Download List"));
    resetButton = new BButton(QStringLiteral("refresh"), tr("Reset Errors"), 18, 30, 30, 0, headerRow);
    resetButton->hide();
    pauseButton = new BButton(QStringLiteral("pause"), tr("Pause/Download"), 18, 30, 30, 0, headerRow);
    helpButton = new BButton(QStringLiteral("help"), tr("Downloads Help"), 18, 30, 30, 0, headerRow);
    headerRowLayout->addWidget(resetButton);
    headerRowLayout->addWidget(pauseButton);
    headerRowLayout->addWidget(helpButton);

    emptyNote = Note(tr("Downloads Empty."), this);
    mainLayout->insertWidget(1, emptyNote);
    offNote = Note(tr("Downloads Off."), this);
    mainLayout->insertWidget(1, offNote);

    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(15, 15, 15, 15);
    outer->setSpacing(0);
    auto* list = new QWidget(content);
    rowsLayout = new QVBoxLayout(list);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(15);
    outer->addWidget(list);
    outer->addStretch(1);
    for (const DownloadEntry& entry : DownloadStore::List())
        AddRow(entry);
    emptyNote->setVisible(rows.isEmpty());

    connect(resetButton, &QPushButton::clicked, this, &SDownloads::ResetErrors);
    connect(pauseButton, &QPushButton::clicked, this, &SDownloads::TogglePaused);
    connect(helpButton, &QPushButton::clicked, this, [] {
        Platform::Get().ShellOpen(
            QUrl(QStringLiteral("https://") + SiteAddress + QStringLiteral("/player/help/downloads")));
    });

    timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &SDownloads::Schedule);
    idleTimer = new QTimer(this);
    idleTimer->setSingleShot(true);
    connect(idleTimer, &QTimer::timeout, this, &SDownloads::Next);
    letGoTimer = new QTimer(this);
    letGoTimer->setInterval(kLetGoPollMs);
    connect(letGoTimer, &QTimer::timeout, this, [this] {
        if (!letGo || letGo()) EndHold();
    });

    worker = std::make_unique<SDownloader>(this->options.timing, this->options.freeSpace);
    connect(worker.get(), &SDownloader::Reported, this, &SDownloads::TakeReports, Qt::QueuedConnection);
    // The window is set once here from the stored hours; the settings page sets it
    // again whenever the learner changes them.
    const Config& config = Config::Get();
    SetWindow(config.dlfrom, config.dltill);
}

SDownloads::~SDownloads() {
    // No report reaches the page while it is going; the worker lets go of its file
    // and its thread ends here.
    worker->disconnect(this);
    worker.reset();
}

void SDownloads::AddRow(const DownloadEntry& entry) {
    auto* row = new WDownload(entry, rowsLayout->parentWidget());
    rowsLayout->addWidget(row);
    rows.append(row);
    connect(row, &WDownload::RemoveRequested, this, &SDownloads::Remove);
}

bool SDownloads::Add(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid, bool low,
                     qint64 size, const QString& name) {
    DownloadEntry entry{0, lid, cid, mid, low, size, name};
    entry.id = DownloadStore::Add(entry);
    if (entry.id < 0) return false;
    AddRow(entry);
    emptyNote->hide();
    Next();
    return true;
}

void SDownloads::Remove(WDownload* row) {
    if (!row || !rows.contains(row)) return;
    TakeOff(row);
    emptyNote->setVisible(rows.isEmpty());
    if (row == current && worker->Busy()) {
        current = nullptr;
        // Its last report finds no row and starts the next one.
        worker->Stop();
    } else {
        Next();
    }
}

void SDownloads::TakeOff(WDownload* row) {
    DownloadStore::Remove(row->Id());
    rows.removeOne(row);
    rowsLayout->removeWidget(row);
    row->hide();
    row->deleteLater();
}

void SDownloads::Forget(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid) {
    QList<WDownload*> gone;
    for (WDownload* row : rows) {
        const DownloadEntry& entry = row->Entry();
        if (entry.lid == lid && entry.cid == cid && (mid.isEmpty() || entry.mid == mid)) gone << row;
    }
    if (gone.isEmpty()) return;
    const bool fetching = current && gone.contains(current.data()) && worker->Busy();
    // All of them go before anything is started again: none of the files is begun anew.
    for (WDownload* row : gone) TakeOff(row);
    emptyNote->setVisible(rows.isEmpty());
    if (!fetching) return Next();
    current = nullptr;
    // Its last report finds no row and starts the next one.
    worker->Stop();
    worker->WaitIdle();
}

void SDownloads::SetWindow(int from, int till) {
    window = ClampWindow(from, till);
    offNote->setVisible(window.Off());
    pauseButton->setVisible(!window.Off());
    inWindow = false;
    timer->stop();
    if (!window.Off()) return Schedule();
    nextEdge = QDateTime();
    StopWorker();
    UpdatePauseIcon();
}

void SDownloads::Schedule() {
    if (shut || window.Off()) return;
    const QDateTime now = options.clock();
    const WindowTiming timing = WindowAt(now, window);
    inWindow = timing.inside;
    nextEdge = timing.edge;
    timer->start(WindowCheckDelay(now, nextEdge));
    Apply();
}

int SDownloads::TimerDelay() const {
    return timer->isActive() ? timer->remainingTime() : -1;
}

void SDownloads::SetPaused(bool paused) {
    userPaused = paused;
    // Downloading asked for while an item plays: other files may come, never its own.
    if (!paused && held) heldOverride = true;
    Apply();
}

void SDownloads::TogglePaused() {
    SetPaused(!Paused());
}

void SDownloads::Hold(const QByteArray& mid) {
    letGoTimer->stop();
    letGo = {};
    held = true;
    heldOverride = false;
    heldMid = mid;
    StopWorker();
    // The item's own file: the caller opens it once the worker has closed it.
    if (!mid.isEmpty() && current && current->Entry().mid == mid && worker->Busy()) worker->WaitIdle();
    UpdatePauseIcon();
}

void SDownloads::Release(std::function<bool()> free) {
    if (!held) return;
    if (!free || free()) return EndHold();
    letGo = std::move(free);
    letGoTimer->start();
}

void SDownloads::EndHold() {
    letGoTimer->stop();
    letGo = {};
    held = heldOverride = false;
    heldMid.clear();
    Apply();
}

void SDownloads::ResetErrors() {
    for (WDownload* row : rows)
        row->Reset();
    resetButton->hide();
    Next();
}

void SDownloads::Apply() {
    if (inWindow && !Paused())
        Next();
    else
        StopWorker();
    UpdatePauseIcon();
}

void SDownloads::Shut() {
    shut = true;
    timer->stop();
    idleTimer->stop();
    letGoTimer->stop();
    worker->disconnect(this);
    if (worker->Busy()) worker->Stop();
    worker->WaitIdle();
}

void SDownloads::StopWorker() {
    if (worker->Busy()) worker->Stop();
}

void SDownloads::UpdatePauseIcon() {
    const bool paused = Paused();
    const QString name = inWindow ? (paused ? QStringLiteral("play_on") : QStringLiteral("pause_on"))
                                  : (paused ? QStringLiteral("play") : QStringLiteral("pause"));
    pauseIcon = QStringLiteral(":/img/%1.svg").arg(name);
    pauseButton->setIcon(QIcon(pauseIcon));
}

void SDownloads::Next() {
    // The worker is idle once it let go of the file, but the page starts the next
    // row only after it has seen the last report of the one before.
    if (shut || Paused() || !inWindow || worker->Busy() || awaiting != 0 || rows.isEmpty()) return;
    qint64 soonest = -1; // ms until a row that waits may be asked again
    for (WDownload* row : rows) {
        if (!row->Eligible()) continue;
        const DownloadEntry& entry = row->Entry();
        if (held && entry.mid == heldMid) continue; // the playing item's file
        if (!row->notBefore.hasExpired()) {
            const qint64 left = row->notBefore.remainingTime();
            if (soonest < 0 || left < soonest) soonest = left;
            continue;
        }
        const std::optional<DownloadSite> site = lookup ? lookup(entry.lid, entry.cid) : std::nullopt;
        if (!site || site->folder.isEmpty() || !QDir::isAbsolutePath(site->folder)) {
            // Nowhere to put the file: the row fails where the learner sees it.
            row->ShowError(kCourseMissing, 0);
            resetButton->show();
            continue;
        }
        const QString name = MediaFileName(entry.mid, entry.low);
        current = row;
        awaiting = entry.id;
        worker->Start(entry.id, DownloadUrlBase(site->stem, site->prefix, name),
                      QDir(site->folder).filePath(name), entry.size);
        row->SetBusy(false);
        return;
    }
    if (soonest >= 0) idleTimer->start(static_cast<int>(soonest) + 1);
}

WDownload* SDownloads::Find(qint64 id) const {
    for (WDownload* row : rows)
        if (row->Id() == id) return row;
    return nullptr;
}

void SDownloads::TakeReports() {
    for (const DownloadReport& report : worker->TakeReports()) {
        if (report.last && report.row == awaiting) awaiting = 0;
        WDownload* row = Find(report.row);
        if (row) {
            if (report.fraction >= 0 && report.fraction < 1) row->SetProgress(ProgressText(report.fraction));
            if (report.last && report.fraction >= 1) {
                Remove(row); // starts the next row
                continue;
            }
            if (report.last) {
                int type = report.type;
                if (type == -1 && !report.stopped) {
                    // An end without a byte gained waits before the row is asked
                    // again, so later rows get their turn; several in a row fail it.
                    if (report.progressed)
                        row->idleEnds = 0;
                    else if (++row->idleEnds >= kMaxIdleEnds)
                        type = kNoProgress;
                    else
                        row->notBefore = QDeadlineTimer(options.idleWaitMs);
                }
                if (type != 0)
                    row->ShowError(type, report.code);
                else
                    row->SetBusy(true);
                if (type > 0) resetButton->show();
            }
        }
        if (report.last) Next();
    }
}
