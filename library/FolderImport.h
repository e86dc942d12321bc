#pragma once
// Folder import: a folder of lectures becomes a course of the library.
//
// Scan reads the folder (never writes to it) into a plan: segments from its
// subfolders, lessons in natural order with their shown names and ids, the course
// picture, the captions beside their lessons, and the files that are skipped with
// the reason. Build writes the course's files into its storage folder and nowhere
// else: media files (copied packet for packet or encoded), lesson pictures,
// captions as "<id>.vtt", the text pages' pictures and the download files in
// "data"; it works in a hidden folder inside the storage folder and moves the
// results into place at the end, so that a cancelled or failed build takes back
// everything it wrote; one stopped from outside (the program killed) leaves its work
// behind, and the next import of the same folder takes its storage folder up again,
// keeping the lessons that were whole. A build that shows its lessons as they are
// done moves each into place at once and keeps the storage folder's record up to date
// with them, so that the course it entered in the library can be finished later.
// Build runs on any thread (the import worker); Commit writes the rows on the
// default connection (GUI thread). Importing the same folder again rescans it:
// files that did not change are kept as they are, new ones are added, removed ones
// dropped, and every id (and so every resume position and progress record) of what
// stayed is kept. The layout is described in tools/library/README.md.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QUrl>
#include <QString>
#include <atomic>
#include <functional>
#include <vector>

struct SkippedFile {
    QString path;   // relative to the folder
    QString reason; // in English, one line
};

struct FolderEntry {
    QString type;     // "seg", "vid" (video or audio: decided when it is read), "txt", "dls"
    QString name;     // shown name
    QString relative; // path in the folder
    QString source;   // absolute path
    QByteArray id;    // 12 bytes (items only)
    QString caption;  // absolute path of its .srt or .vtt (media only)
};

struct FolderPlan {
    QString folder; // absolute, resolved
    QString name;   // the course's name
    QByteArray lid, cid;
    QString picture; // absolute path of the course picture, or empty
    std::vector<FolderEntry> entries;
    std::vector<SkippedFile> skipped;
    int Files() const; // entries that are files (not segments)
};

// Where the import stands, for progress lines and the courses list.
struct ImportProgress {
    int index = 0; // 1-based number of the file being worked on
    int count = 0;
    QString file;  // its path in the folder
    enum Step { Reading, Copying, Encoding } step = Reading;
    double share = 0; // of this file, 0 to 1
};

struct ImportOutcome {
    QString error;          // why the course was not written; empty on success
    bool cancelled = false; // stopped by the cancel flag: nothing is left behind
    QString storage;        // the storage folder
    QString description;    // courses.info, compact JSON
    QByteArray content;     // courses.data, compact JSON
    std::vector<SkippedFile> skipped; // the plan's, and files that failed to read
    int media = 0, pages = 0, downloads = 0;
    int reused = 0;  // media files kept from an earlier import
    int removed = 0; // files of entries that left the folder
    bool created = false; // the storage folder was made by this import
};

namespace FolderImport {

// The hidden record of an import inside the storage folder (what each item was
// made from), read by the next import of the same folder.
inline constexpr const char* kRecordFile = ".quorvel-import.json";

// Reads the folder into `plan`; empty on success, otherwise why the folder cannot be
// imported. `name` (optional) replaces the course name taken from the folder name.
QString Scan(const QString& folder, const QString& name, FolderPlan& plan);

// Called by Build as each entry is done, when lessons are to be usable before the
// end: the course's description (courses.info) and content (courses.data) as they
// stand, the entries not done yet marked "importing", and the entry just done.
using LessonReady =
    std::function<void(const QString& description, const QByteArray& content, const QJsonObject& entry)>;

// Writes the course's files into `storage` (made when missing). `progress` is called
// on this thread; `cancel` is polled between files and packets. With `ready`, each
// entry's files go to their final names as soon as it is done (one rename each), the
// storage folder's record then names them, and `ready` tells of it; otherwise
// everything goes into place at the end. A cancelled or failed build takes back what
// it wrote either way (the record returns to what it was).
ImportOutcome Build(const FolderPlan& plan, const QString& storage,
                    const std::function<void(const ImportProgress&)>& progress, const std::atomic<bool>* cancel,
                    const LessonReady& ready = {});

// Writes the course as it stands while its build goes on (see LessonReady): the
// group and course rows on a first call, the content afterwards. Empty on success.
// GUI thread.
QString Publish(const FolderPlan& plan, const QString& storage, const QString& description,
                const QByteArray& content);

// Takes a course that was published before its build was cancelled or failed out
// of the library again (its files are the build's to take back). GUI thread.
void Withdraw(const FolderPlan& plan);

// The storage folder of an imported course: where an earlier import of this folder
// put it, or the default beside the database. GUI thread.
QString StorageFor(const FolderPlan& plan, const QString& storage);

// Writes the group and course rows for a built course (or the new content of a
// course that is in the library already). On failure of a first import the files
// are taken back. Empty on success. GUI thread.
QString Commit(const FolderPlan& plan, ImportOutcome& outcome);

// Removes what a build wrote when the course is not in the library (a first import
// cancelled after it was built whole): the storage folder it made. GUI thread.
void TakeBackUnlisted(const FolderPlan& plan, const ImportOutcome& outcome);

// The folder an imported course was made from, as its storage folder's record
// names it (also while its first import is under way, or after it was stopped);
// empty for any other course.
QString SourceFolder(const QString& storage);

// The folder of lectures a drop names: exactly one local folder that holds no course
// package description. Empty otherwise.
QString DroppedLectureFolder(const QList<QUrl>& urls);

// The text of a progress line, "Encoding 3 of 12: 04 Loops.mkv, 35 %", in the
// learner's language (the file name set apart by direction isolates, so that it
// reads the same way in a right-to-left line).
QString ProgressText(const ImportProgress& p);

} // namespace FolderImport
