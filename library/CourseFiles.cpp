/*
 * Decides whether a folder may be treated as a course's storage and deletes the course's own files
 * from it. DeleteCourseFiles asks CheckCourseFolder first and touches nothing after a refusal;
 * then it removes the entries it recognises by name, and the folder too once nothing is left.
 */
#include "library/CourseFiles.h"

#include "engine/captions/Captions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Removes one entry without following a symbolic link: a link is removed itself.
bool RemoveEntry(const QFileInfo& entry) {
    if (entry.isDir() && !entry.isSymLink()) return QDir(entry.filePath()).removeRecursively();
    return QFile::remove(entry.filePath());
}

// Hidden and System are included so that a folder holding just such entries does not pass for
// empty.
constexpr QDir::Filters kEverything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

} // namespace

FolderRefusal CheckCourseFolder(const QString& path, const QString& home) {
    const FolderRefusal refusal = RefuseCourseFolder(path, home);
    if (refusal != FolderRefusal::None) return refusal;
    const QFileInfo folder(path);
    // A path that does not exist has no canonical form, so the check of the text has to do.
    if (!folder.exists()) return FolderRefusal::None;
    const QString resolvedHome = QFileInfo(home).canonicalFilePath();
    return RefuseCourseFolder(folder.canonicalFilePath(), resolvedHome.isEmpty() ? home : resolvedHome);
}

DeleteFilesResult DeleteCourseFiles(const QString& path, const QString& home) {
    DeleteFilesResult result;
    result.refusal = CheckCourseFolder(path, home);
    if (result.refusal != FolderRefusal::None) return result;

    const QFileInfo folder(path);
    if (!folder.exists() || !folder.isDir()) return result; // nothing left to delete

    const QDir dir(path);
    const QFileInfoList entries = dir.entryInfoList(kEverything);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // "data" goes whatever kind of entry it is; a folder that merely has the name of a media
        // or captions file stays.
        const bool own = name == QLatin1String("data") ||
                         ((entry.isFile() || entry.isSymLink()) &&
                          (IsCourseMediaFile(name) || IsCaptionFileName(name)));
        if (!own) continue;
        ++result.removed;
        if (!RemoveEntry(entry)) ++result.failed;
    }
    // Until here removed counts attempts: 5 attempts with 2 failures leave 3.
    result.removed -= result.failed;

    if (dir.entryList(kEverything).isEmpty()) result.folderRemoved = QDir().rmdir(folder.absoluteFilePath());
    result.folderKept = !result.folderRemoved;
    return result;
}
