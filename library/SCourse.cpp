#include "library/SCourse.h"

#include "library/CourseRules.h"
#include "library/ReferenceMetrics.h"
#include "library/WContent.h"
#include "library/WRow.h"
#include "library/SaidSearch.h"
#include "library/WSaidHit.h"
#include "library/WSegment.h"
#include "progress/ProgressStore.h"

#include "engine/captions/Captions.h"

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>

SCourse::SCourse(QWidget* parent) : WSPane(parent) {
    // The rows travel in signals, also queued ones.
    qRegisterMetaType<WContent*>();
    qRegisterMetaType<WMedia*>();
    QScrollBar* bar = scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &SCourse::ScheduleBuild);
    connect(bar, &QScrollBar::rangeChanged, this, &SCourse::ScheduleBuild);
    scroll->viewport()->installEventFilter(this);
}

void SCourse::Fill(const QDir& courseFolder, const QJsonObject& info, const QJsonArray& content,
                   const QJsonObject& userRecord) {
    // Whoever holds a row lets go before the rows go.
    emit Cleared();
    folder = courseFolder;
    user = userRecord;
    title->setText(
        ReferenceMetrics().elidedText(JsonText(info.value(QLatin1String("name"))), Qt::ElideRight, 2300));

    // The old rows go at once unless one of them is running its press or menu
    // (they then go from the event loop). Taken off the scroll area to wait, each
    // of their widgets would be styled anew for its new place: as much work as
    // making the new page.
    if (QWidget* old = scroll->widget(); old && !WRow::Handling(old)) {
        old->hide();
        delete old;
    }
    ReplaceContent();
    waiting.clear();
    made.clear();
    // Built hidden in its place, so that adding a row lays out nothing until the
    // whole page is there (and no widget of it is styled a second time, as moving
    // a finished page into the scroll area would).
    QWidget* page = Content();
    page->hide();
    auto* box = new QVBoxLayout(page);
    box->setSpacing(0);
    box->setContentsMargins(0, 0, 0, 10);
    contentLayout = box;

    // Rows on the page itself: labels for as many as fill the first screen; the
    // others keep the height of a made row of their kind (with or without a time
    // label) until they come into view.
    const int screen = scroll->viewport()->height();
    int filled = 0;
    int room[2] = {-1, -1};
    const QVector<PlannedEntry> plan = PlanContents(content, user);
    QHash<int, WSegment*> segments;
    QHash<int, WExam*> gates;
    for (const PlannedEntry& planned : plan) {
        if (planned.kind == EntryKind::Skipped || planned.kind == EntryKind::Unknown) continue;
        const QJsonObject entry = content.at(planned.index).toObject();
        if (planned.kind == EntryKind::Segment) {
            auto* segment = new WSegment(entry, page);
            box->addWidget(segment);
            segments.insert(planned.index, segment);
            continue;
        }
        WSegment* segment = segments.value(planned.segment);
        WExam* gate = gates.value(planned.gate);
        QWidget* parent = segment ? segment->Contents() : page;
        WContent* row = nullptr;
        switch (planned.kind) {
        case EntryKind::Media: {
            auto* media = new WMedia(planned.number, entry, segment, gate, folder, this, parent);
            connect(media, &WMedia::DeleteFileRequested, this, &SCourse::DeleteFileRequested);
            connect(media, &WMedia::AddDownloadRequested, this, &SCourse::AddDownloadRequested);
            row = media;
            break;
        }
        case EntryKind::Text:
            row = new WText(planned.number, entry, segment, gate, folder, parent);
            break;
        default: {
            auto* exam = new WExam(planned.number, entry, segment, gate, planned.passed, parent);
            // An exam the program cannot hold locks nothing: the rows after it keep
            // the gate the exam had itself.
            gates.insert(planned.index, ExamGates(exam->Item()->Data()) ? exam : gate);
            row = exam;
            break;
        }
        }
        connect(row, &WContent::Selected, this, &SCourse::Selected);
        made << row;
        if (segment) {
            segment->AddRow(row);
            continue;
        }
        box->addWidget(row);
        int& kind = room[row->HasTime() ? 1 : 0];
        if (filled <= screen || kind < 0) {
            row->Build();
            row->ensurePolished();
            const int height = row->sizeHint().height();
            if (kind < 0) kind = height;
            filled += height;
        } else {
            row->Reserve(kind);
            waiting << row;
        }
    }
    box->addStretch(1);
    // What was played and read, from one query for the whole course.
    const QHash<QByteArray, QByteArray> played = ProgressStore::Items();
    if (!played.isEmpty())
        for (WContent* row : qAsConst(made))
            if (const auto it = played.constFind(row->Id()); it != played.constEnd()) row->SetPlayed(*it);
    RefreshProgress();
    page->show();
    show();
    ScheduleBuild();
    IndexSaid();
}

void SCourse::IndexSaid() {
    said.reset();
    hitRows.clear();
    const int generation = ++saidGeneration;
    QVector<SaidSource> sources;
    for (WContent* row : Rows()) {
        if (auto* text = qobject_cast<WText*>(row)) {
            sources.append(SaidSource{row->Id(), QString(), text->Body(), 0});
        } else if (auto* media = qobject_cast<WMedia*>(row)) {
            const QString path = FindCaptionFile(folder.path(), row->Id());
            if (!path.isEmpty()) sources.append(SaidSource{row->Id(), path, QString(), media->Item().duration});
        }
    }
    // Reading a course's captions may take a while: a worker does it and hands the
    // index over when done; one made for an earlier Fill is dropped.
    auto result = std::make_shared<CaptionIndex>();
    QThread* worker = QThread::create([sources, result] { *result = BuildSaidIndex(sources); });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, [this, result, generation] {
        if (generation != saidGeneration) return;
        said = result;
        if (!lastTerm.isEmpty()) ShowHits();
    });
    worker->start();
}

QList<WSaidHit*> SCourse::Hits() const {
    QList<WSaidHit*> out;
    for (const QPointer<WSaidHit>& hit : hitRows)
        if (hit) out << hit;
    return out;
}

void SCourse::ShowHits() {
    for (const QPointer<WSaidHit>& hit : qAsConst(hitRows))
        if (hit) {
            hit->hide();
            hit->deleteLater();
        }
    hitRows.clear();
    // A single letter would find nearly every cue.
    if (!said || FoldForSearch(lastTerm).size() < 2) return;
    QHash<WContent*, int> under;
    for (const CaptionHit& hit : said->Search(lastTerm, kSaidHitLimit)) {
        WContent* row = FindRow(said->ItemId(hit.item));
        QWidget* parent = row ? row->parentWidget() : nullptr;
        auto* layout = parent ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr;
        if (!layout) continue;
        auto* line = new WSaidHit(hit, row, parent);
        layout->insertWidget(layout->indexOf(row) + 1 + under[row]++, line);
        connect(line, &WSaidHit::Pressed, this, [this](WContent* lesson, int second) {
            if (second < 0)
                emit Selected(lesson);
            else
                emit SelectedAt(lesson, second);
        });
        hitRows << line;
        // The lesson shows with its hits, also when its own texts do not match.
        row->Build();
        row->show();
        if (auto* segment = qobject_cast<WSegment*>(parent->parentWidget())) {
            segment->show();
            if (!segment->Expanded()) segment->SetExpanded(true);
        }
    }
}

void SCourse::ShowRow(WContent* row) {
    if (!row) return;
    if (WSegment* segment = row->Segment()) segment->SetExpanded(true);
    row->Build();
    if (QLayout* layout = Content()->layout()) layout->activate();
    scroll->ensureWidgetVisible(row, 0, 40);
}

int SCourse::RefreshProgress() {
    int done = 0;
    int total = 0;
    for (const QPointer<WContent>& row : qAsConst(made)) {
        if (!row) continue;
        ++total;
        done += Progress::Done(row->RefreshProgress()) ? 1 : 0;
    }
    for (WSegment* segment : Segments())
        segment->RefreshProgress();
    percent = Progress::CoursePercent(done, total);
    return percent;
}

void SCourse::ScheduleBuild() {
    if (buildQueued || waiting.isEmpty()) return;
    buildQueued = true;
    // Queued at the normal priority, it runs after the layout requests already
    // posted and before the next paint, which is posted at a lower one.
    QMetaObject::invokeMethod(this, &SCourse::BuildInView, Qt::QueuedConnection);
}

void SCourse::BuildInView() {
    buildQueued = false;
    if (waiting.isEmpty() || !isVisible()) return;
    QWidget* page = Content();
    if (QLayout* layout = page->layout()) layout->activate();
    const QRect view(-page->pos(), scroll->viewport()->size());
    QList<QPointer<WContent>> still;
    for (const QPointer<WContent>& row : qAsConst(waiting)) {
        if (!row || row->Built()) continue;
        if (row->isHidden() || !row->geometry().intersects(view)) {
            still << row;
            continue;
        }
        row->Build();
        if (QLayout* layout = row->layout()) layout->activate();
    }
    waiting = still;
}

bool SCourse::eventFilter(QObject* watched, QEvent* event) {
    // A panel shown again or grown may bring rows into view.
    if (watched == scroll->viewport() && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
        ScheduleBuild();
    return WSPane::eventFilter(watched, event);
}

void SCourse::Search(const QString& term) {
    for (QObject* child : content->children())
        if (auto* row = qobject_cast<WSearch*>(child)) row->Search(term);
    lastTerm = term;
    ShowHits();
    // Rows further down may have come into view.
    ScheduleBuild();
}

void SCourse::SetCurrent(WContent* row, bool current) {
    if (row) row->SetCurrent(current);
}

WContent* SCourse::Current() const {
    for (WContent* row : Rows())
        if (row->Current()) return row;
    return nullptr;
}

QList<WContent*> SCourse::Rows() const {
    return content->findChildren<WContent*>();
}

QList<WSegment*> SCourse::Segments() const {
    return content->findChildren<WSegment*>(QString(), Qt::FindDirectChildrenOnly);
}

WContent* SCourse::FindRow(const QByteArray& id) const {
    if (id.isEmpty()) return nullptr;
    for (WContent* row : Rows())
        if (row->Id() == id) return row;
    return nullptr;
}

void SCourse::Imported(const QJsonObject& entry) {
    WContent* row = FindRow(ItemId(JsonText(entry.value(QLatin1String("_id")))));
    if (!row || !row->Importing()) return;
    row->Imported(entry);
    RefreshProgress();
}

WExam* SCourse::GateOf(const WContent* row) const {
    return row ? row->Gate() : nullptr;
}

void SCourse::PassExam(WExam* exam) {
    if (!exam) return;
    exam->SetPassed(true);
    RefreshProgress();
}
