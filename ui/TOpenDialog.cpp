// SPDX-License-Identifier: GPL-3.0-or-later
#include "TOpenDialog.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>
#include <QStyle>

#include "ScreenPlacement.h"

TOpenDialog::TOpenDialog(QWidget *parent)
    : QObject(parent)
    , m_parent(parent)
{}

// Started from a menu, the program works in a folder of its own that holds
// no videos; the command on PATH then names the user's videos folder, where
// the first showing opens instead.
void TOpenDialog::openInFirstFolder(QFileDialog &dialog)
{
    const QString folder = qEnvironmentVariable("VEXOR_OPEN_FOLDER");
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        dialog.setDirectory(folder);
}

bool TOpenDialog::Execute()
{
    // A fresh dialog each time, as the system's own one is, opened where the
    // last chosen file lies, with that file selected.
    QFileDialog dialog(m_parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);
    else if (!m_shownOnce)
        openInFirstFolder(dialog);
    m_shownOnce = true;
    m_dialog = &dialog;
    // Qt would centre the dialog at the size it likes, which on a small or
    // scaled screen runs off it. Placed and sized here, it stays so.
    m_wanted = dialog.size();
    m_frameKnown = false;
    const int titleBar = dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
    m_frame = QMargins(0, titleBar, 0, 0);
    placeOverParent(dialog, m_frame);
    dialog.installEventFilter(this);
    const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    m_dialog = nullptr;
    if (confirmed)
        m_fileName = dialog.selectedFiles().constFirst();
    return confirmed;
}

void TOpenDialog::placeOverParent(QFileDialog &dialog, const QMargins &frame)
{
    const QWidget *window = m_parent->window();
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect placed = placeOver(m_wanted, dialog.minimumSizeHint(), frame,
                                   window->frameGeometry(), screen->availableGeometry());
    dialog.resize(placed.size());
    dialog.move(placed.topLeft());
}

// A window manager frames a window before it is first drawn; one that is
// drawn without a frame has none, unless a slow window manager adds one
// later, when the dialog is moved into its frame. Either way the dialog is
// placed again with the frame it has, until it has one.
bool TOpenDialog::eventFilter(QObject *watched, QEvent *event)
{
    const bool drawn = event->type() == QEvent::Paint;
    if (watched == m_dialog && !m_frameKnown && m_dialog->isVisible()
        && (drawn || event->type() == QEvent::Move)) {
        const QMargins frame = frameMargins(m_dialog);
        if (drawn || !frame.isNull()) {
            m_frameKnown = !frame.isNull();
            if (frame != m_frame) {
                m_frame = frame;
                placeOverParent(*m_dialog, frame);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
