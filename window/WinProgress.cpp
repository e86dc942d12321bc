// The learner's progress in the open course: the played stretches of the media
// item as they are recorded, pages read, the course's share and last item; and
// the way on: Next and Previous, the countdown at the end of an item, the last
// item cued when the course opens again.
#include "window/Win.h"

#include "app/Config.h"
#include "library/SCourse.h"
#include "library/WSide.h"
#include "platform/MediaSession.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "progress/ProgressRules.h"
#include "progress/ProgressStore.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// Seconds of the countdown to the next item.
constexpr int kCountdownSeconds = 5;

} // namespace

void Win::SaveProgress() {
    const QByteArray id = watched.Id();
    if (id.isEmpty()) return;
    watched.Save();
    WContent* row =
        media && media->Id() == id ? static_cast<WContent*>(media.data()) : side->CoursePage()->FindRow(id);
    if (row) row->SetPlayed(watched.Bits());
    NoteCourse();
}

void Win::PageOpened(WContent* row) {
    if (!row || Progress::Marked(row->Played(), 0)) return;
    const QByteArray read(1, '\x01');
    ProgressStore::SetItem(row->Id(), 1, read);
    row->SetPlayed(read);
}

void Win::RememberItem(WContent* row) {
    if (!row) return;
    lastItem = row->Id();
    if (cued && cued != row) cued->SetCurrent(false);
    cued = nullptr;
    NoteCourse();
    UpdateSteps();
}

void Win::NoteCourse() {
    if (!courseOpen) return;
    const int percent = side->CoursePage()->RefreshProgress();
    ProgressStore::SetCourse(lid, cid, {percent, lastItem});
}

WContent* Win::StepTarget(int step) const {
    if (!courseOpen) return nullptr;
    const QList<WContent*> rows = side->CoursePage()->Rows();
    QVector<Progress::Stop> stops;
    stops.reserve(rows.size());
    int at = -1;
    for (int i = 0; i < rows.size(); ++i) {
        WContent* row = rows[i];
        // Segments' headers are no rows of the list: the page holds rows only.
        // A lesson still being imported cannot be gone to, as one behind an exam.
        stops << Progress::Stop{false, !row->Allowed() || row->Importing()};
        if (current ? row == current : (!lastItem.isEmpty() && row->Id() == lastItem)) at = i;
    }
    const int to = Progress::StepFrom(stops, at, step);
    return to < 0 ? nullptr : rows[to];
}

void Win::StepItem(int step) {
    WContent* row = StepTarget(step);
    if (!row || ExamActive()) return;
    player->Foot()->StopCountdown();
    side->CoursePage()->ShowRow(row);
    SelectItem(row);
}

void Win::UpdateSteps() {
    const bool previous = StepTarget(-1) != nullptr;
    const bool next = StepTarget(1) != nullptr;
    player->Foot()->SetSteps(previous, next);
    session->SetSteps(previous, next);
}

void Win::ItemEnded() {
    watched.Played(segmentStart, watched.Duration());
    SaveProgress();
    UpdateSteps();
    WContent* next = StepTarget(1);
    if (next && Config::Get().pnext) player->Foot()->StartCountdown(next->Name(), kCountdownSeconds);
}

void Win::AnnounceItem() {
    if (!openItem) return;
    const bool row = media && media->Id() == openItem->id;
    const QString art = !coursePicture.isEmpty() && QFileInfo::exists(coursePicture)
                            ? QUrl::fromLocalFile(coursePicture).toString()
                            : QString();
    session->SetItem(openItem->id, openItem->name, openItem->duration, courseName, row ? media->Number() : 0,
                     art);
}

void Win::CueLastItem() {
    const ProgressStore::CourseMark mark = ProgressStore::Course(lid, cid);
    lastItem = mark.last;
    WContent* row = side->CoursePage()->FindRow(lastItem);
    if (row && !current) {
        cued = row;
        row->SetCurrent(true);
        side->CoursePage()->ShowRow(row);
        row->setFocus(Qt::OtherFocusReason);
    }
    UpdateSteps();
}
