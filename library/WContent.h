#pragma once
// The rows of the course contents tree: one per item, numbered, with its type icon,
// its duration and a description that shows while the row is current. WMedia holds
// a video or audio item, WText a text or download page, WExam an exam. Each row
// knows the segment that holds it and the prerequisite exam (its gate) that must
// be passed before it may be selected. Rows hold plain values copied from the
// course data; what the main window needs of them it reads here. A click (or a
// screen reader's press, see WRow) asks for the row through Selected; the page
// passes that on. GUI thread only.
#include "engine/playback/MediaItem.h"
#include "player/ExamItem.h"
#include "player/MText.h"
#include "progress/ProgressRules.h"

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "library/WRow.h"

class QLabel;
class QPoint;
class SCourse;
class WExam;
class WSegment;

class WContent : public WRow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WContent)
public:
    enum Kind { Media = 0, Text = 1, Exam = 2 };

    // number: the row number; entry: the item's object of the content array;
    // segment and gate may be null.
    WContent(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, Kind kind,
             QWidget* parent = nullptr);

    Kind ContentKind() const { return kind; }
    int Number() const { return number; }
    // Seconds for media and text rows; for exams the exam's "time" in minutes.
    int Duration() const { return int(kind == Exam ? seconds / 60 : seconds); }
    // The "_id" decoded from hexadecimal.
    const QByteArray& Id() const { return id; }
    // The entry's "type" ("vid", "aud", "txt", "dls", "exm") and "name" as written.
    const QString& Type() const { return type; }
    const QString& Name() const { return title; }
    WExam* Gate() const { return gate; }
    WSegment* Segment() const { return segment; }
    // Whether the row may be selected: no gate, or its gate was passed.
    bool Allowed() const;
    // The item's file is still being imported (the entry's "importing"): the row is
    // shown greyed, says "Importing…" to a screen reader and cannot be opened.
    bool Importing() const { return importing; }
    // The import wrote the item: the row takes the entry as written now (its
    // duration, and what the kind reads of it) and can be opened.
    virtual void Imported(const QJsonObject& entry);

    // Highlights the row (bold name, colours, description shown) and keeps its
    // segment open and its header locked; false undoes that but leaves the
    // segment open.
    void SetCurrent(bool current);
    bool Selectable() const override { return true; }
    bool Current() const override { return current; }

    // The name as shown, without its direction mark ("N. name", elided).
    QString VisibleName() const override;
    // The description as plain text ("" when it gets no label).
    QString VisibleDescription() const override;
    // The row's state in words, then its description (ProgressRules' RowDescription).
    QString AccessibleDescription() const override;

    // The learner's progress on the row: the played stretches of a media item, a
    // page opened. Its state follows from them, from its gate and, for an exam,
    // from its passed flag; RefreshProgress redraws the mark after any of these
    // changed.
    void SetPlayed(const QByteArray& bits);
    const QByteArray& Played() const { return played; }
    Progress::State State() const;
    // The watched share of a media item in percent (0 for other rows).
    int Percent() const;
    // Redraws the mark when the state changed (or it was never drawn); the state.
    Progress::State RefreshProgress();
    QLabel* MarkLabel() const; // the progress mark

    // The row's labels are made when the row is first to be seen: at once for a row
    // on the page itself, when its segment first opens otherwise (a large course
    // would spend most of its opening on rows of closed segments). Asking for a
    // label makes them too. The description label, hidden until the row is
    // current, waits for that (or for DescriptionLabel).
    void Build();
    bool Built() const { return nameLabel != nullptr; }
    // Until it is built, the row keeps `height` of room: the height its labels
    // will take (that of a built row of its kind, see HasTime).
    void Reserve(int height);
    // The row gets a time label (its duration is not 0).
    bool HasTime() const { return seconds != 0; }
    QLabel* NameLabel() const;
    QLabel* TimeLabel() const; // null without a duration
    QLabel* IconLabel() const;
    QLabel* DescriptionLabel() const; // null without visible text; made when first asked for

signals:
    void Selected(WContent* row);

protected:
    // A press asks for the row: emits Selected.
    void Pressed() override;

private:
    // Makes the description label (when the description has visible text), after
    // the other labels.
    void BuildDescription();

    Kind kind;
    QByteArray id;
    WExam* gate;
    WSegment* segment;
    QLabel* descLabel = nullptr;
    int number;
    QString type;
    QString title;
    bool current = false;
    bool importing = false;
    QString mark;        // the direction mark of the labels
    QString shownDesc;   // the description as written
    int64_t seconds = 0; // the time label's duration
    QLabel* nameLabel = nullptr;
    QLabel* timeLabel = nullptr;
    QLabel* iconLabel = nullptr;
    QLabel* markLabel = nullptr;
    QByteArray played;      // the played stretches; for a page, one marked when opened
    int stateKey = -1;      // the state and share of the last refresh
    bool markDrawn = false; // the mark shows that state
    bool reserved = false; // a fixed height keeps the room of its labels
};

// A video or audio item.
class WMedia final : public WContent {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WMedia)
public:
    // folder: the course folder; page: the course page.
    WMedia(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, const QDir& folder,
           SCourse* page, QWidget* parent = nullptr);

    // The engine's value of the item: id, both sizes and host masks, the audio
    // flag, the name, the duration in seconds and the marks.
    const MediaItem& Item() const { return item; }
    bool Audio() const { return item.audio; }
    // The item's picture file name ("img"), in the course folder's "data".
    const QString& Picture() const { return picture; }
    const QDir& Folder() const { return folder; }
    SCourse* Page() const { return page; }

    // The "Delete File" entry: the confirmation, whose "Delete File" button emits
    // DeleteFileRequested.
    void AskDeleteFile();
    void Imported(const QJsonObject& entry) override;

signals:
    // The user confirmed deleting the item's files: the window closes the item
    // when it is playing and removes both variants.
    void DeleteFileRequested(WMedia* row);
    // "Add to Download List": the window lists the file of this variant.
    void AddDownloadRequested(WMedia* row, bool low);

protected:
    // The context menu (WRow::Menu): "Add to Download List" when the item's file
    // (see ChooseMediaFile) is not complete, "Delete File" when it exists. A menu
    // with no entries runs too.
    void RunMenu(const QPoint& globalPos) override;

private:
    void ReadItem(const QJsonObject& entry);
    MediaItem item;
    QString picture;
    SCourse* page;
    QDir folder;
};

// A text page ("txt") or a download page ("dls").
class WText final : public WContent {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WText)
public:
    WText(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, const QDir& folder,
          QWidget* parent = nullptr);

    // The page body: "text" with "/img" pointing at the course folder's "data".
    const QString& Body() const { return body; }
    // What the text view shows: the name and the body.
    TextItem Item() const { return TextItem{Name(), body}; }
    void Imported(const QJsonObject& entry) override;

private:
    QString body;
    QDir folder;
};

// An exam. Its passed flag opens every row it gates. What the exam view reads
// and changes is the row's ExamItem.
class WExam final : public WContent {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WExam)
    // In progress: the window keeps the user on the exam while it is set.
    Q_PROPERTY(bool active READ Active WRITE SetActive)
public:
    WExam(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, bool passed,
          QWidget* parent = nullptr);

    bool Passed() const { return item->Passed(); }
    // Passing the exam opens the rows behind it.
    void SetPassed(bool value) { item->SetPassed(value); }
    bool Prerequisite() const { return item->Data().prerequisite; }
    bool Online() const { return item->Data().online; }
    int PassMark() const { return item->Data().mark; }
    int WaitMinutes() const { return item->Data().wait; }
    int QuestionCount() const { return questions.size(); }
    const QJsonArray& Questions() const { return questions; }
    // The exam's whole entry of the content array.
    const QJsonObject& Entry() const { return entry; }
    bool Active() const { return item->Active(); }
    void SetActive(bool value) { item->SetActive(value); }
    // The exam as the exam view takes it; owned by the row.
    ExamItem* Item() const { return item; }

private:
    QJsonArray questions;
    QJsonObject entry;
    ExamItem* item;
};
