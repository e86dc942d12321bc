#pragma once
// Removing a course's own files from its storage folder. GUI thread only.
#include "library/LibraryRules.h"

#include <QString>

struct DeleteFilesResult {
    FolderRefusal refusal = FolderRefusal::None; // not None: nothing was touched
    int removed = 0;                             // media files and the data folder removed
    int failed = 0;                              // of those, what could not be removed
    bool folderRemoved = false;                  // the folder itself, left empty, was removed too
    bool folderKept = false;                     // the folder still holds other files and stays
};

// RefuseCourseFolder on the path as stored and, when the folder exists, on its
// resolved form (a link to the home folder, or ".." steps up to the root).
FolderRefusal CheckCourseFolder(const QString& path, const QString& home);

// Removes the course's media files (IsCourseMediaFile), its captions files
// (IsCaptionFileName) and its "data" folder from
// `path`, then the folder itself when nothing else is left in it. A folder that does
// not exist is nothing to do. A refused path (CheckCourseFolder) is left alone. Symbolic links are removed,
// never followed.
DeleteFilesResult DeleteCourseFiles(const QString& path, const QString& home);
