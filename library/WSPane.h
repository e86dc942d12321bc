#pragma once
// A side-panel page whose rows can be filtered with a search box in its header.
// The search runs 1.5 s after the last keystroke; meanwhile the rows are hidden and
// a spinner turns. GUI thread only.
#include "library/WPane.h"

#include <QTimer>

class QLineEdit;
class WLoad;

class WSPane : public WPane {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WSPane)
public:
    // The delay between the last keystroke and the search.
    static constexpr int kSearchDelayMs = 1500;

    explicit WSPane(QWidget* parent = nullptr);

    // Shows the rows that match the term (already lower-cased; empty shows all).
    virtual void Search(const QString& term) = 0;

    // Back to the closed search: empty box, header row shown, nothing pending.
    // Rows a previous filter hid stay hidden: pages call this just before they
    // replace their rows.
    void ResetSearch();

    QLineEdit* SearchEdit() const { return edit; }
    QWidget* SearchRow() const { return searchRow; }
    BButton* SearchButton() const { return searchButton; }
    BButton* CloseSearchButton() const { return closeButton; }
    WLoad* Spinner() const { return spinner; }
    bool SearchPending() const { return timer.isActive(); }

private:
    void OpenSearch();
    void CloseSearch();
    void Edited();
    void Delayed();

    QWidget* searchRow;
    QLineEdit* edit;
    BButton* closeButton;
    BButton* searchButton;
    QTimer timer;
    WLoad* spinner;
};
