#pragma once

#include <QLatin1String>
#include <QString>
#include <QStyle>
#include <QToolButton>
#include <QWidget>

// A flat named tool button of the query windows' bars: the style's `icon`, or `text` in its place when given.
inline QToolButton* queryToolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                                    const QString& text = {})
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    if (text.isEmpty())
        button->setIcon(parent->style()->standardIcon(icon));
    else
        button->setText(text);
    button->setAutoRaise(true);
    return button;
}
