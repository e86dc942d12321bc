#include "player/WQuestion.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace {

// A picture of the exam data: a plain file name in the data folder, never a path
// that leads elsewhere.
QString PicturePath(const QDir& folder, const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return {};
    return folder.filePath(name);
}

} // namespace

QString ExamPlainText(const QString& html) {
    return QTextDocumentFragment::fromHtml(html).toPlainText().trimmed();
}

LImage::LImage(const QPixmap& pixmap, QWidget* parent)
    : QLabel(parent), pictureWidth(pixmap.width()), pictureHeight(pixmap.height()) {
    setObjectName(QStringLiteral("image"));
    setScaledContents(true);
    setMinimumSize(1, 1);
    setPixmap(pixmap);
}

void LImage::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (pictureWidth > 0) setFixedHeight(event->size().width() * pictureHeight / pictureWidth);
}

WQuestion::WQuestion(int number, const ExamQuestion& question, const QDir& folder,
                     const std::function<int(int highest)>& random, QWidget* parent)
    : QWidget(parent), id(question.id), group(new QButtonGroup(this)), box(new QGroupBox(this)),
      text(new QLabel(this)), cells(ShuffleCells(random)) {
    setObjectName(QStringLiteral("question"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->setSpacing(15);

    const QString html = QuestionHtml(number, question.text);
    const QString plain = ExamPlainText(html);
    text->setWordWrap(true);
    text->setText(html);
    text->setAccessibleName(plain);
    setAccessibleName(plain);
    layout->addWidget(text);

    const QString path = PicturePath(folder, question.picture);
    if (!question.picture.isEmpty()) {
        picture = new LImage(path.isEmpty() ? QPixmap() : QPixmap(path), this);
        layout->addWidget(picture, 0, Qt::AlignCenter);
    }

    box->setObjectName(QStringLiteral("answers"));
    box->setAccessibleName(plain);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    const int shown = std::min<int>(question.options.size(), kExamCells);
    for (int k = 0; k < shown; ++k) {
        const QString option = OptionHtml(question.options.at(k));
        auto* cell = new QWidget(box);
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        auto* button = new QRadioButton(cell);
        button->setFixedWidth(20);
        button->setAccessibleName(ExamPlainText(option));
        button->setAccessibleDescription(plain);
        auto* label = new QLabel(option, cell);
        label->setWordWrap(true);
        label->setAccessibleName(ExamPlainText(option));
        if (k == 0) label->setObjectName(QStringLiteral("answer"));
        // A click on the label chooses the option, as on its button.
        label->installEventFilter(this);
        row->addWidget(button);
        row->addWidget(label, 1);
        group->addButton(button, k);
        const int c = cells[size_t(k)];
        grid->addWidget(cell, c / 2, c % 2);
        options << button;
        labels << label;
    }
    layout->addWidget(box);
}

int WQuestion::Chosen() const {
    return group->checkedId();
}

void WQuestion::Clear() {
    // An exclusive group keeps one button checked: it lets go while it is cleared.
    group->setExclusive(false);
    for (QRadioButton* b : options)
        b->setChecked(false);
    group->setExclusive(true);
}

QRadioButton* WQuestion::Option(int k) const {
    return k >= 0 && k < options.size() ? options.at(k) : nullptr;
}

QLabel* WQuestion::OptionLabel(int k) const {
    return k >= 0 && k < labels.size() ? labels.at(k) : nullptr;
}

bool WQuestion::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const int k = labels.indexOf(static_cast<QLabel*>(watched));
        if (k >= 0 && options.at(k)->isEnabled()) {
            options.at(k)->setChecked(true);
            options.at(k)->setFocus(Qt::MouseFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
