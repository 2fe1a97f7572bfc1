// SPDX-License-Identifier: GPL-3.0-or-later
#include "TImageAccessible.h"

#include "TImage.h"

// Gives Qt an accessibility interface for each picture control and lets a button be pressed
// through it. install() registers factory(), which wraps a TImage when Qt asks. Role and actions
// then follow the control's current button state, and what isn't a button's falls to
// QAccessibleWidget.
TImageAccessible::TImageAccessible(TImage *image)
    : QAccessibleWidget(image)
{}

QAccessibleInterface *TImageAccessible::factory(const QString &className, QObject *object)
{
    // Qt asks with every class of the object in turn, the most derived first.
    auto *image = qobject_cast<TImage *>(object);
    // A class derived from TImage is declined under its own name and answered when Qt reaches
    // TImage.
    if (className != QLatin1String(TImage::staticMetaObject.className()) || !image)
        return nullptr;
    return new TImageAccessible(image);
}

void TImageAccessible::install()
{
    // A static's initialiser runs once, so every TImage constructor may call this.
    static const bool installed = [] {
        QAccessible::installFactory(&TImageAccessible::factory);
        return true;
    }();
    Q_UNUSED(installed);
}

TImage *TImageAccessible::image() const
{
    // The cast holds because the constructor takes only a TImage.
    return static_cast<TImage *>(widget());
}

QAccessible::Role TImageAccessible::role() const
{
    return image()->isButton() ? QAccessible::Button : QAccessibleWidget::role();
}

QStringList TImageAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (image()->isButton())
        names.prepend(pressAction());
    return names;
}

void TImageAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction() && image()->isButton())
        QMetaObject::invokeMethod(image(), &TImage::clicked, Qt::QueuedConnection);
    else
        QAccessibleWidget::doAction(actionName);
}
