#pragma once
// A segment of the course contents tree: a clickable header (name and arrow) over
// the segment's description and rows, collapsed at first. While it holds the
// current row it stays open and its header ignores clicks. Tab reaches the header,
// whose keys are a row's (RowKeys). GUI thread only.
#include "library/WSearch.h"

#include <QJsonObject>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QVBoxLayout;
class WContent;
class WSegment;

class WSegHead final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WSegHead)
public:
    WSegHead(WSegment* segment, const QString& name, QWidget* parent = nullptr);

    // The arrow of an expanded ("d") or collapsed ("u") segment.
    void SetArrow(bool expanded);
    // What a click does while the header is clickable: opens or closes the segment.
    // True when it did.
    bool Click();

    bool Clickable() const { return clickable; }
    void SetClickable(bool value) { clickable = value; }
    WSegment* Segment() const { return segment; }
    QLabel* NameLabel() const { return nameLabel; }
    QLabel* Arrow() const { return arrow; }
    // "3 of 5 done", beside the arrow.
    QLabel* CountLabel() const { return countLabel; }
    QGraphicsOpacityEffect* ArrowEffect() const { return effect; }

protected:
    bool event(QEvent* e) override;

private:
    bool clickable = true;
    QLabel* arrow;
    WSegment* segment;
    QGraphicsOpacityEffect* effect;
    QLabel* nameLabel;
    QLabel* countLabel;
};

class WSegment final : public WSearch {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WSegment)
public:
    explicit WSegment(const QJsonObject& entry, QWidget* parent = nullptr);

    // Passes the term to every row, then shows the segment when the term is empty,
    // a row is visible, or its own name or description holds the term in any case.
    bool Search(const QString& term) override;

    // Opens or closes the segment: its contents and its arrow.
    void SetExpanded(bool value);
    bool Expanded() const { return expanded; }
    // Adds a row at the end of the segment's contents.
    void AddRow(WContent* row);
    // The segment's rows in order.
    QList<WContent*> Rows() const;
    // Counts the rows done (ProgressRules' Done) into the header's count; the
    // header's accessible description begins with it.
    void RefreshProgress();
    int DoneCount() const { return done; }
    int RowCount() const { return total; }
    // The name and description as written.
    const QString& Name() const { return name; }
    const QString& Description() const { return description; }

    WSegHead* Head() const { return head; }
    QWidget* Contents() const { return contents; }
    QVBoxLayout* ContentsLayout() const { return contentsLayout; }
    QLabel* DescriptionLabel() const { return descLabel; } // null without visible text

private:
    bool expanded = false;
    int done = 0;
    int total = 0;
    WSegHead* head;
    QWidget* contents;
    QVBoxLayout* contentsLayout;
    QLabel* descLabel = nullptr;
};
