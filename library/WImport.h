#pragma once
// An import of a folder of lectures in progress, as a row below the courses list:
// the course's name, a progress bar, the file being worked on ("Encoding 3 of 12:
// 04 Loops.mkv, 35 %") and Cancel. The work (FolderImport::Build) runs on a thread
// of its own; its progress comes back as queued calls, and the rows are written
// here, on the GUI thread. A course new to the library enters it with its first
// lesson written, the lessons still to come shown as not ready, and each lesson can
// be played as soon as it is written (Published). Cancel stops the work and takes
// back everything it wrote: the files, and the course if it was entered (the
// window first lets go of it: Withdrawing).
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

    QLabel* NameLabel() const { return name; }
    QProgressBar* Bar() const { return bar; }
    QLabel* Status() const { return status; }
    QPushButton* CancelButton() const { return cancelButton; }
    const FolderPlan& Plan() const { return plan; }
    // The course is in the library while it is being imported (it was not before).
    bool Listed() const { return listed; }

signals:
    // The progress shown: the status text and the share of the whole, in thousandths.
    void Progressed(const QString& text, int permille);
    // The import ended: added (the course is in the library, with the files that
    // were skipped), or failed with a reason, or cancelled (both empty and false).
    void Done(bool added, const QString& error, const std::vector<SkippedFile>& skipped);
    // An entry was written and the course's rows were updated (entered for the
    // first time when `first`): `entry` is the item as written now.
    void Published(const QJsonObject& entry, bool first);
    // The course entered while being imported is about to be taken back: whoever
    // shows it, or plays a lesson of it, lets go now.
    void Withdrawing();

private:
    void Cancel();
    void ShowProgress(const ImportProgress& p);
    void Finish();
    void Publish(const QString& description, const QByteArray& content, const QJsonObject& entry);

    FolderPlan plan;
    QString storage;
    ImportOutcome outcome;        // written by the worker, read here after it ended
    std::atomic<bool> cancel{false}; // GUI thread writes, worker reads
    std::atomic<int> shownPercent{-1}; // worker: the last share sent, to send only changes
    bool firstImport = false; // GUI thread: the course was not in the library at the start
    bool listed = false;      // GUI thread: it is now, written by Publish
    bool committed = false;   // GUI thread: the finished course was written
    QThread* worker = nullptr;
    QLabel* name;
    QLabel* status;
    QProgressBar* bar;
    QPushButton* cancelButton;
};
