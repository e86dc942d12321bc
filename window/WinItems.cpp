// Items of the open course: selecting a row of the contents tree, closing the
// current item with its resume position and watched stretches, deleting an
// item's files, exam results, and the error page's buttons.
#include "window/Win.h"

#include "app/MetaStore.h"
#include "downloads/SDownloads.h"
#include "engine/media/MediaFile.h"
#include "engine/playback/Decoder.h"
#include "library/CourseRules.h"
#include "library/CourseStore.h"
#include "library/SCourse.h"
#include "library/WContent.h"
#include "library/WSide.h"
#include "platform/MediaSession.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "window/ServiceClient.h"

#include <QFile>
#include <QJsonDocument>

namespace {

// How long deleting the files of an item waits for its run to let go of them.
constexpr int kReleaseMs = 10000;

} // namespace

void Win::SelectItem(WContent* row) {
    if (!row || !courseOpen || row->Importing()) return;
    // The current row is picked again only after its run failed: it is opened anew.
    if ((row == current && !currentFailed) || decoder->Pending() > 1 || ExamActive()) return;
    CloseMedia(false, false);
    player->Foot()->StopCountdown();
    player->ShowLoading(0, QString());
    WExam* gate = row->Gate();
    exam = gate;
    if (gate && !gate->Passed()) {
        // "Go to Exam" then selects the gate.
        player->ShowError(5, 0, QString());
        return;
    }
    current = row;
    row->SetCurrent(true);
    RememberItem(row);
    switch (row->ContentKind()) {
    case WContent::Text:
        player->ShowText(static_cast<WText*>(row)->Item());
        PageOpened(row);
        NoteCourse();
        break;
    case WContent::Exam:
        exam = row;
        examShown = static_cast<WExam*>(row);
        examCourse = service->Course();
        player->ShowExam(static_cast<WExam*>(row)->Item());
        break;
    case WContent::Media:
        OpenMedia(static_cast<WMedia*>(row));
        break;
    }
}

void Win::OpenMedia(WMedia* row) {
    media = row;
    position = 0;
    segmentStart = 0;
    secondReported = false;
    segments.clear();
    watched.Open(row->Id(), row->Item().duration);
    // The scheduler stops, and lets go of the item's file before the decoder opens it.
    if (downloads) downloads->Hold(row->Id());
    player->AwaitPicture();
    LoadItemCaptions(row);
    decoder->Open(row->Item(), openFrom);
}

void Win::CloseMedia(bool keepPage, bool wait) {
    PlayPause(0);
    if (!keepPage) player->ShowImage();
    WContent* row = current;
    if (row) row->SetCurrent(false);
    // The media item the decoder had: the current media row (unless its run failed:
    // it was closed with the failure), or an item opened on the decoder directly.
    QByteArray id;
    if (row && row->ContentKind() == WContent::Media && !currentFailed)
        id = row->Id();
    else if (openItem)
        id = openItem->id;
    if (!id.isEmpty()) {
        // A run that never reported a second leaves the stored position alone.
        if (secondReported) MetaStore::SetNumber(id, position);
        if (const std::optional<Stretch> stretch = WatchedStretch(segmentStart, position))
            segments << *stretch;
        if (watched.Id() == id) {
            watched.Played(segmentStart, position);
            SaveProgress();
        }
        watched.Close();
        segmentStart = 0;
        position = 0;
        secondReported = false;
        player->Foot()->SetPosition(0);
        if (!segments.isEmpty()) {
            const QByteArray record = WatchedRecord(id, segments);
            segments.clear();
            service->QueueUpload(kWatchedRecord, record, wait);
        }
        openItem.reset();
        session->ClearItem();
        ClearCaptions();
    }
    // Also an item still opening, which has not reported yet.
    StopDecoder(wait);
    // The scheduler takes up again once the decoder's runs have let go of the file
    // (not while the window closes).
    if (!id.isEmpty() && downloads && !closing)
        downloads->Release([this] { return !decoder || decoder->Pending() == 0; });
    current = nullptr;
    currentFailed = false;
    exam = nullptr;
}

void Win::DeleteItemFiles(WMedia* row) {
    if (!row) return;
    // Only the item that plays is closed: not a text page or an exam shown since.
    if (row == media && row == current) CloseMedia(false, false);
    // The files go once no run holds them open, and off the download list: the
    // scheduler lets go of them first.
    if (row == media) WaitDecoderIdle(kReleaseMs);
    if (downloads) downloads->Forget(lid, cid, row->Id());
    for (const bool low : {false, true})
        QFile::remove(folder.filePath(MediaFileName(row->Id(), low)));
}

void Win::AddDownload(WMedia* row, bool low) {
    if (!row || !downloads || !courseOpen) return;
    // An expected size of 0: there is no file to fetch.
    if (row->Item().size[low ? 1 : 0] <= 0) return;
    downloads->Add(lid, cid, row->Id(), low, row->Item().size[low ? 1 : 0], row->Name());
}

void Win::ExamResult(WExam* row, const QByteArray& result) {
    // The record goes to the course the exam was taken in, even when that course
    // is no longer the one open.
    const bool shown = row && row == examShown;
    service->QueueUpload(shown ? examCourse : service->Course(), kExamRecord, result, false);
    if (!row || !row->Passed()) return;
    // The passed exam joins its group's user record: the one in memory while its
    // course is open, else the stored one.
    const bool open = !shown || (courseOpen && examCourse.lid == lid);
    QJsonObject record = user;
    if (!open) {
        CourseStore::CourseRecord stored;
        bool found = false;
        if (!CourseStore::Record(examCourse.lid, examCourse.cid, stored, found) || !found) return;
        record = QJsonDocument::fromJson(stored.user).object();
    }
    // Identifiers are compared as bytes: one listed in upper case counts already.
    if (ExamPassed(record, row->Id())) return;
    QJsonArray exams = record.value(QLatin1String("exams")).toArray();
    exams.append(QString::fromLatin1(row->Id().toHex()));
    record.insert(QStringLiteral("exams"), exams);
    if (open) user = record;
    CourseStore::SetUser(open ? lid : examCourse.lid, QJsonDocument(record).toJson(QJsonDocument::Compact));
    // The rows it gated are open now.
    if (open && courseOpen) {
        NoteCourse();
        UpdateSteps();
    }
}

void Win::Retry() {
    SelectItem(media);
}

void Win::Redownload() {
    WMedia* row = media;
    if (!row) return;
    DeleteItemFiles(row);
    SelectItem(row);
}

void Win::GoToExam() {
    SelectItem(qobject_cast<WContent*>(exam.data()));
}
