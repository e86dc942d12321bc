#pragma once
// Course packages: how courses enter the library and leave it again.
//
// A package is a folder holding "course.json" (the group record with its service
// settings and user record, the course description and the content array) and,
// optionally, "media/" (media files of the course's items, whole or begun) and
// "pictures/" (pictures named by the course data) and "captions/" (an item's captions,
// "<id>.vtt" or "<id>.srt"). Everything else in the folder is ignored. The layout is described in tools/library/README.md.
//
// Adding checks the whole package before anything is written; a refused package
// leaves the database and the file system as they were. The files are copied into a
// temporary folder beside the course's storage folder, which is then renamed into
// place, and the rows are written in one transaction; when the rows cannot be
// written the copy is removed again. Statements run on the default connection, so
// GUI (main) thread only.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <vector>

// A file of the package to copy: its name in the course folder and where it is now.
struct PackageFile {
    QString name;
    QString source;
    qint64 size = 0;
};

// A package that passed every check, ready to be written.
struct PackageContents {
    QByteArray lid;                    // group id, 12 bytes
    QByteArray cid;                    // course id, 12 bytes
    QString name;                      // the course's "name"
    QString settings;                  // licenses.info: the group's service settings, compact JSON
    QByteArray user;                   // licenses.user: the user record, compact JSON
    QString description;               // courses.info: the course description, compact JSON
    QByteArray content;                // courses.data: the content array, compact JSON
    std::vector<PackageFile> media;    // into the course folder
    std::vector<PackageFile> pictures; // into its "data" folder
    std::vector<PackageFile> captions; // into the course folder, beside the media files
};

struct AddResult {
    bool ok = false;
    QString error; // why nothing was added: one line, in English, for the package's author
    QByteArray lid, cid;
    QString name;
    QString folder;            // the course's storage folder
    bool groupCreated = false; // false: the group was in the library already and was kept
    int mediaFiles = 0;
    int pictures = 0;
    int captions = 0;
};

struct RemoveResult {
    bool ok = false;
    QString error;
    QString folder;            // the storage folder the course had
    bool groupRemoved = false; // it was the group's last course
    int filesRemoved = 0;      // media files and the data folder removed
    int filesFailed = 0;       // of those, what could not be removed
    bool filesRefused = false; // the folder is not one a course's files may be removed from
    bool filesShared = false;  // another course of the library uses the folder too: nothing removed
};

namespace CoursePackage {

// The package's description file, and the limit on its size.
inline constexpr const char* kDescriptionFile = "course.json";
inline constexpr qint64 kDescriptionLimit = 64 << 20;
// The largest picture accepted.
inline constexpr qint64 kPictureLimit = 32 << 20;
// The largest captions file accepted.
inline constexpr qint64 kCaptionLimit = 16 << 20;

// A name that may become a file name in a course folder and part of a request path:
// not empty, at most 255 bytes, no path separator, no control character, not "." or
// "..", not starting with ".".
bool IsPlainFileName(const QString& name);

// Reads and checks the package in `folder`. Empty when the package is sound (and
// `contents` holds it); otherwise the reason it is refused.
QString Read(const QString& folder, PackageContents& contents);

// Where a course's files go when no folder is given: "courses/<lid>-<cid>" (lower-case
// hexadecimal) in the folder that holds the database.
QString DefaultFolder(const QString& dataFolder, const QByteArray& lid, const QByteArray& cid);

// Adds the package in `folder` to the library on the default connection. The course's
// files go into `storage`, which must not exist or be an empty folder; an empty
// `storage` means DefaultFolder beside the database. A course already in the library
// is refused (remove it first). The group row is created, or kept as it is when the
// library has it already.
AddResult Add(const QString& folder, const QString& storage = QString());

// Removes a course from the library: its row and its download-list entries, and the
// group row when no other course of the group is left. With `files`, also the
// course's own files in its storage folder (the media files and the "data" folder;
// the folder itself when nothing else is left in it), never anything else; `home` is
// the user's home folder, which is never cleared.
RemoveResult Remove(const QByteArray& lid, const QByteArray& cid, bool files, const QString& home);

// The package folder a drop names: exactly one local folder that holds the
// description file, or that file itself (its folder is meant). Empty otherwise.
QString DroppedFolder(const QList<QUrl>& urls);
// Why a drop names no package folder (one line, in English, as the refusals of Add);
// empty when DroppedFolder accepts it.
QString DropRefusal(const QList<QUrl>& urls);

} // namespace CoursePackage
