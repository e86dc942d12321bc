#include "library/SCourse.h"

#include "library/CourseRules.h"
#include "library/ReferenceMetrics.h"
#include "library/WContent.h"
#include "library/WSegment.h"

#include <QHash>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

SCourse::SCourse(QWidget* parent) : WSPane(parent) {
    // The rows travel in signals, also queued ones.
    qRegisterMetaType<WContent*>();
    qRegisterMetaType<WMedia*>();
}

void SCourse::Fill(const QDir& courseFolder, const QJsonObject& info, const QJsonArray& content,
                   const QJsonObject& userRecord) {
    // Whoever holds a row lets go before the rows are scheduled for deletion.
    emit Cleared();
    folder = courseFolder;
    user = userRecord;
    title->setText(
        ReferenceMetrics().elidedText(JsonText(info.value(QLatin1String("name"))), Qt::ElideRight, 2300));

    ReplaceContent();
    // Built while detached from the scroll area, so that adding a row lays out
    // nothing until the whole page is there.
    QWidget* page = scroll->takeWidget();
    auto* box = new QVBoxLayout(page);
    box->setSpacing(0);
    box->setContentsMargins(0, 0, 0, 10);
    contentLayout = box;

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
            gates.insert(planned.index, exam);
            row = exam;
            break;
        }
        }
        connect(row, &WContent::Selected, this, &SCourse::Selected);
        if (segment) {
            segment->AddRow(row);
        } else {
            row->Build();
            box->addWidget(row);
        }
    }
    box->addStretch(1);
    scroll->setWidget(page);
    show();
}

void SCourse::Search(const QString& term) {
    for (QObject* child : content->children())
        if (auto* row = qobject_cast<WSearch*>(child)) row->Search(term);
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

WExam* SCourse::GateOf(const WContent* row) const {
    return row ? row->Gate() : nullptr;
}

void SCourse::PassExam(WExam* exam) {
    if (exam) exam->SetPassed(true);
}
