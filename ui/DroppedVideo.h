// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DROPPEDVIDEO_H
#define DROPPEDVIDEO_H

#include <QString>
#include <QStringList>

class QMimeData;

// The video a drag carries: the path of its one local file, or nothing when
// it carries several, a folder, a file elsewhere than on this machine or
// no file at all.
QString droppedVideo(const QMimeData *data);

// The video given on the command line ("Open With"): the one argument, when
// it names an existing file, as a path or a local file URL; otherwise
// nothing, and each argument that was not taken with the reason, for the
// standard error.
QString argumentVideo(const QStringList &arguments, QStringList &ignored);

#endif
