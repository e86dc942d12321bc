#pragma once
// The course page of the side panel: the open course's contents, segments with
// their numbered rows, filtered by the search box. The page never reaches into the
// main window: a clicked row, a request to delete an item's files and the end of
// the old rows leave as signals. GUI thread only.
#include "engine/captions/CaptionSearch.h"
#include "library/WSPane.h"

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <memory>

class WContent;
class WExam;
class WMedia;
class WSaidHit;
class WSegment;

class SCourse final : public WSPane {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SCourse)
public:
    explicit SCourse(QWidget* parent = nullptr);

    // Builds the page from the course folder, the course description, the content
    // array and the group's user record, and shows it. Emits Cleared first: the old
    // rows are deleted from the event loop afterwards. An open search keeps its
    // text; the new rows are all visible until the next search.
    void Fill(const QDir& folder, const QJsonObject& info, const QJsonArray& content,
              const QJsonObject& user);

    // Passes the lower-cased term to every segment and row on the page itself.
    void Search(const QString& term) override;

    // Makes row the current one (or, with false, no longer current); the window
    // calls it when an item becomes or stops being current. Null is ignored.
    void SetCurrent(WContent* row, bool current);
    // The current row, or null.
    WContent* Current() const;

    // Every row in display order, and every segment.
    QList<WContent*> Rows() const;
    QList<WSegment*> Segments() const;
    // The row of the item with this identifier (raw bytes), or null.
    WContent* FindRow(const QByteArray& id) const;
    // An item of a course being imported was written (its entry as written now):
    // its row, shown as not ready until then, can be opened.
    void Imported(const QJsonObject& entry);
    // The prerequisite exam that governs row, or null.
    WExam* GateOf(const WContent* row) const;
    // Records the exam as passed, which opens every row it gates.
    void PassExam(WExam* exam);

    // Brings the row into view: its segment opened, its labels made, scrolled to.
    void ShowRow(WContent* row);
    // Redraws every row's progress mark and every segment's count (after a row's
    // progress or an exam's passed flag changed); the course's share done in percent.
    int RefreshProgress();
    int Percent() const { return percent; }
    // The search also looks in what was said: every media item's captions and
    // every text page's words, indexed on a worker when the page is filled. Each
    // hit is a row under its lesson. True once the index of the last Fill is in.
    bool SaidIndexReady() const { return said != nullptr; }
    // Indexes what was said again, from the files there now (captions that came
    // after the page was filled); the last search is shown again once it is in.
    void IndexSaid();
    QList<WSaidHit*> Hits() const;

    // The values of the last Fill.
    const QDir& Folder() const { return folder; }
    const QJsonObject& User() const { return user; }

signals:
    // A row was clicked or pressed: the window selects its item.
    void Selected(WContent* row);
    // A search hit in a lesson's captions was pressed: play it from `second`.
    void SelectedAt(WContent* row, int second);
    // The media row's "Delete File" was confirmed.
    void DeleteFileRequested(WMedia* row);
    // The media row's "Add to Download List" was chosen, for the variant `low`.
    void AddDownloadRequested(WMedia* row, bool low);
    // Emitted by Fill before the old rows go: every pointer to a row of this page
    // is to be dropped.
    void Cleared();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Rows on the page itself get their labels when they first come into view:
    // Fill makes those of the first screen, and whatever brings others into view
    // (scrolling, a taller panel, a search) makes theirs before the page is painted
    // again. Until then each keeps the room its labels will take.
    void ScheduleBuild();
    void BuildInView();
    void ShowHits();

    QDir folder;
    QJsonObject user;
    QList<QPointer<WContent>> waiting; // rows on the page whose labels are not made yet
    bool buildQueued = false;
    int percent = 0;
    QList<QPointer<WContent>> made; // every row of the last Fill, in display order
    // What was said (GUI thread only: the worker hands its index over when done).
    std::shared_ptr<const CaptionIndex> said;
    int saidGeneration = 0;
    QString lastTerm;
    QList<QPointer<WSaidHit>> hitRows;
};
