<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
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
        <translation>ترجمة لا تخص أي درس (سمّها باسم الدرس)</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>لا يمكن قراءته</translation>
    </message>
    <message>
        <source>cannot be written</source>
        <translation>لا يمكن كتابته</translation>
    </message>
    <message>
        <source>a text page larger than 8 MB</source>
        <translation>صفحة نصية أكبر من 8 ميغابايت</translation>
    </message>
    <message>
        <source>%1 cannot be moved into place: %2</source>
        <translation>تعذّر نقل الملف %1 إلى مكانه: %2</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>المجلد %1 غير موجود</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>تعذّرت قراءة المجلد %1</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>المسار %1 ليس مجلدًا</translation>
    </message>
    <message>
        <source>%1 is the root or the home folder: choose the folder of one course</source>
        <translation>المسار %1 هو الجذر أو المجلد الرئيسي: اختر مجلد دورة واحدة</translation>
    </message>
    <message>
        <source>%1 is a course package: add it with &quot;add&quot;</source>
        <translation>المجلد %1 حزمة دورة: أضفه بـ«إضافة دورة»</translation>
    </message>
    <message>
        <source>%1 holds no lesson, page or file to import</source>
        <translation>المجلد %1 لا يحوي درسًا أو صفحة أو ملفًا للاستيراد</translation>
    </message>
    <message>
        <source>%1 lies inside the folder being imported</source>
        <translation>المجلد %1 داخل المجلد الجاري استيراده</translation>
    </message>
    <message>
        <source>%1 exists and is not a folder</source>
        <translation>المسار %1 موجود وليس مجلدًا</translation>
    </message>
    <message>
        <source>%1 is not empty and holds no import of this folder</source>
        <translation>المجلد %1 ليس فارغًا ولا يحوي استيرادًا لهذا المجلد</translation>
    </message>
    <message>
        <source>%1 cannot be made</source>
        <translation>تعذّر إنشاء المجلد %1</translation>
    </message>
    <message>
        <source>the import record cannot be written in %1</source>
        <translation>تعذّرت كتابة سجل الاستيراد في %1</translation>
    </message>
    <message>
        <source>the library is not open</source>
        <translation>المكتبة غير مفتوحة</translation>
    </message>
    <message>
        <source>the library cannot be written: %1</source>
        <translation>تعذّرت الكتابة في المكتبة: %1</translation>
    </message>
    <message>
        <source>Encoding %1 of %2: %3, %4</source>
        <translation>جارٍ ترميز %1 من %2: %3، %4</translation>
    </message>
    <message>
        <source>Copying %1 of %2: %3, %4</source>
        <translation>جارٍ نسخ %1 من %2: %3، %4</translation>
    </message>
    <message>
        <source>Reading %1 of %2: %3</source>
        <translation>جارٍ قراءة %1 من %2: %3</translation>
    </message>
    <message>
        <source>hidden</source>
        <translation>مخفي</translation>
    </message>
    <message>
        <source>the name cannot be read as a file name</source>
        <translation>لا يمكن قراءة الاسم كاسم ملف</translation>
    </message>
    <message>
        <source>the name holds a control character</source>
        <translation>الاسم يحوي محرف تحكم</translation>
    </message>
    <message>
        <source>the name is longer than 255 bytes</source>
        <translation>الاسم أطول من 255 بايت</translation>
    </message>
    <message>
        <source>a symbolic link to nothing</source>
        <translation>رابط رمزي لا يشير إلى شيء</translation>
    </message>
    <message>
        <source>a symbolic link leading out of the folder</source>
        <translation>رابط رمزي يؤدي إلى خارج المجلد</translation>
    </message>
    <message>
        <source>a symbolic link to a folder</source>
        <translation>رابط رمزي إلى مجلد</translation>
    </message>
    <message>
        <source>not a plain file</source>
        <translation>ليس ملفًا عاديًا</translation>
    </message>
    <message>
        <source>an empty file</source>
        <translation>ملف فارغ</translation>
    </message>
    <message>
        <source>no decoder for %1</source>
        <translation>لا يوجد مفكك ترميز لـ %1</translation>
    </message>
    <message>
        <source>the %1 decoder does not open: %2</source>
        <translation>مفكك الترميز %1 لا يفتح: %2</translation>
    </message>
    <message>
        <source>no H.264 encoder is installed</source>
        <translation>لا يوجد مرمّز H.264 مثبت</translation>
    </message>
    <message>
        <source>the picture has no size</source>
        <translation>الصورة بلا حجم</translation>
    </message>
    <message>
        <source>the H.264 encoder does not open: %1</source>
        <translation>مرمّز H.264 لا يفتح: %1</translation>
    </message>
    <message>
        <source>no AAC encoder is installed</source>
        <translation>لا يوجد مرمّز AAC مثبت</translation>
    </message>
    <message>
        <source>the AAC encoder does not open: %1</source>
        <translation>مرمّز AAC لا يفتح: %1</translation>
    </message>
    <message>
        <source>its media would be larger than 2 GB, more than a course media file can hold; split it into shorter parts</source>
        <translation>ستكون وسائطه أكبر من 2 غيغابايت، أكثر مما يتسع له ملف وسائط الدورة؛ قسّمه إلى أجزاء أقصر</translation>
    </message>
    <message>
        <source>cannot be opened as media: %1</source>
        <translation>لا يمكن فتحه كوسائط: %1</translation>
    </message>
    <message>
        <source>cannot be read as media: %1</source>
        <translation>لا يمكن قراءته كوسائط: %1</translation>
    </message>
    <message>
        <source>holds neither sound nor picture</source>
        <translation>لا يحوي صوتًا ولا صورة</translation>
    </message>
    <message>
        <source>cannot be encoded: %1</source>
        <translation>لا يمكن ترميزه: %1</translation>
    </message>
    <message>
        <source>breaks off while reading: %1</source>
        <translation>ينقطع أثناء القراءة: %1</translation>
    </message>
    <message>
        <source>holds no sound that can be read</source>
        <translation>لا يحوي صوتًا يمكن قراءته</translation>
    </message>
    <message>
        <source>holds no picture that can be read</source>
        <translation>لا يحوي صورة يمكن قراءتها</translation>
    </message>
    <message>
        <source>has too many sound packets</source>
        <translation>فيه حزم صوت أكثر من اللازم</translation>
    </message>
    <message>
        <source>does not fit a course media file: %1</source>
        <translation>لا يتسع له ملف وسائط الدورة: %1</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>تعذّرت كتابة الملف %1: %2</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>إعادة التنزيل</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>الذهاب إلى الاختبار</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>تنزيل الإصدار الجديد</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>مساعدة أخطاء الشبكة</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>مساعدة الأخطاء</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>يتوفر إصدار جديد من البرنامج.</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>حدث خطأ الشبكة %1 أثناء الاتصال بالخادم.</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>خطأ %1 في تشغيل الصوت.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>لم تجتز الاختبار المطلوب مسبقاً لهذا الجزء.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>حدث الخطأ %1 أثناء فتح الملف.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>حدث الخطأ %1 أثناء قراءة الملف.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>حدث الخطأ %1 أثناء كتابة الملف.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>حرّر ما لا يقل عن %2 ميغابايت من المساحة على القرص %1.</translation>
    </message>
    <message>
        <source>File Parse.</source>
        <translation>حدث خطأ أثناء معالجة الملف، وإذا تكرر فاحذف الملف ونزّله من جديد.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>لم يعد هذا الإصدار من البرنامج مدعوماً، يرجى تنزيل الإصدار الجديد وتثبيته.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>لم يُرفع هذا الملف أو أزاله الناشر من الخادم.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>يتطلب تشغيل هذا الملف إصداراً أحدث من البرنامج.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>لم يكتمل رفع هذا الملف بعد.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>حدث الخطأ %1 أثناء تشغيل الملف.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>حدث خطأ غير معروف %1-%2.</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>بدء الاختبار</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>إنهاء الاختبار</translation>
    </message>
    <message>
        <source>› This exam has no questions.</source>
        <translation>› لا يحتوي هذا الاختبار على أسئلة.</translation>
    </message>
    <message>
        <source>› This exam&apos;s identifier is not valid: it cannot be held.</source>
        <translation>› معرّف هذا الاختبار غير صالح، لذا لا يمكن إجراؤه.</translation>
    </message>
    <message>
        <source>› This exam has more than 255 questions: it cannot be held.</source>
        <translation>› يحتوي هذا الاختبار على أكثر من 255 سؤالًا، لذا لا يمكن إجراؤه.</translation>
    </message>
    <message>
        <source>› The identifier of question %1 is not valid: the exam cannot be held.</source>
        <translation>› معرّف السؤال %1 غير صالح، لذا لا يمكن إجراء الاختبار.</translation>
    </message>
    <message numerus="yes">
        <source>%n question(s) are not answered. End the exam?</source>
        <translation>
            <numerusform>عدد الأسئلة التي لم تُجب عنها: %n. هل تريد إنهاء الاختبار؟</numerusform>
            <numerusform>عدد الأسئلة التي لم تُجب عنها: %n. هل تريد إنهاء الاختبار؟</numerusform>
            <numerusform>عدد الأسئلة التي لم تُجب عنها: %n. هل تريد إنهاء الاختبار؟</numerusform>
            <numerusform>عدد الأسئلة التي لم تُجب عنها: %n. هل تريد إنهاء الاختبار؟</numerusform>
            <numerusform>عدد الأسئلة التي لم تُجب عنها: %n. هل تريد إنهاء الاختبار؟</numerusform>
            <numerusform>عدد الأسئلة التي لم تُجب عنها: %n. هل تريد إنهاء الاختبار؟</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n دقيقة</numerusform>
            <numerusform>%n دقيقة</numerusform>
            <numerusform>%n دقيقتان</numerusform>
            <numerusform>%n دقائق</numerusform>
            <numerusform>%n دقيقة</numerusform>
            <numerusform>%n دقيقة</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n ساعة</numerusform>
            <numerusform>%n ساعة</numerusform>
            <numerusform>%n ساعتان</numerusform>
            <numerusform>%n ساعات</numerusform>
            <numerusform>%n ساعة</numerusform>
            <numerusform>%n ساعة</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n يوم</numerusform>
            <numerusform>%n يوم</numerusform>
            <numerusform>%n يومان</numerusform>
            <numerusform>%n أيام</numerusform>
            <numerusform>%n يومًا</numerusform>
            <numerusform>%n يوم</numerusform>
        </translation>
    </message>
    <message>
        <source>Passed</source>
        <translation>تم اجتيازه</translation>
    </message>
    <message>
        <source>Needed for the lessons after it</source>
        <translation>شرط للدروس التالية</translation>
    </message>
    <message>
        <source>Pass mark: %1%</source>
        <translation>الحد الأدنى للإجابات الصحيحة: %1%</translation>
    </message>
    <message numerus="yes">
        <source>Exam time: %n minute(s)</source>
        <translation>
            <numerusform>مدة الاختبار: %n دقيقة</numerusform>
            <numerusform>مدة الاختبار: %n دقيقة</numerusform>
            <numerusform>مدة الاختبار: %n دقيقتان</numerusform>
            <numerusform>مدة الاختبار: %n دقائق</numerusform>
            <numerusform>مدة الاختبار: %n دقيقة</numerusform>
            <numerusform>مدة الاختبار: %n دقيقة</numerusform>
        </translation>
    </message>
    <message>
        <source>Retake after: %1</source>
        <translation>إعادة الاختبار بعد: %1</translation>
    </message>
    <message numerus="yes">
        <source>› You answered %1 of %n question(s) correctly and reached the pass mark.</source>
        <translation>
            <numerusform>› أجبت إجابة صحيحة عن %1 من أصل %n من الأسئلة، وبلغت الحد الأدنى للنجاح.</numerusform>
            <numerusform>› أجبت إجابة صحيحة عن %1 من أصل %n من الأسئلة، وبلغت الحد الأدنى للنجاح.</numerusform>
            <numerusform>› أجبت إجابة صحيحة عن %1 من أصل %n من الأسئلة، وبلغت الحد الأدنى للنجاح.</numerusform>
            <numerusform>› أجبت إجابة صحيحة عن %1 من أصل %n من الأسئلة، وبلغت الحد الأدنى للنجاح.</numerusform>
            <numerusform>› أجبت إجابة صحيحة عن %1 من أصل %n من الأسئلة، وبلغت الحد الأدنى للنجاح.</numerusform>
            <numerusform>› أجبت إجابة صحيحة عن %1 من أصل %n من الأسئلة، وبلغت الحد الأدنى للنجاح.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>› You answered %1 of %n question(s) correctly and did not reach the pass mark.</source>
        <translation>
            <numerusform>› أجبت إجابة صحيحة عن %1 من أصل %n من الأسئلة، ولم تبلغ الحد الأدنى للنجاح.</numerusform>
            <numerusform>› أجبت إجابة صحيحة عن %1 من أصل %n من الأسئلة، ولم تبلغ الحد الأدنى للنجاح.</numerusform>
            <numerusform>› أجبت إجابة صحيحة عن %1 من أصل %n من الأسئلة، ولم تبلغ الحد الأدنى للنجاح.</numerusform>
            <numerusform>› أجبت إجابة صحيحة عن %1 من أصل %n من الأسئلة، ولم تبلغ الحد الأدنى للنجاح.</numerusform>
            <numerusform>› أجبت إجابة صحيحة عن %1 من أصل %n من الأسئلة، ولم تبلغ الحد الأدنى للنجاح.</numerusform>
            <numerusform>› أجبت إجابة صحيحة عن %1 من أصل %n من الأسئلة، ولم تبلغ الحد الأدنى للنجاح.</numerusform>
        </translation>
    </message>
    <message>
        <source>› The course service could not be reached.</source>
        <translation>› تعذّر الاتصال بالخادم.</translation>
    </message>
    <message>
        <source>› The exam time is over.</source>
        <translation>› انتهى وقت الاختبار.</translation>
    </message>
    <message>
        <source>› You can retake the exam in: %1</source>
        <translation>› يمكنك إعادة الاختبار بعد: %1</translation>
    </message>
    <message>
        <source>Back to the Exam</source>
        <translation>العودة إلى الاختبار</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>مساعدة الشبكة</translation>
    </message>
</context>
<context>
    <name>Progress</name>
    <message>
        <source>Not started</source>
        <translation>لم يبدأ</translation>
    </message>
    <message>
        <source>In progress, %1</source>
        <translation>قيد التعلم، %1</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>مكتمل</translation>
    </message>
    <message>
        <source>Passed</source>
        <translation>ناجح</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>مقفل</translation>
    </message>
    <message>
        <source>%1 of %2 done</source>
        <translation>أُنجز %1 من %2</translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>تعذّر فتح قاعدة بيانات البرنامج.</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>إغلاق البرنامج</translation>
    </message>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>الخطأ %1 أثناء التنزيل من %2</translation>
    </message>
    <message>
        <source>Cannot reach the download servers. Trying again in %1 s (attempt %2).</source>
        <translation>تعذّر الوصول إلى خوادم التنزيل. المحاولة مجددًا خلال %1 ث (المحاولة %2).</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>قائمة الدورات</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>التنزيلات المجدولة</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>إضافة دورة</translation>
    </message>
    <message>
        <source>Add Course Failed %1.</source>
        <translation>تعذّرت إضافة الدورة: %1</translation>
    </message>
    <message>
        <source>No Courses Yet.</source>
        <translation>لا تحتوي مكتبتك على أي دورة بعد. أضف مجلد حزمة دورة عبر «إضافة دورة» أدناه، أو أفلته على هذه النافذة.</translation>
    </message>
    <message>
        <source>Add Folder as Course</source>
        <translation>إضافة مجلد كدورة</translation>
    </message>
    <message>
        <source>Some files were skipped:%1</source>
        <translation>تم تخطي بعض الملفات:%1</translation>
    </message>
    <message>
        <source>%1 is being imported already</source>
        <translation>المجلد %1 قيد الاستيراد بالفعل</translation>
    </message>
    <message>
        <source>the folder it was imported from is not known</source>
        <translation>المجلد الذي استُوردت منه الدورة غير معروف</translation>
    </message>
    <message>
        <source>The import of %1 stopped before its end and cannot be finished: %2. The lessons imported before it stopped stay in the course.</source>
        <translation>توقّف استيراد %1 قبل اكتماله ولا يمكن إتمامه: %2. تبقى في الدورة الدروس التي استُوردت قبل توقّفه.</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>قائمة التنزيل</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>إعادة ضبط الأخطاء</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>إيقاف مؤقت/تنزيل</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>مساعدة التنزيل</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;b&gt;لم يُضف أي ملف إلى قائمة التنزيل.&lt;/b&gt;&lt;br/&gt;لإضافة ملف إلى قائمة التنزيل، انقر عليه بالزر الأيمن واختر «إضافة إلى قائمة التنزيل».</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;b&gt;التنزيل المجدول معطّل.&lt;/b&gt;&lt;br/&gt;لتفعيله، حدّد وقت بدء التنزيل وانتهائه في إعدادات البرنامج.</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Large</source>
        <translation>كبير</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>متوسط</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>صغير</translation>
    </message>
    <message>
        <source>Caption Size</source>
        <translation>حجم الترجمة النصية</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>مساعدة الإعدادات</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>الإعدادات العامة</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>اللغة</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>متابعة التشغيل عند بدء الفيديو</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>إيقاف مؤقت واستئناف عند تغيّر تركيز النافذة</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>التنزيل الليلي</translation>
    </message>
    <message>
        <source>From</source>
        <translation>من</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>حتى</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>يجب أن يبقى البرنامج مفتوحاً خلال هذه الفترة.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>إعدادات الشبكة</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>المخزن المؤقت</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>تنزيل الملف منخفض التعقيد</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>إعدادات الفيديو</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>عرض الفيديو باستخدام معالج الرسوميات</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>الجودة</translation>
    </message>
    <message>
        <source>High</source>
        <translation>عالية</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>منخفضة</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>إعدادات الصوت</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>جهاز الإخراج</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>نوع العينة</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>معدل العينات</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>صوت أحادي</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>تضخيم الصوت</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>إعادة ضبط قاعدة بيانات البرنامج</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>تُطبَّق اللغة الجديدة بعد إعادة تشغيل البرنامج. هل تريد إعادة التشغيل الآن؟</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>لاحقاً</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>إعادة التشغيل</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>هل تريد إعادة ضبط البرنامج؟ ستبقى ملفات الدورات على القرص.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>إيقاف</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>تلقائي</translation>
    </message>
    <message>
        <source>Default Output Device</source>
        <translation>جهاز الإخراج الافتراضي</translation>
    </message>
    <message>
        <source>Play Next Lesson</source>
        <translation>تشغيل الدرس التالي تلقائيًا</translation>
    </message>
</context>
<context>
    <name>WCaption</name>
    <message>
        <source>Captions</source>
        <translation>الترجمة النصية</translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Importing…</source>
        <translation>جارٍ الاستيراد…</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>صفحة دعم الحزمة</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>عرض موقع التخزين</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>تغيير موقع التخزين</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>حذف الملفات</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>حذف الدورة</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>نسخ</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>اختيار موقع جديد</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>هل أنت متأكد من حذف ملفات %1؟</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>حذف الدورة لا يحذف ملفاتها. هل أنت متأكد من حذف %1؟</translation>
    </message>
    <message>
        <source>Files Not Deleted %1.</source>
        <translation>لم يُحذف أي ملف: «%1» ليس مجلدًا خاصًا بهذه الدورة (المسار فارغ أو نسبي، أو هو جذر القرص أو مجلد المنزل الخاص بك).</translation>
    </message>
    <message>
        <source>Delete Files Scope.</source>
        <translation>تُحذف ملفات الفيديو والصوت الخاصة بهذه الدورة ومجلد data التابع لها فقط. ولا يُحذف المجلد نفسه إلا إذا لم يبقَ فيه شيء آخر.</translation>
    </message>
    <message>
        <source>Rescan Folder</source>
        <translation>إعادة فحص المجلد</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>حذف من قائمة التنزيل</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>لم تكن هناك مساحة كافية على القرص لحفظ الملف.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>حدث الخطأ %1 أثناء فتح الملف.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>حدث الخطأ %1 أثناء كتابة الملف.</translation>
    </message>
    <message>
        <source>Course Missing.</source>
        <translation>لم تعد دورة هذا الملف في المكتبة.</translation>
    </message>
    <message>
        <source>File Stalled.</source>
        <translation>لم ترسل خوادم التنزيل بقية الملف.</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Captions</source>
        <translation>الترجمة النصية</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>تشغيل/إيقاف مؤقت</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>فتح الشريط الجانبي</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>موضع التشغيل</translation>
    </message>
    <message>
        <source>Close Sidebar</source>
        <translation>إغلاق الشريط الجانبي</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 ث</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>السابق</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>التالي</translation>
    </message>
    <message>
        <source>Next: %1</source>
        <translation>التالي: %1</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>كتم/إلغاء الكتم</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>مستوى الصوت</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>دائماً في المقدمة</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>تصغير</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>تكبير</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>استعادة الحجم</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>ملء الشاشة</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>خروج</translation>
    </message>
</context>
<context>
    <name>WImport</name>
    <message>
        <source>Importing %1</source>
        <translation>جارٍ استيراد %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Cancel Import</source>
        <translation>إلغاء الاستيراد</translation>
    </message>
    <message>
        <source>Import Progress</source>
        <translation>تقدّم الاستيراد</translation>
    </message>
    <message>
        <source>Reading the folder</source>
        <translation>جارٍ قراءة المجلد</translation>
    </message>
    <message>
        <source>Cancelling</source>
        <translation>جارٍ الإلغاء</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>إظهار/إخفاء الشريط الجانبي</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>إضافة إلى قائمة التنزيل</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>حذف الملف</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>هل أنت متأكد من حذف ملفات %1؟</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>العودة إلى الدورات</translation>
    </message>
</context>
<context>
    <name>WRate</name>
    <message>
        <source>Speed</source>
        <translation>سرعة التشغيل</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>بحث</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>إغلاق البحث</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Captions on or off</source>
        <translation>تشغيل الترجمة النصية أو إيقافها</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>إعادة ضبط البرنامج</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>حدث خطأ %1 في قاعدة البيانات.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>لم ينتهِ الاختبار بعد.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>فهمت</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>زيادة سرعة التشغيل تزيد حمل المعالجة بالنسبة نفسها، وقد تسبب تقطّع التشغيل في الأجهزة ذات المعالج الضعيف.</translation>
    </message>
    <message>
        <source>Course Folder Refused %1.</source>
        <translation>تعذّر فتح هذه الدورة: موقع تخزينها «%1» ليس مجلدًا خاصًا بها (المسار فارغ أو نسبي، أو هو جذر القرص أو مجلد المنزل الخاص بك). اختر مجلدًا آخر عبر «تغيير موقع التخزين» في قائمة الدورة.</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>اختصارات لوحة المفاتيح</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>المسافة</translation>
    </message>
    <message>
        <source>Up / Down</source>
        <translation>أعلى / أسفل</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Play or pause</source>
        <translation>تشغيل أو إيقاف مؤقت</translation>
    </message>
    <message>
        <source>Left / Right</source>
        <translation>يسار / يمين</translation>
    </message>
    <message>
        <source>Back or forward 10 seconds</source>
        <translation>الرجوع أو التقدم ١٠ ثوانٍ</translation>
    </message>
    <message>
        <source>Volume up or down by 5%</source>
        <translation>رفع الصوت أو خفضه بمقدار ٥٪</translation>
    </message>
    <message>
        <source>Slower or faster</source>
        <translation>أبطأ أو أسرع</translation>
    </message>
    <message>
        <source>Full screen on or off (on the player)</source>
        <translation>ملء الشاشة أو الخروج منه (على المشغّل)</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>الخروج من ملء الشاشة</translation>
    </message>
    <message>
        <source>Tab / Shift+Tab</source>
        <translation>Tab / Shift+Tab</translation>
    </message>
    <message>
        <source>Next or previous button or row</source>
        <translation>الزر أو الصف التالي أو السابق</translation>
    </message>
    <message>
        <source>Row above or below (in the side panel)</source>
        <translation>الصف الأعلى أو الأسفل (في اللوحة الجانبية)</translation>
    </message>
    <message>
        <source>Enter or Space</source>
        <translation>Enter أو المسافة</translation>
    </message>
    <message>
        <source>Open the course, play the lesson or open the section (on a row)</source>
        <translation>فتح الدورة أو تشغيل الدرس أو فتح القسم (على صف)</translation>
    </message>
    <message>
        <source>F1 or ?</source>
        <translation>F1 أو ?</translation>
    </message>
    <message>
        <source>This list of keys</source>
        <translation>قائمة المفاتيح هذه</translation>
    </message>
    <message>
        <source>Next or previous lesson</source>
        <translation>الدرس التالي أو السابق</translation>
    </message>
</context>
</TS>
