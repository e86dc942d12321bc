/*
 * Splits a style sheet into selectors with their declarations and works out which text colour lies
 * on which background. StyleTextPairs parses the whole sheet before it judges a rule, since a rule
 * may need a colour set by another one: the background of an enclosing selector, or the text
 * colour of the element without its state. A colour read from the sheet enters a pair only when
 * ReadColour finds it solid. ContrastRatio is independent of the parsing and can be applied to the
 * pairs.
 */
#include "app/StyleContrast.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

double ContrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        // Undoes the sRGB curve for a channel of 0 to 1; the straight piece near black replaces
        // the power curve there.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Taking max and min makes the order of the arguments irrelevant. The 0.05 keeps black from
    // dividing by zero: white on black gives 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

struct SheetRule {
    QString selector;
    QHash<QString, QString> values; // property (lower case) -> value
};

// One rule per selector of a comma list; a sheet without braces is one rule for "*".
QList<SheetRule> ParseSheet(const QString& sheet) {
    QList<SheetRule> rules;
    const auto declarations = [](const QString& body) {
        QHash<QString, QString> values;
        for (const QString& part : body.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const int colon = part.indexOf(QLatin1Char(':'));
            // Splits at the first colon only, so a value such as url(:/a.png) stays whole. A part
            // without a colon or without a property name is dropped, and a repeated property keeps
            // its last value.
            if (colon > 0) values.insert(part.left(colon).trimmed().toLower(), part.mid(colon + 1).trimmed());
        }
        return values;
    };
    if (!sheet.contains(QLatin1Char('{'))) {
        rules.append({QStringLiteral("*"), declarations(sheet)});
        return rules;
    }
    auto it = QRegularExpression(QStringLiteral("([^{}]+)\\{([^{}]*)\\}")).globalMatch(sheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QHash<QString, QString> values = declarations(m.captured(2));
        // "a, b {...}" becomes two rules with the same values. simplified() turns line breaks and
        // runs of spaces into one space, which the exact comparison in find relies on.
        for (const QString& selector : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            rules.append({selector.simplified(), values});
    }
    return rules;
}

// None means the property is absent, which lets a caller look elsewhere; Clear means it is set but
// shows what lies beneath.
enum class Paint { None, Clear, Solid, Unknown };

// A colour value: a solid colour, clear (transparent or none), or one this rule
// cannot judge (a gradient or a translucent colour over whatever lies beneath).
Paint ReadColour(const QString& value, QColor* colour) {
    if (value.isEmpty()) return Paint::None;
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("transparent") || v == QLatin1String("none")) return Paint::Clear;
    // Every function notation ends here, so rgb(0, 0, 0) counts as unknown just as a gradient
    // does.
    if (v.contains(QLatin1Char('('))) return Paint::Unknown;
    // Only the first word is read as the colour: "#000 no-repeat" gives #000. `colour` is written
    // only when the result is Solid.
    const QColor c(v.section(QLatin1Char(' '), 0, 0));
    if (!c.isValid()) return Paint::Unknown;
    *colour = c;
    return Paint::Solid;
}

Paint RuleBackground(const SheetRule& rule, QColor* colour) {
    // background-color wins over background wherever each stands in the rule; even a transparent
    // one stops the search.
    const Paint paint = ReadColour(rule.values.value(QStringLiteral("background-color")), colour);
    return paint != Paint::None ? paint : ReadColour(rule.values.value(QStringLiteral("background")), colour);
}

} // namespace

QList<StyleTextPair> StyleTextPairs(const QString& sheet, const QColor& ground) {
    const QList<SheetRule> rules = ParseSheet(sheet);
    const auto find = [&rules](const QString& selector) -> const SheetRule* {
        for (const SheetRule& rule : rules)
            if (rule.selector == selector) return &rule;
        return nullptr;
    };
    // The solid background of the nearest enclosing selector with one, else the ground.
    const auto enclosing = [&](const QString& selector) {
        // Drops one step from the right per round and looks up what remains: "#a > #b QLabel"
        // tries "#a > #b", then "#a". An enclosing rule counts only if its selector is written
        // exactly like that.
        QStringList parts = selector.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        while (parts.size() > 1) {
            parts.removeLast();
            while (!parts.isEmpty() && parts.last() == QLatin1String(">")) parts.removeLast();
            QColor colour;
            if (const SheetRule* rule = find(parts.join(QLatin1Char(' '))); rule && RuleBackground(*rule, &colour) == Paint::Solid)
                return colour;
        }
        return ground;
    };
    QList<StyleTextPair> pairs;
    for (const SheetRule& rule : rules) {
        QColor text, background;
        const Paint textPaint = ReadColour(rule.values.value(QStringLiteral("color")), &text);
        Paint backPaint = RuleBackground(rule, &background);
        if (textPaint == Paint::Solid) {
            if (backPaint == Paint::None || backPaint == Paint::Clear) background = enclosing(rule.selector);
            // A text over an unknown background gives no pair, as there is no single colour to
            // compare with.
            if (backPaint != Paint::Unknown) pairs.append({rule.selector, text, background});
        } else if (textPaint == Paint::None && backPaint == Paint::Solid) {
            // A state's or an item's background under the text colour of the element
            // (":selected", ":hover", "::item"); parts that carry no text (indicators,
            // handles, arrows) are none of the element's text.
            static const QStringList kNoText = {
                QStringLiteral("indicator"), QStringLiteral("handle"),    QStringLiteral("groove"),
                QStringLiteral("drop-down"), QStringLiteral("down-arrow"), QStringLiteral("up-arrow"),
                QStringLiteral("add-page"),  QStringLiteral("sub-page"),   QStringLiteral("add-line"),
                QStringLiteral("sub-line"),  QStringLiteral("chunk")};
            QString base = rule.selector;
            // Only the last step of the selector loses its states; those of an enclosing element,
            // as in "#a:hover QLabel", stay.
            const int space = base.lastIndexOf(QLatin1Char(' '));
            // Strips one state or part per round until a rule with a solid text colour turns up:
            // "QListView::item:selected" tries "QListView::item", then "QListView". An index of 0
            // means there is no element name before the colon, so ":hover" alone ends the loop.
            while (base.indexOf(QLatin1Char(':'), space + 1) > 0) {
                const int colon = base.lastIndexOf(QLatin1Char(':'));
                // Tested on each round, so "QSlider::handle:hover" first loses "hover" and then
                // stops at "handle" before reaching "QSlider".
                if (kNoText.contains(base.mid(colon + 1))) break;
                base.truncate(colon);
                while (base.endsWith(QLatin1Char(':'))) base.chop(1);
                if (const SheetRule* plain = find(base);
                    plain && ReadColour(plain->values.value(QStringLiteral("color")), &text) == Paint::Solid) {
                    pairs.append({rule.selector, text, background});
                    break;
                }
            }
        }
        // Checked apart from the branches above, so one rule can add two pairs. A selection with
        // only one of its colours solid adds none.
        QColor selectedText, selectedBack;
        if (ReadColour(rule.values.value(QStringLiteral("selection-color")), &selectedText) == Paint::Solid &&
            ReadColour(rule.values.value(QStringLiteral("selection-background-color")), &selectedBack) == Paint::Solid)
            pairs.append({rule.selector + QStringLiteral(" (selected)"), selectedText, selectedBack});
    }
    return pairs;
}
