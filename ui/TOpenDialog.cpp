#include "TOpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>

TOpenDialog::TOpenDialog(QWidget *parent)
    : QObject(parent)
    , m_parent(parent)
{
}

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
    const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    m_dialog = nullptr;
    if (confirmed)
        m_fileName = dialog.selectedFiles().constFirst();
    return confirmed;
}
