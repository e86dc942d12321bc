<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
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
        <translation>زیرنویس هیچ درسی نیست (نامش را مانند نام درس بگذارید)</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>خوانده نمی‌شود</translation>
    </message>
    <message>
        <source>cannot be written</source>
        <translation>نوشته نمی‌شود</translation>
    </message>
    <message>
        <source>a text page larger than 8 MB</source>
        <translation>صفحهٔ متنی بزرگ‌تر از ۸ مگابایت</translation>
    </message>
    <message>
        <source>%1 cannot be moved into place: %2</source>
        <translation>فایل %1 در جای خود قرار نمی‌گیرد: %2</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>پوشهٔ %1 وجود ندارد</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>پوشهٔ %1 خوانده نمی‌شود</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>مسیر %1 پوشه نیست</translation>
    </message>
    <message>
        <source>%1 is the root or the home folder: choose the folder of one course</source>
        <translation>مسیر %1 ریشه یا پوشهٔ خانگی است: پوشهٔ یک دوره را انتخاب کنید</translation>
    </message>
    <message>
        <source>%1 is a course package: add it with &quot;add&quot;</source>
        <translation>پوشهٔ %1 بستهٔ دوره است: آن را با «افزودن دوره» اضافه کنید</translation>
    </message>
    <message>
        <source>%1 holds no lesson, page or file to import</source>
        <translation>پوشهٔ %1 هیچ درس، صفحه یا فایلی برای افزودن ندارد</translation>
    </message>
    <message>
        <source>%1 lies inside the folder being imported</source>
        <translation>پوشهٔ %1 درون پوشه‌ای است که افزوده می‌شود</translation>
    </message>
    <message>
        <source>%1 exists and is not a folder</source>
        <translation>مسیر %1 وجود دارد و پوشه نیست</translation>
    </message>
    <message>
        <source>%1 is not empty and holds no import of this folder</source>
        <translation>پوشهٔ %1 خالی نیست و افزودهٔ این پوشه در آن نیست</translation>
    </message>
    <message>
        <source>%1 cannot be made</source>
        <translation>پوشهٔ %1 ساخته نمی‌شود</translation>
    </message>
    <message>
        <source>the import record cannot be written in %1</source>
        <translation>سابقهٔ افزودن در %1 نوشته نمی‌شود</translation>
    </message>
    <message>
        <source>the library is not open</source>
        <translation>کتابخانه باز نیست</translation>
    </message>
    <message>
        <source>the library cannot be written: %1</source>
        <translation>در کتابخانه نوشته نمی‌شود: %1</translation>
    </message>
    <message>
        <source>Encoding %1 of %2: %3, %4</source>
        <translation>در حال تبدیل %1 از %2: %3، %4</translation>
    </message>
    <message>
        <source>Copying %1 of %2: %3, %4</source>
        <translation>در حال رونوشت %1 از %2: %3، %4</translation>
    </message>
    <message>
        <source>Reading %1 of %2: %3</source>
        <translation>در حال خواندن %1 از %2: %3</translation>
    </message>
    <message>
        <source>hidden</source>
        <translation>پنهان</translation>
    </message>
    <message>
        <source>the name cannot be read as a file name</source>
        <translation>نام به‌عنوان نام فایل خوانده نمی‌شود</translation>
    </message>
    <message>
        <source>the name holds a control character</source>
        <translation>نام نویسهٔ کنترلی دارد</translation>
    </message>
    <message>
        <source>the name is longer than 255 bytes</source>
        <translation>نام بلندتر از ۲۵۵ بایت است</translation>
    </message>
    <message>
        <source>a symbolic link to nothing</source>
        <translation>پیوند نمادینی که به جایی نمی‌رسد</translation>
    </message>
    <message>
        <source>a symbolic link leading out of the folder</source>
        <translation>پیوند نمادینی که به بیرون پوشه می‌رود</translation>
    </message>
    <message>
        <source>a symbolic link to a folder</source>
        <translation>پیوند نمادین به یک پوشه</translation>
    </message>
    <message>
        <source>not a plain file</source>
        <translation>فایل معمولی نیست</translation>
    </message>
    <message>
        <source>an empty file</source>
        <translation>فایل خالی</translation>
    </message>
    <message>
        <source>no decoder for %1</source>
        <translation>رمزگشایی برای %1 نیست</translation>
    </message>
    <message>
        <source>the %1 decoder does not open: %2</source>
        <translation>رمزگشای %1 باز نمی‌شود: %2</translation>
    </message>
    <message>
        <source>no H.264 encoder is installed</source>
        <translation>هیچ رمزگذار H.264 نصب نیست</translation>
    </message>
    <message>
        <source>the picture has no size</source>
        <translation>تصویر اندازه ندارد</translation>
    </message>
    <message>
        <source>the H.264 encoder does not open: %1</source>
        <translation>رمزگذار H.264 باز نمی‌شود: %1</translation>
    </message>
    <message>
        <source>no AAC encoder is installed</source>
        <translation>هیچ رمزگذار AAC نصب نیست</translation>
    </message>
    <message>
        <source>the AAC encoder does not open: %1</source>
        <translation>رمزگذار AAC باز نمی‌شود: %1</translation>
    </message>
    <message>
        <source>its media would be larger than 2 GB, more than a course media file can hold; split it into shorter parts</source>
        <translation>رسانهٔ آن بزرگ‌تر از ۲ گیگابایت می‌شود، بیش از گنجایش فایل رسانهٔ دوره؛ آن را به بخش‌های کوتاه‌تر تقسیم کنید</translation>
    </message>
    <message>
        <source>cannot be opened as media: %1</source>
        <translation>به‌عنوان رسانه باز نمی‌شود: %1</translation>
    </message>
    <message>
        <source>cannot be read as media: %1</source>
        <translation>به‌عنوان رسانه خوانده نمی‌شود: %1</translation>
    </message>
    <message>
        <source>holds neither sound nor picture</source>
        <translation>نه صدا دارد نه تصویر</translation>
    </message>
    <message>
        <source>cannot be encoded: %1</source>
        <translation>تبدیل نمی‌شود: %1</translation>
    </message>
    <message>
        <source>breaks off while reading: %1</source>
        <translation>در میانهٔ خواندن قطع می‌شود: %1</translation>
    </message>
    <message>
        <source>holds no sound that can be read</source>
        <translation>صدای خواندنی ندارد</translation>
    </message>
    <message>
        <source>holds no picture that can be read</source>
        <translation>تصویر خواندنی ندارد</translation>
    </message>
    <message>
        <source>has too many sound packets</source>
        <translation>بسته‌های صدای آن بیش از اندازه است</translation>
    </message>
    <message>
        <source>does not fit a course media file: %1</source>
        <translation>در فایل رسانهٔ دوره نمی‌گنجد: %1</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>فایل %1 نوشته نمی‌شود: %2</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>Retry</source>
        <translation>تلاش دوباره</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>دریافت دوباره</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>رفتن به آزمون</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>دریافت نسخه جدید</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>راهنمای خطای شبکه</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>راهنمای خطا</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>نسخه جدید برنامه در دسترس است.</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>هنگام ارتباط با سرور خطای شبکه %1 رخ داد.</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>خطای %1 در پخش صدا.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>شما آزمون پیش‌نیاز این بخش را نگذرانده‌اید.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هنگام باز کردن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>هنگام خواندن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هنگام نوشتن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>دست‌کم %2 مگابایت از فضای درایو %1 را آزاد کنید.</translation>
    </message>
    <message>
        <source>File Parse.</source>
        <translation>هنگام پردازش فایل خطایی رخ داد؛ اگر دوباره تکرار شد، فایل را حذف کنید و دوباره دریافت کنید.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>این نسخه از برنامه دیگر پشتیبانی نمی‌شود، لطفاً نسخه جدید را دریافت و نصب کنید.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>این فایل بارگذاری نشده یا ناشر آن را از سرور حذف کرده است.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>پخش این فایل به نسخه جدیدتری از برنامه نیاز دارد.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>این فایل هنوز به طور کامل بارگذاری نشده است.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>هنگام پخش فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>خطای ناشناخته %1-%2 رخ داد.</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>شروع آزمون</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>پایان آزمون</translation>
    </message>
    <message>
        <source>› This exam has no questions.</source>
        <translation>› این آزمون سوالی ندارد.</translation>
    </message>
    <message>
        <source>› This exam&apos;s identifier is not valid: it cannot be held.</source>
        <translation>› شناسه این آزمون معتبر نیست و آزمون برگزار نمی‌شود.</translation>
    </message>
    <message>
        <source>› This exam has more than 255 questions: it cannot be held.</source>
        <translation>› این آزمون بیش از 255 سوال دارد و برگزار نمی‌شود.</translation>
    </message>
    <message>
        <source>› The identifier of question %1 is not valid: the exam cannot be held.</source>
        <translation>› شناسه سوال %1 معتبر نیست و آزمون برگزار نمی‌شود.</translation>
    </message>
    <message numerus="yes">
        <source>%n question(s) are not answered. End the exam?</source>
        <translation>
            <numerusform>%n سوال بی‌پاسخ مانده است. آزمون پایان یابد؟</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n دقیقه</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n ساعت</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n روز</numerusform>
        </translation>
    </message>
    <message>
        <source>Passed</source>
        <translation>گذرانده شده</translation>
    </message>
    <message>
        <source>Needed for the lessons after it</source>
        <translation>پیش نیاز مطالب بعدی</translation>
    </message>
    <message>
        <source>Pass mark: %1%</source>
        <translation>حداقل درصد صحیح: %1</translation>
    </message>
    <message numerus="yes">
        <source>Exam time: %n minute(s)</source>
        <translation>
            <numerusform>مدت آزمون: %n دقیقه</numerusform>
        </translation>
    </message>
    <message>
        <source>Retake after: %1</source>
        <translation>شرکت مجدد: %1</translation>
    </message>
    <message numerus="yes">
        <source>› You answered %1 of %n question(s) correctly and reached the pass mark.</source>
        <translation>
            <numerusform>› پاسخ صحیح به %1 از %n سوال، حداقل نمره کسب شد.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>› You answered %1 of %n question(s) correctly and did not reach the pass mark.</source>
        <translation>
            <numerusform>› پاسخ صحیح به %1 از %n سوال، حداقل نمره کسب نشد.</numerusform>
        </translation>
    </message>
    <message>
        <source>› The course service could not be reached.</source>
        <translation>› ارتباط با سرور برقرار نشد.</translation>
    </message>
    <message>
        <source>› The exam time is over.</source>
        <translation>› زمان آزمون پایان یافت.</translation>
    </message>
    <message>
        <source>› You can retake the exam in: %1</source>
        <translation>› شرکت مجدد در آزمون پس از: %1</translation>
    </message>
    <message>
        <source>Back to the Exam</source>
        <translation>بازگشت به آزمون</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>راهنمای شبکه</translation>
    </message>
</context>
<context>
    <name>Progress</name>
    <message>
        <source>Not started</source>
        <translation>شروع نشده</translation>
    </message>
    <message>
        <source>In progress, %1</source>
        <translation>در حال یادگیری، %1</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>تکمیل شده</translation>
    </message>
    <message>
        <source>Passed</source>
        <translation>قبول شده</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>قفل</translation>
    </message>
    <message>
        <source>%1 of %2 done</source>
        <translation>%1 از %2 انجام شده</translation>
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
        <translation>پایگاه داده برنامه باز نشد.</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>بستن برنامه</translation>
    </message>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>خطای %1 هنگام دریافت از %2</translation>
    </message>
    <message>
        <source>Cannot reach the download servers. Trying again in %1 s (attempt %2).</source>
        <translation>دسترسی به سرورهای دانلود ممکن نیست. تلاش دوباره تا %1 ثانیه دیگر (تلاش %2).</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>فهرست دوره‌ها</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>دریافت‌های زمان‌بندی‌شده</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>افزودن دوره</translation>
    </message>
    <message>
        <source>Add Course Failed %1.</source>
        <translation>دوره افزوده نشد: %1</translation>
    </message>
    <message>
        <source>No Courses Yet.</source>
        <translation>کتابخانهٔ شما هنوز دوره‌ای ندارد. پوشهٔ بستهٔ یک دوره را با «افزودن دوره» در پایین اضافه کنید، یا آن را روی این پنجره رها کنید.</translation>
    </message>
    <message>
        <source>Add Folder as Course</source>
        <translation>افزودن پوشه به‌عنوان دوره</translation>
    </message>
    <message>
        <source>Some files were skipped:%1</source>
        <translation>برخی فایل‌ها کنار گذاشته شدند:%1</translation>
    </message>
    <message>
        <source>%1 is being imported already</source>
        <translation>پوشهٔ %1 هم‌اکنون در حال افزودن است</translation>
    </message>
    <message>
        <source>the folder it was imported from is not known</source>
        <translation>پوشه‌ای که دوره از آن افزوده شده بود معلوم نیست</translation>
    </message>
    <message>
        <source>The import of %1 stopped before its end and cannot be finished: %2. The lessons imported before it stopped stay in the course.</source>
        <translation>افزودن %1 پیش از پایانش متوقف شد و نمی‌توان آن را به پایان رساند: %2. درس‌هایی که پیش از توقف افزوده شده بودند در دوره می‌مانند.</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>فهرست دریافت</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>بازنشانی خطاها</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>توقف/دریافت</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>راهنمای دریافت</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;b&gt;هیچ فایلی به فهرست دریافت اضافه نشده است.&lt;/b&gt;&lt;br/&gt;برای افزودن فایل به فهرست دریافت، روی آن راست‌کلیک کنید و «افزودن به فهرست دریافت» را انتخاب کنید.</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;b&gt;دریافت زمان‌بندی‌شده غیرفعال است.&lt;/b&gt;&lt;br/&gt;برای فعال کردن آن، ساعت شروع و پایان دریافت را در تنظیمات برنامه تعیین کنید.</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Large</source>
        <translation>بزرگ</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>متوسط</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>کوچک</translation>
    </message>
    <message>
        <source>Caption Size</source>
        <translation>اندازهٔ زیرنویس</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>راهنمای تنظیمات</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>تنظیمات عمومی</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>زبان</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>ادامه پخش از آخرین موقعیت هنگام شروع ویدیو</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>توقف و ادامه پخش با تغییر تمرکز پنجره</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>دریافت شبانه</translation>
    </message>
    <message>
        <source>From</source>
        <translation>از</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>تا</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>برنامه باید در این بازه زمانی باز باشد.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>تنظیمات شبکه</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>حافظه میانی</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>دریافت فایل کم‌پیچیدگی</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>تنظیمات ویدیو</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>نمایش ویدیو با پردازنده گرافیکی</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>کیفیت</translation>
    </message>
    <message>
        <source>High</source>
        <translation>بالا</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>پایین</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>تنظیمات صدا</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>خروجی</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>نوع نمونه</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>نرخ نمونه‌برداری</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>صدای تک‌کاناله</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>تقویت صدا</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>بازنشانی پایگاه داده برنامه</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>زبان جدید پس از راه‌اندازی دوباره برنامه اعمال می‌شود. اکنون دوباره راه‌اندازی شود؟</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>بعداً</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>راه‌اندازی دوباره</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>آیا می‌خواهید برنامه را بازنشانی کنید؟ فایل‌های دوره‌ها روی دیسک باقی می‌مانند.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>خاموش</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>خودکار</translation>
    </message>
    <message>
        <source>Default Output Device</source>
        <translation>دستگاه خروجی پیش‌فرض</translation>
    </message>
    <message>
        <source>Play Next Lesson</source>
        <translation>پخش خودکار درس بعدی</translation>
    </message>
</context>
<context>
    <name>WCaption</name>
    <message>
        <source>Captions</source>
        <translation>زیرنویس</translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Importing…</source>
        <translation>در حال افزودن…</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>صفحه پشتیبانی بسته</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>نمایش محل ذخیره</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>تغییر محل ذخیره</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>حذف فایل‌ها</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>حذف دوره</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>کپی</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>انتخاب محل جدید</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>آیا از حذف فایل‌های %1 اطمینان دارید؟</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>حذف دوره فایل‌های آن را حذف نمی‌کند. آیا از حذف %1 اطمینان دارید؟</translation>
    </message>
    <message>
        <source>Files Not Deleted %1.</source>
        <translation>هیچ فایلی حذف نشد: «%1» پوشه‌ای مخصوص این دوره نیست (مسیر خالی یا نسبی است، یا ریشه دیسک یا پوشه خانگی شماست).</translation>
    </message>
    <message>
        <source>Delete Files Scope.</source>
        <translation>فقط فایل‌های ویدیو و صوت این دوره و پوشه data آن حذف می‌شوند. خود پوشه تنها وقتی حذف می‌شود که چیز دیگری در آن نمانده باشد.</translation>
    </message>
    <message>
        <source>Rescan Folder</source>
        <translation>بررسی دوبارهٔ پوشه</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>حذف از فهرست دریافت</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>فضای کافی برای ذخیره فایل روی دیسک نبود.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هنگام باز کردن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هنگام نوشتن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>Course Missing.</source>
        <translation>دوره‌ی این فایل دیگر در کتابخانه نیست.</translation>
    </message>
    <message>
        <source>File Stalled.</source>
        <translation>سرورهای دانلود باقی فایل را نفرستادند.</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Captions</source>
        <translation>زیرنویس</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>پخش/توقف</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>باز کردن نوار کناری</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>موقعیت پخش</translation>
    </message>
    <message>
        <source>Close Sidebar</source>
        <translation>بستن نوار کناری</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 ثانیه</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>قبلی</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>بعدی</translation>
    </message>
    <message>
        <source>Next: %1</source>
        <translation>بعدی: %1</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>بی‌صدا/با صدا</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>میزان صدا</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>همیشه رو</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>کوچک کردن</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>بزرگ کردن</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>اندازه عادی</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>تمام صفحه</translation>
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
        <translation>در حال افزودن %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Cancel Import</source>
        <translation>انصراف از افزودن</translation>
    </message>
    <message>
        <source>Import Progress</source>
        <translation>پیشرفت افزودن</translation>
    </message>
    <message>
        <source>Reading the folder</source>
        <translation>در حال خواندن پوشه</translation>
    </message>
    <message>
        <source>Cancelling</source>
        <translation>در حال انصراف</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>نمایش/پنهان کردن نوار کناری</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>افزودن به فهرست دریافت</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>حذف فایل</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>آیا از حذف فایل‌های %1 اطمینان دارید؟</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>بازگشت به دوره‌ها</translation>
    </message>
</context>
<context>
    <name>WRate</name>
    <message>
        <source>Speed</source>
        <translation>سرعت پخش</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>جستجو</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>بستن جستجو</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Captions on or off</source>
        <translation>روشن یا خاموش کردن زیرنویس</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>بازنشانی برنامه</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>خطای %1 در پایگاه داده رخ داد.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>آزمون هنوز تمام نشده است.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>متوجه شدم</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>افزایش سرعت پخش، بار پردازشی را به همان نسبت بالا می‌برد و در دستگاه‌هایی با پردازنده ضعیف ممکن است باعث وقفه در پخش شود.</translation>
    </message>
    <message>
        <source>Course Folder Refused %1.</source>
        <translation>این دوره باز نمی‌شود: محل ذخیره آن، «%1»، پوشه‌ای مخصوص این دوره نیست (مسیر خالی یا نسبی است، یا ریشه دیسک یا پوشه خانگی شماست). با «تغییر محل ذخیره» در منوی دوره پوشه دیگری انتخاب کنید.</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>میان‌برهای صفحه‌کلید</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>فاصله</translation>
    </message>
    <message>
        <source>Up / Down</source>
        <translation>بالا / پایین</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Play or pause</source>
        <translation>پخش یا مکث</translation>
    </message>
    <message>
        <source>Left / Right</source>
        <translation>چپ / راست</translation>
    </message>
    <message>
        <source>Back or forward 10 seconds</source>
        <translation>۱۰ ثانیه عقب یا جلو</translation>
    </message>
    <message>
        <source>Volume up or down by 5%</source>
        <translation>بلندتر یا آهسته‌تر به اندازهٔ ۵٪</translation>
    </message>
    <message>
        <source>Slower or faster</source>
        <translation>آهسته‌تر یا تندتر</translation>
    </message>
    <message>
        <source>Full screen on or off (on the player)</source>
        <translation>تمام‌صفحه یا خروج از آن (روی پخش‌کننده)</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>خروج از تمام‌صفحه</translation>
    </message>
    <message>
        <source>Tab / Shift+Tab</source>
        <translation>Tab / Shift+Tab</translation>
    </message>
    <message>
        <source>Next or previous button or row</source>
        <translation>دکمه یا ردیف بعدی یا قبلی</translation>
    </message>
    <message>
        <source>Row above or below (in the side panel)</source>
        <translation>ردیف بالا یا پایین (در نوار کناری)</translation>
    </message>
    <message>
        <source>Enter or Space</source>
        <translation>Enter یا فاصله</translation>
    </message>
    <message>
        <source>Open the course, play the lesson or open the section (on a row)</source>
        <translation>باز کردن دوره، پخش درس یا باز کردن بخش (روی ردیف)</translation>
    </message>
    <message>
        <source>F1 or ?</source>
        <translation>F1 یا ?</translation>
    </message>
    <message>
        <source>This list of keys</source>
        <translation>همین فهرست کلیدها</translation>
    </message>
    <message>
        <source>Next or previous lesson</source>
        <translation>درس بعدی یا قبلی</translation>
    </message>
</context>
</TS>
