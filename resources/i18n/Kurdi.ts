<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ku_IQ">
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
        <translation>ژێرنووسی هیچ وانەیەک نییە (ناوی وەک ناوی وانەکە دابنێ)</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>ناخوێندرێتەوە</translation>
    </message>
    <message>
        <source>cannot be written</source>
        <translation>نانووسرێت</translation>
    </message>
    <message>
        <source>a text page larger than 8 MB</source>
        <translation>پەڕەیەکی دەق گەورەتر لە ٨ مێگابایت</translation>
    </message>
    <message>
        <source>%1 cannot be moved into place: %2</source>
        <translation>پەڕگەی %1 ناگوازرێتەوە بۆ شوێنی خۆی: %2</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>بوخچەی %1 بوونی نییە</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>بوخچەی %1 ناخوێندرێتەوە</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>ڕێڕەوی %1 بوخچە نییە</translation>
    </message>
    <message>
        <source>%1 is the root or the home folder: choose the folder of one course</source>
        <translation>ڕێڕەوی %1 ڕەگ یان بوخچەی ماڵەوەیە: بوخچەی یەک خول هەڵبژێرە</translation>
    </message>
    <message>
        <source>%1 is a course package: add it with &quot;add&quot;</source>
        <translation>بوخچەی %1 پاکێجی خولە: بە «زیادکردنی خول» زیادی بکە</translation>
    </message>
    <message>
        <source>%1 holds no lesson, page or file to import</source>
        <translation>بوخچەی %1 هیچ وانە، پەڕە یان پەڕگەیەکی تێدا نییە بۆ هێنان</translation>
    </message>
    <message>
        <source>%1 lies inside the folder being imported</source>
        <translation>بوخچەی %1 لەناو ئەو بوخچەیەدایە کە دەهێنرێت</translation>
    </message>
    <message>
        <source>%1 exists and is not a folder</source>
        <translation>ڕێڕەوی %1 هەیە و بوخچە نییە</translation>
    </message>
    <message>
        <source>%1 is not empty and holds no import of this folder</source>
        <translation>بوخچەی %1 بەتاڵ نییە و هێنانی ئەم بوخچەیەی تێدا نییە</translation>
    </message>
    <message>
        <source>%1 cannot be made</source>
        <translation>بوخچەی %1 دروست ناکرێت</translation>
    </message>
    <message>
        <source>the import record cannot be written in %1</source>
        <translation>تۆماری هێنان لە %1 نانووسرێت</translation>
    </message>
    <message>
        <source>the library is not open</source>
        <translation>کتێبخانە کراوە نییە</translation>
    </message>
    <message>
        <source>the library cannot be written: %1</source>
        <translation>لە کتێبخانە نانووسرێت: %1</translation>
    </message>
    <message>
        <source>Encoding %1 of %2: %3, %4</source>
        <translation>گۆڕینی %1 لە %2: %3، %4</translation>
    </message>
    <message>
        <source>Copying %1 of %2: %3, %4</source>
        <translation>لەبەرگرتنەوەی %1 لە %2: %3، %4</translation>
    </message>
    <message>
        <source>Reading %1 of %2: %3</source>
        <translation>خوێندنەوەی %1 لە %2: %3</translation>
    </message>
    <message>
        <source>hidden</source>
        <translation>شاراوە</translation>
    </message>
    <message>
        <source>the name cannot be read as a file name</source>
        <translation>ناوەکە وەک ناوی پەڕگە ناخوێندرێتەوە</translation>
    </message>
    <message>
        <source>the name holds a control character</source>
        <translation>ناوەکە پیتێکی کۆنترۆڵی تێدایە</translation>
    </message>
    <message>
        <source>the name is longer than 255 bytes</source>
        <translation>ناوەکە درێژترە لە ٢٥٥ بایت</translation>
    </message>
    <message>
        <source>a symbolic link to nothing</source>
        <translation>بەستەرێکی هێمایی کە بۆ هیچ شوێنێک ناچێت</translation>
    </message>
    <message>
        <source>a symbolic link leading out of the folder</source>
        <translation>بەستەرێکی هێمایی کە بۆ دەرەوەی بوخچە دەچێت</translation>
    </message>
    <message>
        <source>a symbolic link to a folder</source>
        <translation>بەستەرێکی هێمایی بۆ بوخچەیەک</translation>
    </message>
    <message>
        <source>not a plain file</source>
        <translation>پەڕگەیەکی ئاسایی نییە</translation>
    </message>
    <message>
        <source>an empty file</source>
        <translation>پەڕگەیەکی بەتاڵ</translation>
    </message>
    <message>
        <source>no decoder for %1</source>
        <translation>هیچ کۆدکەرەوەیەک بۆ %1 نییە</translation>
    </message>
    <message>
        <source>the %1 decoder does not open: %2</source>
        <translation>کۆدکەرەوەی %1 ناکرێتەوە: %2</translation>
    </message>
    <message>
        <source>no H.264 encoder is installed</source>
        <translation>هیچ کۆدکەرێکی H.264 دانەمەزراوە</translation>
    </message>
    <message>
        <source>the picture has no size</source>
        <translation>وێنەکە قەبارەی نییە</translation>
    </message>
    <message>
        <source>the H.264 encoder does not open: %1</source>
        <translation>کۆدکەری H.264 ناکرێتەوە: %1</translation>
    </message>
    <message>
        <source>no AAC encoder is installed</source>
        <translation>هیچ کۆدکەرێکی AAC دانەمەزراوە</translation>
    </message>
    <message>
        <source>the AAC encoder does not open: %1</source>
        <translation>کۆدکەری AAC ناکرێتەوە: %1</translation>
    </message>
    <message>
        <source>its media would be larger than 2 GB, more than a course media file can hold; split it into shorter parts</source>
        <translation>میدیاکەی لە ٢ گیگابایت گەورەتر دەبێت، زیاتر لە توانای پەڕگەی میدیای خول؛ بیکە بە بەشی کورتتر</translation>
    </message>
    <message>
        <source>cannot be opened as media: %1</source>
        <translation>وەک میدیا ناکرێتەوە: %1</translation>
    </message>
    <message>
        <source>cannot be read as media: %1</source>
        <translation>وەک میدیا ناخوێندرێتەوە: %1</translation>
    </message>
    <message>
        <source>holds neither sound nor picture</source>
        <translation>نە دەنگی تێدایە نە وێنە</translation>
    </message>
    <message>
        <source>cannot be encoded: %1</source>
        <translation>ناگۆڕدرێت: %1</translation>
    </message>
    <message>
        <source>breaks off while reading: %1</source>
        <translation>لە کاتی خوێندنەوەدا دەبڕێت: %1</translation>
    </message>
    <message>
        <source>holds no sound that can be read</source>
        <translation>هیچ دەنگێکی خوێندنەوەی تێدا نییە</translation>
    </message>
    <message>
        <source>holds no picture that can be read</source>
        <translation>هیچ وێنەیەکی خوێندنەوەی تێدا نییە</translation>
    </message>
    <message>
        <source>has too many sound packets</source>
        <translation>پاکەتی دەنگی زۆر زۆرە</translation>
    </message>
    <message>
        <source>does not fit a course media file: %1</source>
        <translation>لە پەڕگەی میدیای خولدا جێی نابێتەوە: %1</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>پەڕگەی %1 نانووسرێت: %2</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>Retry</source>
        <translation>دووبارە هەوڵدانەوە</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>دووبارە داگرتنەوە</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>چوون بۆ تاقیکردنەوە</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>داگرتنی وەشانی نوێ</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>ڕێنمایی هەڵەی تۆڕ</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>ڕێنمایی هەڵە</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>وەشانێکی نوێی بەرنامەکە بەردەستە.</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>لە کاتی پەیوەندیکردن بە ڕاژەکارەوە هەڵەی تۆڕی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>هەڵەی %1 لە لێدانی دەنگدا.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>تۆ تاقیکردنەوەی پێشمەرجی ئەم بەشەت تێنەپەڕاندووە.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>لە کاتی کردنەوەی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>لە کاتی خوێندنەوەی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>لە کاتی نووسینی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>لانیکەم %2 مێگابایت شوێن لە دیسکی %1 بەتاڵ بکەرەوە.</translation>
    </message>
    <message>
        <source>File Parse.</source>
        <translation>لە کاتی پرۆسێسکردنی فایلەکەدا هەڵەیەک ڕوویدا؛ ئەگەر دووبارە بووەوە، فایلەکە بسڕەوە و دووبارە دایبگرەوە.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>ئەم وەشانەی بەرنامەکە چیتر پشتگیری ناکرێت، تکایە وەشانی نوێ دابگرە و دایبمەزرێنە.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>ئەم فایلە بارنەکراوە یان بڵاوکەرەوە لە ڕاژەکار لای بردووە.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>لێدانی ئەم فایلە پێویستی بە وەشانێکی نوێتری بەرنامەکە هەیە.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>ئەم فایلە هێشتا بە تەواوی بارنەکراوە.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>لە کاتی لێدانی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>هەڵەیەکی نەناسراوی %1-%2 ڕوویدا.</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>دەستپێکردنی تاقیکردنەوە</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>کۆتاییهێنان بە تاقیکردنەوە</translation>
    </message>
    <message>
        <source>› This exam has no questions.</source>
        <translation>› ئەم تاقیکردنەوەیە هیچ پرسیارێکی تێدا نییە.</translation>
    </message>
    <message>
        <source>› This exam&apos;s identifier is not valid: it cannot be held.</source>
        <translation>› ناسنامەی ئەم تاقیکردنەوەیە دروست نییە، بۆیە ناتوانرێت ئەنجام بدرێت.</translation>
    </message>
    <message>
        <source>› This exam has more than 255 questions: it cannot be held.</source>
        <translation>› ئەم تاقیکردنەوەیە زیاتر لە 255 پرسیاری تێدایە، بۆیە ناتوانرێت ئەنجام بدرێت.</translation>
    </message>
    <message>
        <source>› The identifier of question %1 is not valid: the exam cannot be held.</source>
        <translation>› ناسنامەی پرسیاری %1 دروست نییە، بۆیە تاقیکردنەوەکە ناتوانرێت ئەنجام بدرێت.</translation>
    </message>
    <message numerus="yes">
        <source>%n question(s) are not answered. End the exam?</source>
        <translation>
            <numerusform>%n پرسیار وەڵام نەدراوەتەوە. تاقیکردنەوەکە تەواو بکرێت؟</numerusform>
            <numerusform>%n پرسیار وەڵام نەدراوەتەوە. تاقیکردنەوەکە تەواو بکرێت؟</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n خولەک</numerusform>
            <numerusform>%n خولەک</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n کاتژمێر</numerusform>
            <numerusform>%n کاتژمێر</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n ڕۆژ</numerusform>
            <numerusform>%n ڕۆژ</numerusform>
        </translation>
    </message>
    <message>
        <source>Passed</source>
        <translation>تێپەڕێنراوە</translation>
    </message>
    <message>
        <source>Needed for the lessons after it</source>
        <translation>پێویستە بۆ وانەکانی دواتر</translation>
    </message>
    <message>
        <source>Pass mark: %1%</source>
        <translation>کەمترین ڕێژەی وەڵامی دروست: %1%</translation>
    </message>
    <message numerus="yes">
        <source>Exam time: %n minute(s)</source>
        <translation>
            <numerusform>ماوەی تاقیکردنەوە: %n خولەک</numerusform>
            <numerusform>ماوەی تاقیکردنەوە: %n خولەک</numerusform>
        </translation>
    </message>
    <message>
        <source>Retake after: %1</source>
        <translation>دووبارەکردنەوە دوای: %1</translation>
    </message>
    <message numerus="yes">
        <source>› You answered %1 of %n question(s) correctly and reached the pass mark.</source>
        <translation>
            <numerusform>› وەڵامی دروستت دایەوە بۆ %1 لە %n پرسیار و گەیشتیتە کەمترین نمرە.</numerusform>
            <numerusform>› وەڵامی دروستت دایەوە بۆ %1 لە %n پرسیار و گەیشتیتە کەمترین نمرە.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>› You answered %1 of %n question(s) correctly and did not reach the pass mark.</source>
        <translation>
            <numerusform>› وەڵامی دروستت دایەوە بۆ %1 لە %n پرسیار و نەگەیشتیتە کەمترین نمرە.</numerusform>
            <numerusform>› وەڵامی دروستت دایەوە بۆ %1 لە %n پرسیار و نەگەیشتیتە کەمترین نمرە.</numerusform>
        </translation>
    </message>
    <message>
        <source>› The course service could not be reached.</source>
        <translation>› پەیوەندی بە ڕاژەکارەوە نەکرا.</translation>
    </message>
    <message>
        <source>› The exam time is over.</source>
        <translation>› کاتی تاقیکردنەوە تەواو بوو.</translation>
    </message>
    <message>
        <source>› You can retake the exam in: %1</source>
        <translation>› دەتوانیت دووبارە تاقیکردنەوەکە بکەیتەوە دوای: %1</translation>
    </message>
    <message>
        <source>Back to the Exam</source>
        <translation>گەڕانەوە بۆ تاقیکردنەوە</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>ڕێنمایی تۆڕ</translation>
    </message>
</context>
<context>
    <name>Progress</name>
    <message>
        <source>Not started</source>
        <translation>دەستی پێنەکراوە</translation>
    </message>
    <message>
        <source>In progress, %1</source>
        <translation>لە بەردەوامیدایە، %1</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>تەواوبووە</translation>
    </message>
    <message>
        <source>Passed</source>
        <translation>دەرچووە</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>داخراوە</translation>
    </message>
    <message>
        <source>%1 of %2 done</source>
        <translation>%1 لە %2 تەواوبووە</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 ٪</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>direction</source>
        <translation>rtl</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>بنکەدراوەی بەرنامەکە نەکرایەوە.</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>داخستنی بەرنامە</translation>
    </message>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>هەڵەی %1 لە کاتی داگرتن لە %2</translation>
    </message>
    <message>
        <source>Cannot reach the download servers. Trying again in %1 s (attempt %2).</source>
        <translation>ناتوانرێت بگەیت بە ڕاژەکارەکانی داگرتن. دووبارە هەوڵدانەوە لە %1 چرکەدا (هەوڵی %2).</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>لیستی خولەکان</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>داگرتنە خشتەکراوەکان</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>زیادکردنی خول</translation>
    </message>
    <message>
        <source>Add Course Failed %1.</source>
        <translation>خولەکە زیاد نەکرا: %1</translation>
    </message>
    <message>
        <source>No Courses Yet.</source>
        <translation>کتێبخانەکەت هێشتا هیچ خولێکی تێدا نییە. بوخچەی پاکێجی خولێک بە «زیادکردنی خول» لە خوارەوە زیاد بکە، یان بیخەرە سەر ئەم پەنجەرەیە.</translation>
    </message>
    <message>
        <source>Add Folder as Course</source>
        <translation>زیادکردنی بوخچە وەک خول</translation>
    </message>
    <message>
        <source>Some files were skipped:%1</source>
        <translation>هەندێک فایل وازیان لێ هێنرا:%1</translation>
    </message>
    <message>
        <source>%1 is being imported already</source>
        <translation>بوخچەی %1 لە ئێستادا دەهێنرێت</translation>
    </message>
    <message>
        <source>the folder it was imported from is not known</source>
        <translation>ئەو بوخچەیەی خولەکەی لێ هێنرابوو نەناسراوە</translation>
    </message>
    <message>
        <source>The import of %1 stopped before its end and cannot be finished: %2. The lessons imported before it stopped stay in the course.</source>
        <translation>هێنانی %1 پێش کۆتاییهاتنی وەستا و ناتوانرێت تەواو بکرێت: %2. ئەو وانانەی پێش وەستانەکە هێنرابوون لە خولەکەدا دەمێننەوە.</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>لیستی داگرتن</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>ڕێکخستنەوەی هەڵەکان</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>وەستان/داگرتن</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>ڕێنمایی داگرتن</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;b&gt;هیچ فایلێک بۆ لیستی داگرتن زیاد نەکراوە.&lt;/b&gt;&lt;br/&gt;بۆ زیادکردنی فایل بۆ لیستی داگرتن، کرتەی ڕاستی لەسەر بکە و «زیادکردن بۆ لیستی داگرتن» هەڵبژێرە.</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;b&gt;داگرتنی خشتەکراو ناچالاکە.&lt;/b&gt;&lt;br/&gt;بۆ چالاککردنی، کاتی دەستپێک و کۆتایی داگرتن لە ڕێکخستنەکانی بەرنامەدا دیاری بکە.</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Large</source>
        <translation>گەورە</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>مامناوەند</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>بچووک</translation>
    </message>
    <message>
        <source>Caption Size</source>
        <translation>قەبارەی ژێرنووس</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>ڕێنمایی ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>ڕێکخستنە گشتییەکان</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>زمان</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>درێژەدان بە لێدان لە کاتی دەستپێکردنی ڤیدیۆ</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>وەستان و درێژەدان بە گۆڕانی چالاکیی پەنجەرە</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>داگرتنی شەوانە</translation>
    </message>
    <message>
        <source>From</source>
        <translation>لە</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>تا</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>بەرنامەکە دەبێت لەم ماوەیەدا کراوە بێت.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>ڕێکخستنەکانی تۆڕ</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>بافەر</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>داگرتنی فایلی کەمئاڵۆز</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>ڕێکخستنەکانی ڤیدیۆ</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>نیشاندانی ڤیدیۆ بە پرۆسێسەری گرافیک</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>کوالیتی</translation>
    </message>
    <message>
        <source>High</source>
        <translation>بەرز</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>نزم</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>ڕێکخستنەکانی دەنگ</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>دەرچە</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>جۆری نموونە</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>ڕێژەی نموونەوەرگرتن</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>دەنگی تاککەناڵ</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>بەهێزکردنی دەنگ</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>ڕێکخستنەوەی بنکەدراوەی بەرنامە</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>زمانە نوێیەکە دوای دەستپێکردنەوەی بەرنامەکە جێبەجێ دەبێت. ئێستا دەستپێبکرێتەوە؟</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>دواتر</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>دەستپێکردنەوە</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>دەتەوێت بەرنامەکە ڕێکبخەیتەوە؟ فایلەکانی خولەکان لەسەر دیسک دەمێننەوە.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>پاشگەزبوونەوە</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>کوژاوە</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>خۆکار</translation>
    </message>
    <message>
        <source>Default Output Device</source>
        <translation>ئامێری دەرچوونی بنەڕەت</translation>
    </message>
    <message>
        <source>Play Next Lesson</source>
        <translation>لێدانی خۆکاری وانەی دواتر</translation>
    </message>
</context>
<context>
    <name>WCaption</name>
    <message>
        <source>Captions</source>
        <translation>ژێرنووس</translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Importing…</source>
        <translation>هێنان…</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>پەڕەی پشتگیری پاکێج</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>پیشاندانی شوێنی پاشەکەوت</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>گۆڕینی شوێنی پاشەکەوت</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>سڕینەوەی فایلەکان</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>سڕینەوەی خول</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>لەبەرگرتنەوە</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>هەڵبژاردنی شوێنی نوێ</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>پاشگەزبوونەوە</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>دڵنیای لە سڕینەوەی فایلەکانی %1؟</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>سڕینەوەی خولەکە فایلەکانی ناسڕێتەوە. دڵنیای لە سڕینەوەی %1؟</translation>
    </message>
    <message>
        <source>Files Not Deleted %1.</source>
        <translation>هیچ فایلێک نەسڕایەوە: «%1» بوخچەیەکی تایبەت بەم خولە نییە (ڕێڕەوەکە بەتاڵە یان ڕێژەییە، یان ڕەگی دیسکەکە یان بوخچەی ماڵەوەی تۆیە).</translation>
    </message>
    <message>
        <source>Delete Files Scope.</source>
        <translation>تەنها فایلە ڤیدیۆیی و دەنگییەکانی ئەم خولە و بوخچەی data ـەکەی دەسڕدرێنەوە. خودی بوخچەکە تەنها ئەو کاتە دەسڕدرێتەوە کە هیچی تری تێدا نەمابێت.</translation>
    </message>
    <message>
        <source>Rescan Folder</source>
        <translation>دووبارە پشکنینەوەی بوخچە</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>داخستن</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>سڕینەوە لە لیستی داگرتن</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>شوێنی پێویست لەسەر دیسک بۆ پاشەکەوتکردنی فایلەکە نەبوو.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>لە کاتی کردنەوەی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>لە کاتی نووسینی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>Course Missing.</source>
        <translation>خولی ئەم فایلە چیتر لە کتێبخانەکەدا نییە.</translation>
    </message>
    <message>
        <source>File Stalled.</source>
        <translation>ڕاژەکارەکانی داگرتن پاشماوەی فایلەکەیان نەنارد.</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Captions</source>
        <translation>ژێرنووس</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>لێدان/وەستان</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>کردنەوەی لاتەنیشت</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>شوێنی لێدان</translation>
    </message>
    <message>
        <source>Close Sidebar</source>
        <translation>داخستنی لاتەنیشت</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>پاشگەزبوونەوە</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 چرکە</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>پێشوو</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>دواتر</translation>
    </message>
    <message>
        <source>Next: %1</source>
        <translation>دواتر: %1</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>بێدەنگ/بەدەنگ</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>ئاستی دەنگ</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>هەمیشە لە سەرەوە</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>بچووککردنەوە</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>گەورەکردن</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>قەبارەی ئاسایی</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>پڕ بە شاشە</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>دەرچوون</translation>
    </message>
</context>
<context>
    <name>WImport</name>
    <message>
        <source>Importing %1</source>
        <translation>هێنانی %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>پاشگەزبوونەوە</translation>
    </message>
    <message>
        <source>Cancel Import</source>
        <translation>پاشگەزبوونەوە لە هێنان</translation>
    </message>
    <message>
        <source>Import Progress</source>
        <translation>پێشکەوتنی هێنان</translation>
    </message>
    <message>
        <source>Reading the folder</source>
        <translation>خوێندنەوەی بوخچە</translation>
    </message>
    <message>
        <source>Cancelling</source>
        <translation>پاشگەزبوونەوە...</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>پیشاندان/شاردنەوەی لاتەنیشت</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>زیادکردن بۆ لیستی داگرتن</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>سڕینەوەی فایل</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>دڵنیای لە سڕینەوەی فایلەکانی %1؟</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>پاشگەزبوونەوە</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>گەڕانەوە بۆ خولەکان</translation>
    </message>
</context>
<context>
    <name>WRate</name>
    <message>
        <source>Speed</source>
        <translation>خێرایی لێدان</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>گەڕان</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>داخستنی گەڕان</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Captions on or off</source>
        <translation>ژێرنووس هەڵکردن یان کوژاندنەوە</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>ڕێکخستنەوەی بەرنامە</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>هەڵەی %1 لە بنکەدراوەدا ڕوویدا.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>تاقیکردنەوەکە هێشتا تەواو نەبووە.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>تێگەیشتم</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>زیادکردنی خێرایی لێدان بە هەمان ڕێژە بارى پرۆسێسکردن زیاد دەکات و لە ئامێرە لاوازەکاندا دەکرێت ببێتە هۆی پچڕانی لێدان.</translation>
    </message>
    <message>
        <source>Course Folder Refused %1.</source>
        <translation>ئەم خولە ناکرێتەوە: شوێنی پاشەکەوتەکەی، «%1»، بوخچەیەکی تایبەت بەم خولە نییە (ڕێڕەوەکە بەتاڵە یان ڕێژەییە، یان ڕەگی دیسکەکە یان بوخچەی ماڵەوەی تۆیە). لە لیستی خولەکەدا بە «گۆڕینی شوێنی پاشەکەوت» بوخچەیەکی تر هەڵبژێرە.</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>کورتکراوەکانی تەختەکلیل</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>بۆشایی</translation>
    </message>
    <message>
        <source>Up / Down</source>
        <translation>سەرەوە / خوارەوە</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Play or pause</source>
        <translation>لێدان یان ڕاگرتن</translation>
    </message>
    <message>
        <source>Left / Right</source>
        <translation>چەپ / ڕاست</translation>
    </message>
    <message>
        <source>Back or forward 10 seconds</source>
        <translation>١٠ چرکە بۆ دواوە یان پێشەوە</translation>
    </message>
    <message>
        <source>Volume up or down by 5%</source>
        <translation>دەنگ بەرزتر یان نزمتر بە ٥٪</translation>
    </message>
    <message>
        <source>Slower or faster</source>
        <translation>خاوتر یان خێراتر</translation>
    </message>
    <message>
        <source>Full screen on or off (on the player)</source>
        <translation>پڕشاشە یان دەرچوون لێی (لەسەر لێدەر)</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>دەرچوون لە پڕشاشە</translation>
    </message>
    <message>
        <source>Tab / Shift+Tab</source>
        <translation>Tab / Shift+Tab</translation>
    </message>
    <message>
        <source>Next or previous button or row</source>
        <translation>دوگمە یان ڕیزی دواتر یان پێشوو</translation>
    </message>
    <message>
        <source>Row above or below (in the side panel)</source>
        <translation>ڕیزی سەرەوە یان خوارەوە (لە پانێڵی لاتەنیشت)</translation>
    </message>
    <message>
        <source>Enter or Space</source>
        <translation>Enter یان بۆشایی</translation>
    </message>
    <message>
        <source>Open the course, play the lesson or open the section (on a row)</source>
        <translation>کردنەوەی خول، لێدانی وانە یان کردنەوەی بەش (لەسەر ڕیزێک)</translation>
    </message>
    <message>
        <source>F1 or ?</source>
        <translation>F1 یان ?</translation>
    </message>
    <message>
        <source>This list of keys</source>
        <translation>ئەم لیستەی کلیلەکان</translation>
    </message>
    <message>
        <source>Next or previous lesson</source>
        <translation>وانەی دواتر یان پێشوو</translation>
    </message>
</context>
</TS>
