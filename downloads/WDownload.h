#pragma once
// One row of the download list: the delete button, the item name (elided, full in
// its tooltip), the progress text, a spinner while it downloads and an error icon
// with an explanation when it failed. The row holds the stored fields of its
// entry and the scheduler's state for it. A screen reader sees a list item named
// by the item and valued by its progress or failure. GUI thread only.
#include "downloads/DownloadStore.h"

#include <QDeadlineTimer>
#include <QString>
#include <QWidget>

class BButton;
class QLabel;
class WLoad;

class WDownload final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WDownload)
public:
    WDownload(const DownloadEntry& entry, QWidget* parent = nullptr);

    const DownloadEntry& Entry() const { return entry; }
    qint64 Id() const { return entry.id; }
    // 0 waiting, -1 the last attempt ended without a code, above 0 failed with that type.
    int State() const { return state; }
    bool Eligible() const { return state < 1; }

    // done: the spinner stops (and hides); otherwise it turns. The error icon hides.
    void SetBusy(bool done);
    // Stops the spinner and records the type; above 0 the error icon shows with the
    // explanation of the type (1 space, 2 open, 3 write, 4 course missing, 5 no
    // progress; any other keeps the tooltip it had).
    void ShowError(int type, int code);
    // Back to waiting: state 0, the icon hidden.
    void Reset();
    void SetProgress(const QString& text);
    QString Progress() const;
    // What a screen reader hears as the row's value: the failure's explanation, or
    // the progress text.
    QString StatusText() const;

    BButton* DeleteButton() const { return remove; }
    QLabel* NameLabel() const { return nameLabel; }
    QLabel* ErrorIcon() const { return errorIcon; }
    WLoad* Spinner() const { return spinner; }

    // Ends without progress in a row, and the time before which the row is not asked again.
    int idleEnds = 0;
    QDeadlineTimer notBefore{0};

signals:
    void RemoveRequested(WDownload* row);

private:
    DownloadEntry entry;
    int state = 0;
    BButton* remove;
    QLabel* nameLabel;
    QLabel* progress;
    WLoad* spinner = nullptr;
    QLabel* errorIcon = nullptr;
};
