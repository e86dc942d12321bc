#include "player/WQuestion.h"

#include "player/MText.h"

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
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A picture of the exam data: a plain file name in the data folder, never a path
// that leads elsewhere, and read only as the text page reads its pictures.
QString QuestionPicture(const QString& folder, const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return {};
    return ConfinedPicture(folder, QUrl::fromLocalFile(QDir(folder).filePath(name)));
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
    // The page's style sheet draws the dotted line above each question after the
    // first: a plain widget paints no styled background or border without this.
    setAttribute(Qt::WA_StyledBackground);
    const QString base = QDir::cleanPath(folder.absolutePath());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->setSpacing(15);

    // The question reads in its page's direction (inherited from the parent), and
    // its texts keep to the reading side whatever language they are written in.
    const bool ltr = layoutDirection() == Qt::LeftToRight;
    const Qt::Alignment side = Qt::AlignAbsolute | (ltr ? Qt::AlignLeft : Qt::AlignRight);
    // Pictures in the texts come from the data folder only, as on the text page.
    const QString html = ConfineRichText(QuestionHtml(number, question.text, ltr), base);
    const QString plain = ExamPlainText(html);
    text->setWordWrap(true);
    text->setAlignment(side | Qt::AlignTop);
    text->setText(html);
    text->setAccessibleName(plain);
    setAccessibleName(plain);
    layout->addWidget(text);

    const QString path = QuestionPicture(base, question.picture);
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
    // The first four options: the right one (the first) is always among them.
    const int shown = ShownOptions(question.options.size());
    for (int k = 0; k < shown; ++k) {
        const QString option = ConfineRichText(OptionHtml(question.options.at(k)), base);
        auto* cell = new QWidget(box);
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        auto* button = new QRadioButton(cell);
        button->setFixedWidth(20);
        button->setAccessibleName(ExamPlainText(option));
        button->setAccessibleDescription(plain);
        auto* label = new QLabel(option, cell);
        label->setWordWrap(true);
        // The answer's words start right beside its own button, never at the far
        // side of the cell, next to the neighbouring cell's button.
        label->setAlignment(side | Qt::AlignVCenter);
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
