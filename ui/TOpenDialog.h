// SPDX-License-Identifier: GPL-3.0-or-later
// TOpenDialog: the main window's OpenDialog1, which Open Video (Image2Click
// in Unit1) runs.

#ifndef TOPENDIALOG_H
#define TOPENDIALOG_H

#include <QMargins>
#include <QObject>
#include <QSize>
#include <QString>

class QFileDialog;
class QWidget;

// The file-open dialog: every file listed, one file chosen, and on each
// showing the file chosen last time already selected. Before any, the first
// showing opens in the folder VEXOR_OPEN_FOLDER names, when it is one.
// It opens over the main window, on the screen that shows it, and small
// enough for that screen's available area, so that its buttons are there
// also on a small or scaled screen.
class TOpenDialog : public QObject
{
    Q_OBJECT

public:
    explicit TOpenDialog(QWidget *parent);

    // Shows the dialog modally; true when the user confirmed a file.
    bool Execute();
    QString FileName() const { return m_fileName; }
    // The file the next showing opens with, as if the user had chosen it.
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    // The dialog Execute() is showing, so tests can answer it without a person.
    QFileDialog *dialog() const { return m_dialog; }

protected:
    // Once the dialog is drawn or framed, it is placed again with the frame
    // it really has.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void openInFirstFolder(QFileDialog &dialog);
    // Sizes and places the dialog over the main window; until the dialog
    // is framed, its frame is taken to be a title bar.
    void placeOverParent(QFileDialog &dialog, const QMargins &frame);

    QWidget *m_parent;
    bool m_shownOnce = false;
    QFileDialog *m_dialog = nullptr;
    QSize m_wanted;    // the size the showing dialog would have on a screen large enough
    QMargins m_frame;  // the frame the dialog was last placed with
    bool m_frameKnown = false;
    QString m_fileName;
};

#endif
