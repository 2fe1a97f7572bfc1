// TOpenDialog: the main window's OpenDialog1, which Open Video (Image2Click
// in Unit1) runs.

#ifndef TOPENDIALOG_H
#define TOPENDIALOG_H

#include <QObject>
#include <QString>

class QFileDialog;
class QWidget;

// The file-open dialog: every file listed, one file chosen, and on each
// showing the file chosen last time already selected. Before any, the first
// showing opens in the folder VEXOR_OPEN_FOLDER names, when it is one.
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

private:
    static void openInFirstFolder(QFileDialog &dialog);

    QWidget *m_parent;
    bool m_shownOnce = false;
    QFileDialog *m_dialog = nullptr;
    QString m_fileName;
};

#endif
