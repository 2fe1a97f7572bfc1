#include "TOpenDialog.h"

#include <QFileDialog>

TOpenDialog::TOpenDialog(QWidget *parent)
    : QObject(parent)
    , m_parent(parent)
{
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
    m_dialog = &dialog;
    const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    m_dialog = nullptr;
    if (confirmed)
        m_fileName = dialog.selectedFiles().constFirst();
    return confirmed;
}
