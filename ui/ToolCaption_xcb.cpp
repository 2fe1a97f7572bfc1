// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolCaption.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

// The Motif window manager hints, which X11 window managers still read.
enum : std::uint32_t {
    HintsFunctions = 1,
    HintsDecorations = 2,
    FunctionMove = 4,
    DecorationBorder = 2,
    DecorationTitle = 8,
};

}  // namespace

// Qt writes these hints from the window flags when it creates the window,
// and always allows resizing there; ours replace them. Wayland has no such
// hints: there the fixed size keeps the compositor from offering to resize
// or maximise, and Qt's own title bar draws only the buttons the flags ask for.
void askForToolCaption(QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || QGuiApplication::platformName() != QLatin1String("xcb")
        || !window->windowHandle())
        return;
    static const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return;
    const std::uint32_t hints[5] = {HintsFunctions | HintsDecorations, FunctionMove,
                                    DecorationBorder | DecorationTitle, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()),
                        atom->atom, atom->atom, 32, 5, hints);
    std::free(atom);
}
