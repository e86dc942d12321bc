<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>BButton</name>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>FolderImport</name>
    <message>
        <source>captions of no lesson (name them like the lesson)</source>
        <translation>captions of no lesson (name them like the lesson)</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <source>cannot be written</source>
        <translation>cannot be written</translation>
    </message>
    <message>
        <source>a text page larger than 8 MB</source>
        <translation>a text page larger than 8 MB</translation>
    </message>
    <message>
        <source>%1 cannot be moved into place: %2</source>
        <translation>%1 cannot be moved into place: %2</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 does not exist</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1 cannot be read</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 is not a folder</translation>
    </message>
    <message>
        <source>%1 is the root or the home folder: choose the folder of one course</source>
        <translation>%1 is the root or the home folder: choose the folder of one course</translation>
    </message>
    <message>
        <source>%1 is a course package: add it with &quot;add&quot;</source>
        <translation>%1 is a course package: add it with "add"</translation>
    </message>
    <message>
        <source>%1 holds no lesson, page or file to import</source>
        <translation>%1 holds no lesson, page or file to import</translation>
    </message>
    <message>
        <source>%1 lies inside the folder being imported</source>
        <translation>%1 lies inside the folder being imported</translation>
    </message>
    <message>
        <source>%1 exists and is not a folder</source>
        <translation>%1 exists and is not a folder</translation>
    </message>
    <message>
        <source>%1 is not empty and holds no import of this folder</source>
        <translation>%1 is not empty and holds no import of this folder</translation>
    </message>
    <message>
        <source>%1 cannot be made</source>
        <translation>%1 cannot be made</translation>
    </message>
    <message>
        <source>the import record cannot be written in %1</source>
        <translation>the import record cannot be written in %1</translation>
    </message>
    <message>
        <source>the library is not open</source>
        <translation>the library is not open</translation>
    </message>
    <message>
        <source>the library cannot be written: %1</source>
        <translation>the library cannot be written: %1</translation>
    </message>
    <message>
        <source>Encoding %1 of %2: %3, %4</source>
        <translation>Encoding %1 of %2: %3, %4</translation>
    </message>
    <message>
        <source>Copying %1 of %2: %3, %4</source>
        <translation>Copying %1 of %2: %3, %4</translation>
    </message>
    <message>
        <source>Reading %1 of %2: %3</source>
        <translation>Reading %1 of %2: %3</translation>
    </message>
    <message>
        <source>hidden</source>
        <translation>hidden</translation>
    </message>
    <message>
        <source>the name cannot be read as a file name</source>
        <translation>the name cannot be read as a file name</translation>
    </message>
    <message>
        <source>the name holds a control character</source>
        <translation>the name holds a control character</translation>
    </message>
    <message>
        <source>the name is longer than 255 bytes</source>
        <translation>the name is longer than 255 bytes</translation>
    </message>
    <message>
        <source>a symbolic link to nothing</source>
        <translation>a symbolic link to nothing</translation>
    </message>
    <message>
        <source>a symbolic link leading out of the folder</source>
        <translation>a symbolic link leading out of the folder</translation>
    </message>
    <message>
        <source>a symbolic link to a folder</source>
        <translation>a symbolic link to a folder</translation>
    </message>
    <message>
        <source>not a plain file</source>
        <translation>not a plain file</translation>
    </message>
    <message>
        <source>an empty file</source>
        <translation>an empty file</translation>
    </message>
    <message>
        <source>no decoder for %1</source>
        <translation>no decoder for %1</translation>
    </message>
    <message>
        <source>the %1 decoder does not open: %2</source>
        <translation>the %1 decoder does not open: %2</translation>
    </message>
    <message>
        <source>no H.264 encoder is installed</source>
        <translation>no H.264 encoder is installed</translation>
    </message>
    <message>
        <source>the picture has no size</source>
        <translation>the picture has no size</translation>
    </message>
    <message>
        <source>the H.264 encoder does not open: %1</source>
        <translation>the H.264 encoder does not open: %1</translation>
    </message>
    <message>
        <source>no AAC encoder is installed</source>
        <translation>no AAC encoder is installed</translation>
    </message>
    <message>
        <source>the AAC encoder does not open: %1</source>
        <translation>the AAC encoder does not open: %1</translation>
    </message>
    <message>
        <source>its media would be larger than 2 GB, more than a course media file can hold; split it into shorter parts</source>
        <translation>its media would be larger than 2 GB, more than a course media file can hold; split it into shorter parts</translation>
    </message>
    <message>
        <source>cannot be opened as media: %1</source>
        <translation>cannot be opened as media: %1</translation>
    </message>
    <message>
        <source>cannot be read as media: %1</source>
        <translation>cannot be read as media: %1</translation>
    </message>
    <message>
        <source>holds neither sound nor picture</source>
        <translation>holds neither sound nor picture</translation>
    </message>
    <message>
        <source>cannot be encoded: %1</source>
        <translation>cannot be encoded: %1</translation>
    </message>
    <message>
        <source>breaks off while reading: %1</source>
        <translation>breaks off while reading: %1</translation>
    </message>
    <message>
        <source>holds no sound that can be read</source>
        <translation>holds no sound that can be read</translation>
    </message>
    <message>
        <source>holds no picture that can be read</source>
        <translation>holds no picture that can be read</translation>
    </message>
    <message>
        <source>has too many sound packets</source>
        <translation>has too many sound packets</translation>
    </message>
    <message>
        <source>does not fit a course media file: %1</source>
        <translation>does not fit a course media file: %1</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 cannot be written: %2</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>Redownload</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>Go to Exam</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>Download New Version</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>Network Error Help</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>Error Help</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>A new version of the app is available.</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>Network error %1 occurred while connecting to the server.</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>Error%1 in playing audio.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>You have not passed the prerequisite test for this part.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>Error %1 occured while openning the file.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>Error %1 occured while reading the file.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>Error %1 occured while writing the file.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>Free up at least %2 MB of space on drive %1.</translation>
    </message>
    <message>
        <source>File Parse.</source>
        <translation>An error accured while processing the file, if it happens again, delete the file and download it again.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>This version of the app is no longer supported, please download and instal the new version.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>This file is not uploaded or removed from the server by the publisher.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>This file requires a newer version of the app to be played.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>This file is not completely uploaded yet.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>Error %1 occured while playing the file.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>Unknown error %1-%2 occured.</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>Start Exam</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>End Exam</translation>
    </message>
    <message>
        <source>› This exam has no questions.</source>
        <translation>› This exam has no questions.</translation>
    </message>
    <message>
        <source>› This exam&apos;s identifier is not valid: it cannot be held.</source>
        <translation>› This exam&apos;s identifier is not valid: it cannot be held.</translation>
    </message>
    <message>
        <source>› This exam has more than 255 questions: it cannot be held.</source>
        <translation>› This exam has more than 255 questions: it cannot be held.</translation>
    </message>
    <message>
        <source>› The identifier of question %1 is not valid: the exam cannot be held.</source>
        <translation>› The identifier of question %1 is not valid: the exam cannot be held.</translation>
    </message>
    <message numerus="yes">
        <source>%n question(s) are not answered. End the exam?</source>
        <translation>
            <numerusform>%n question is not answered. End the exam?</numerusform>
            <numerusform>%n questions are not answered. End the exam?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n hour</numerusform>
            <numerusform>%n hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n day</numerusform>
            <numerusform>%n days</numerusform>
        </translation>
    </message>
    <message>
        <source>Passed</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>Needed for the lessons after it</source>
        <translation>Needed for the lessons after it</translation>
    </message>
    <message>
        <source>Pass mark: %1%</source>
        <translation>Pass mark: %1%</translation>
    </message>
    <message numerus="yes">
        <source>Exam time: %n minute(s)</source>
        <translation>
            <numerusform>Exam time: %n minute</numerusform>
            <numerusform>Exam time: %n minutes</numerusform>
        </translation>
    </message>
    <message>
        <source>Retake after: %1</source>
        <translation>Retake after: %1</translation>
    </message>
    <message numerus="yes">
        <source>› You answered %1 of %n question(s) correctly and reached the pass mark.</source>
        <translation>
            <numerusform>› You answered %1 of %n question correctly and reached the pass mark.</numerusform>
            <numerusform>› You answered %1 of %n questions correctly and reached the pass mark.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>› You answered %1 of %n question(s) correctly and did not reach the pass mark.</source>
        <translation>
            <numerusform>› You answered %1 of %n question correctly and did not reach the pass mark.</numerusform>
            <numerusform>› You answered %1 of %n questions correctly and did not reach the pass mark.</numerusform>
        </translation>
    </message>
    <message>
        <source>› The course service could not be reached.</source>
        <translation>› The course service could not be reached.</translation>
    </message>
    <message>
        <source>› The exam time is over.</source>
        <translation>› The exam time is over.</translation>
    </message>
    <message>
        <source>› You can retake the exam in: %1</source>
        <translation>› You can retake the exam in: %1</translation>
    </message>
    <message>
        <source>Back to the Exam</source>
        <translation>Back to the Exam</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>Network Help</translation>
    </message>
</context>
<context>
    <name>Progress</name>
    <message>
        <source>Not started</source>
        <translation>Not started</translation>
    </message>
    <message>
        <source>In progress, %1</source>
        <translation>In progress, %1</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completed</translation>
    </message>
    <message>
        <source>Passed</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Locked</translation>
    </message>
    <message>
        <source>%1 of %2 done</source>
        <translation>%1 of %2 done</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>direction</source>
        <translation>ltr</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>The program&apos;s database could not be opened.</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>Close the Program</translation>
    </message>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>Error %1 while downloading from %2</translation>
    </message>
    <message>
        <source>Cannot reach the download servers. Trying again in %1 s (attempt %2).</source>
        <translation>Cannot reach the download servers. Trying again in %1 s (attempt %2).</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>Courses List</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>Scheduled Downloads</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>Add Course</translation>
    </message>
    <message>
        <source>Add Course Failed %1.</source>
        <translation>The course could not be added: %1</translation>
    </message>
    <message>
        <source>No Courses Yet.</source>
        <translation>Your library has no course yet. Add a course package folder with Add Course below, or drop one on this window.</translation>
    </message>
    <message>
        <source>Add Folder as Course</source>
        <translation>Add Folder as Course</translation>
    </message>
    <message>
        <source>Some files were skipped:%1</source>
        <translation>Some files were skipped:%1</translation>
    </message>
    <message>
        <source>%1 is being imported already</source>
        <translation>%1 is being imported already</translation>
    </message>
    <message>
        <source>the folder it was imported from is not known</source>
        <translation>the folder it was imported from is not known</translation>
    </message>
    <message>
        <source>The import of %1 stopped before its end and cannot be finished: %2. The lessons imported before it stopped stay in the course.</source>
        <translation>The import of %1 stopped before its end and cannot be finished: %2. The lessons imported before it stopped stay in the course.</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>Download List</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>Reset Errors</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>Pause/Download</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>Download Help</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;b&gt;No file has been added to the download list.&lt;/b&gt;&lt;br/&gt;To add a file to the download list, right-click on it and select Add to Download List.</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;b&gt;Scheduled download is disabled.&lt;/b&gt;&lt;br/&gt;To activate the scheduled download, set the start and end time of the download in the program settings.</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Large</source>
        <translation>Large</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>Caption Size</source>
        <translation>Caption Size</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>Settings Help</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>General Settings</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>Continue Playback On Video Start</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>Pause and Resume on Window Focus</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>Night Download</translation>
    </message>
    <message>
        <source>From</source>
        <translation>From</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>Till</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>Application must be open during this period.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>Network Settings</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>Buffer</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>Download Low Complexity File</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>Video Settings</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>Render Video Using GPU</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>High</source>
        <translation>High</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>Audio Settings</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>Sample Type</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>Sample Rate</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>Mono Audio</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>Amplify Audio</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>Reset Application Database</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>Restart now to use the new language?</translation>
    </message>
    <message>
        <source>Later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>Do you want to reset the program? Your course files will stay on the disk.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Default Output Device</source>
        <translation>Default Output Device</translation>
    </message>
    <message>
        <source>Play Next Lesson</source>
        <translation>Play Next Lesson</translation>
    </message>
</context>
<context>
    <name>WCaption</name>
    <message>
        <source>Captions</source>
        <translation>Captions</translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Importing…</source>
        <translation>Importing…</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>Package Support Page</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>Show Storage Location</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>Change Storage Location</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Delete Files</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>Delete Course</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>Choose New Location</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>Are you sure you want to delete the files of “%1”?</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>Deleting the course will not delete its files. Are you sure you want to delete “%1”?</translation>
    </message>
    <message>
        <source>Files Not Deleted %1.</source>
        <translation>No files were deleted: “%1” is not a folder of this course&apos;s own (the path is empty or relative, or it is the root of the disk or your home folder).</translation>
    </message>
    <message>
        <source>Delete Files Scope.</source>
        <translation>Only this course&apos;s video and audio files and its data folder are deleted. The folder itself is removed only when nothing else is left in it.</translation>
    </message>
    <message>
        <source>Rescan Folder</source>
        <translation>Rescan Folder</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>Download Delete</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>There was not enough disk space to save the file.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>Error %1 occurred while opening the file.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>Error %1 occurred while writing the file.</translation>
    </message>
    <message>
        <source>Course Missing.</source>
        <translation>The course of this file is no longer in the library.</translation>
    </message>
    <message>
        <source>File Stalled.</source>
        <translation>The download hosts did not send the rest of the file.</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Captions</source>
        <translation>Captions</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>Play/Pause</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>Open Sidebar</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Close Sidebar</source>
        <translation>Close Sidebar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Next: %1</source>
        <translation>Next: %1</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>Mute/Unmute</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>Always on Top</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>WImport</name>
    <message>
        <source>Importing %1</source>
        <translation>Importing %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Cancel Import</source>
        <translation>Cancel Import</translation>
    </message>
    <message>
        <source>Import Progress</source>
        <translation>Import Progress</translation>
    </message>
    <message>
        <source>Reading the folder</source>
        <translation>Reading the folder</translation>
    </message>
    <message>
        <source>Cancelling</source>
        <translation>Cancelling</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>Toggle Sidebar</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>Add to Download List</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>Delete File</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>Are you sure you want to delete the file of “%1”?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>Back to Courses</translation>
    </message>
</context>
<context>
    <name>WRate</name>
    <message>
        <source>Speed</source>
        <translation>Speed</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>Close Search</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Captions on or off</source>
        <translation>Captions on or off</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>Reset the Program</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>Database error %1 occurred.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>The exam is not over.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>Understand</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>Increasing the playback speed proportionally increases the processing load and in devices with a weak processor, it can cause an interruption in the playback.</translation>
    </message>
    <message>
        <source>Course Folder Refused %1.</source>
        <translation>This course cannot be opened: its storage location “%1” is not a folder of its own (the path is empty or relative, or it is the root of the disk or your home folder). Choose another folder with Change Storage Location in the course&apos;s menu.</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>Keyboard shortcuts</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Up / Down</source>
        <translation>Up / Down</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Play or pause</source>
        <translation>Play or pause</translation>
    </message>
    <message>
        <source>Left / Right</source>
        <translation>Left / Right</translation>
    </message>
    <message>
        <source>Back or forward 10 seconds</source>
        <translation>Back or forward 10 seconds</translation>
    </message>
    <message>
        <source>Volume up or down by 5%</source>
        <translation>Volume up or down by 5%</translation>
    </message>
    <message>
        <source>Slower or faster</source>
        <translation>Slower or faster</translation>
    </message>
    <message>
        <source>Full screen on or off (on the player)</source>
        <translation>Full screen on or off (on the player)</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>Leave full screen</translation>
    </message>
    <message>
        <source>Tab / Shift+Tab</source>
        <translation>Tab / Shift+Tab</translation>
    </message>
    <message>
        <source>Next or previous button or row</source>
        <translation>Next or previous button or row</translation>
    </message>
    <message>
        <source>Row above or below (in the side panel)</source>
        <translation>Row above or below (in the side panel)</translation>
    </message>
    <message>
        <source>Enter or Space</source>
        <translation>Enter or Space</translation>
    </message>
    <message>
        <source>Open the course, play the lesson or open the section (on a row)</source>
        <translation>Open the course, play the lesson or open the section (on a row)</translation>
    </message>
    <message>
        <source>F1 or ?</source>
        <translation>F1 or ?</translation>
    </message>
    <message>
        <source>This list of keys</source>
        <translation>This list of keys</translation>
    </message>
    <message>
        <source>Next or previous lesson</source>
        <translation>Next or previous lesson</translation>
    </message>
</context>
</TS>
