#pragma once
// An import of a folder of lectures in progress, as a row below the courses list:
// the course's name, a progress bar, the file being worked on ("Encoding 3 of 12:
// 04 Loops.mkv, 35 %") and Cancel. The work (FolderImport::Build) runs on a thread
// of its own; its progress comes back as queued calls, and the rows are written
// here, on the GUI thread, once it is done. Cancel stops the work and takes back
// everything it wrote.
#include "library/FolderImport.h"

#include <QByteArray>
#include <QFrame>
#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

class WImport final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WImport)
public:
    // Starts importing the scanned `plan` into `storage`.
    WImport(const FolderPlan& plan, const QString& storage, QWidget* parent = nullptr);
    // Stops the work (as Cancel does) and waits for its thread.
    ~WImport() override;

    QProgressBar* Bar() const { return bar; }
    QLabel* Status() const { return status; }
    QPushButton* CancelButton() const { return cancelButton; }
    const FolderPlan& Plan() const { return plan; }

signals:
    // The progress shown: the status text and the share of the whole, in thousandths.
    void Progressed(const QString& text, int permille);
    // The import ended: added (the course is in the library, with the files that
    // were skipped), or failed with a reason, or cancelled (both empty and false).
    void Done(bool added, const QString& error, const std::vector<SkippedFile>& skipped);

private:
    void Cancel();
    void ShowProgress(const ImportProgress& p);
    void Finish();

    FolderPlan plan;
    QString storage;
    ImportOutcome outcome;        // written by the worker, read here after it ended
    std::atomic<bool> cancel{false}; // GUI thread writes, worker reads
    std::atomic<int> shownPercent{-1}; // worker: the last share sent, to send only changes
    QThread* worker = nullptr;
    QLabel* name;
    QLabel* status;
    QProgressBar* bar;
    QPushButton* cancelButton;
};
