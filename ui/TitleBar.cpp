// SPDX-License-Identifier: GPL-3.0-or-later
#include "TitleBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

TitleBar::TitleBar(QWidget *window)
    : QWidget(window)
    , m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("TitleBar"));
    // In the colours of a selection, as the classic caption of an active
    // window; the title in bold, like the window managers' own.
    setAutoFillBackground(true);
    QPalette caption = palette();
    caption.setColor(QPalette::Window, caption.color(QPalette::Highlight));
    caption.setColor(QPalette::WindowText, caption.color(QPalette::HighlightedText));
    setPalette(caption);

    auto *title = new QLabel(window->windowTitle(), this);
    title->setObjectName(QStringLiteral("Title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);

    m_close->setObjectName(QStringLiteral("CloseButton"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setToolTip(tr("Close"));
    m_close->setAccessibleName(tr("Close"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 2, 2);
    // As wide as the button on the left too, so the title stays centred.
    row->addSpacing(m_close->sizeHint().width());
    row->addWidget(title, 1);
    row->addWidget(m_close);
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}
