// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TIMAGEACCESSIBLE_H
#define TIMAGEACCESSIBLE_H

#include <QAccessibleWidget>

class TImage;

// What accessibility tools (screen readers, through AT-SPI or UI
// Automation) see of a picture control: a picture that acts on a click is a
// button, named as its accessible name says (the icon's tooltip, which tells
// what is chosen), and pressed through the tool as by a click. A picture
// that only shows, as the handheld's body does, stays what Qt makes of any
// widget.
class TImageAccessible : public QAccessibleWidget
{
public:
    explicit TImageAccessible(TImage *image);

    // The factory Qt asks for the interface of every object it is asked
    // about; answers for picture controls only. Installed once, by the
    // first picture control made.
    static QAccessibleInterface *factory(const QString &className, QObject *object);
    static void install();

    // Read afresh at each asking, as the control may become a button after
    // it was first asked about.
    QAccessible::Role role() const override;
    // Qt's own actions (such as focusing) and, for a button, Press.
    QStringList actionNames() const override;
    // Press clicks the button; the click comes from the event loop, so the
    // tool that asked is answered first, also when the click opens a dialog
    // that waits for the user.
    void doAction(const QString &actionName) override;

private:
    TImage *image() const;
};

#endif
