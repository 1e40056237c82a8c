// What every on-screen key of a form must be at any desktop font: whole inside the form, its
// caption's text fitting it, and lying over no other key.
#pragma once

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPushButton>
#include <QTextLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace forms_check {

inline int captionLineHeight(const QFont &font, const QString &caption)
{
    QTextLayout layout(caption.isEmpty() ? QStringLiteral(" ") : caption, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return static_cast<int>(std::ceil(line.height()));
}

inline void ExpectKeysWhole(const QWidget &form)
{
    const QList<QPushButton *> keys = form.findChildren<QPushButton *>();
    for (const QPushButton *key : keys) {
        if (!key->isVisibleTo(&form))
            continue;
        SCOPED_TRACE(key->objectName().toStdString());
        const QRect place(key->mapTo(&form, QPoint(0, 0)), key->size());
        EXPECT_TRUE(form.rect().contains(place)) << "the key reaches past the form";
        const QFontMetrics metrics(key->font());
        const QString caption = QString(key->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
        EXPECT_GE(key->width(), metrics.horizontalAdvance(caption) + 8) << "the caption is cut across";
        // A Chinese caption is drawn in a fallback font whose line is taller than the key font's
        // own: the line as laid out, in whatever fonts draw it.
        EXPECT_GE(key->height(), captionLineHeight(key->font(), caption) + 4) << "the caption is cut at its foot";
        for (const QPushButton *other : keys) {
            if (other == key || !other->isVisibleTo(&form) || other->parentWidget() != key->parentWidget())
                continue;
            EXPECT_FALSE(key->geometry().intersects(other->geometry())) << "lies over " << other->objectName().toStdString();
        }
    }
}

// Point sizes a Debian desktop gives its interface font, from the default to a 2x scaling.
inline constexpr int kDesktopPointSizes[] = {9, 11, 14, 20};

// Runs check with the application font at each desktop size in turn, then gives the font back.
template <typename Check>
void AtEachDesktopFont(Check check)
{
    const QFont before = QApplication::font();
    for (const int points : kDesktopPointSizes) {
        SCOPED_TRACE(points);
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);
        check();
    }
    QApplication::setFont(before);
}

} // namespace forms_check
